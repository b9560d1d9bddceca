#include "game/customisation/RegisterCustomisation.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/customisation/DinoPositionInCustom.h"
#include "game/customisation/IconPart.h"
#include "game/customisation/PackData.h"
#include "game/customisation/Pivot.h"
#include "game/customisation/ScrollLine.h"
#include "game/customisation/StandStage.h"
#include "game/customisation/StandTurn.h"
#include "game/customisation/UICustomisation.h"
#include "game/customisation/UIMenuManager.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// The first argument, or a bare value in place of the list.
int IntArg(const Json& args, int def = 0) {
    // Arguments of 3 and of [3] both read as 3: the bare value is wrapped in a one-element array
    // so that the same reader serves both forms.
    return args.is_array() ? engine::ArgInt(args, 0, def) : engine::ArgInt(Json::array({args}), 0, def);
}

// A missing part becomes null, which keeps an empty slot apart from a locked part. The kind is
// written as a name looked up by its enum value, so PART_TYPE_NAMES must follow the order of
// PartType.
Json PartJson(const CustomPartData* p) {
    if (!p) return Json();
    return Json{{"key", p->Key()},
                {"part", PART_TYPE_NAMES[int(p->Part())]},
                {"isUnlocked", p->IsUnlocked()},
                {"isUnlockableOnMenu", p->IsUnlockableOnMenu()}};
}

void AddCustomisationMethods() {
    using U = UICustomisation;
    // Adapts a member function that takes one int. The pointer is captured by value because the
    // returned lambda outlives this call. The default of 1 is one step forward for the Change
    // operations, while the others take the number as a part key.
    auto step = [](void (U::*op)(int)) {
        return [op](U& u, const Json& a) {
            (u.*op)(IntArg(a, 1));
            return Json();
        };
    };
    ComponentRegistry::AddMethod<U>("ChangeHead", step(&U::ChangeHead));
    ComponentRegistry::AddMethod<U>("ChangeBody", step(&U::ChangeBody));
    ComponentRegistry::AddMethod<U>("ChangeTail", step(&U::ChangeTail));
    ComponentRegistry::AddMethod<U>("InstantiateHead", step(&U::InstantiateHead));
    ComponentRegistry::AddMethod<U>("InstantiateTail", step(&U::InstantiateTail));
    ComponentRegistry::AddMethod<U>("UnlockPartRewarded", step(&U::UnlockPartRewarded));
    ComponentRegistry::AddMethod<U>("UnlockPart", step(&U::UnlockPart));
    // The same adaptation for operations without an argument: whatever the caller passes is
    // ignored.
    auto plain = [](void (U::*op)()) {
        return [op](U& u, const Json&) {
            (u.*op)();
            return Json();
        };
    };
    ComponentRegistry::AddMethod<U>("UnlockHead", plain(&U::UnlockHead));
    ComponentRegistry::AddMethod<U>("UnlockBody", plain(&U::UnlockBody));
    ComponentRegistry::AddMethod<U>("UnlockTail", plain(&U::UnlockTail));
    ComponentRegistry::AddMethod<U>("UpdateScrollMenu", plain(&U::UpdateScrollMenu));
    ComponentRegistry::AddMethod<U>("IsPlayable", [](U& u, const Json&) { return Json(u.IsPlayable()); });
    ComponentRegistry::AddMethod<U>("GetChosen", [](U& u, const Json&) {
        return Json{{"head", PartJson(u.ChosenPart(U::SLOT_HEAD))},
                    {"body", PartJson(u.ChosenPart(U::SLOT_BODY))},
                    {"tail", PartJson(u.ChosenPart(U::SLOT_TAIL))}};
    });
}

void AddMenuMethods() {
    using M = UIMenuManager;
    ComponentRegistry::AddMethod<M>("ChangeState", [](M& m, const Json& a) {
        m.ChangeState(IntArg(a, 0));
        return Json();
    });
    // AdaptStats returns nothing itself, so the values are read from the menu after the call and
    // sent as an array: life, damage multiplier, speed.
    ComponentRegistry::AddMethod<M>("AdaptStats", [](M& m, const Json& a) {
        m.AdaptStats(IntArg(a, 0));
        return Json{m.life(), m.damageMul(), m.speed()};
    });
    ComponentRegistry::AddMethod<ScrollLine>("Next", [](ScrollLine& s, const Json&) {
        s.Next();
        return Json();
    });
    ComponentRegistry::AddMethod<ScrollLine>("Prev", [](ScrollLine& s, const Json&) {
        s.Prev();
        return Json();
    });
    // When GetData finds no part for the key, PartJson turns that into null.
    ComponentRegistry::AddMethod<CustomPartDatas>(
        "GetData", [](CustomPartDatas& d, const Json& a) { return PartJson(d.GetData(IntArg(a, 0))); });
}

} // namespace

void RegisterCustomisationComponents() {
    // The catalogues run their start-up before the screens that read the lock states, and
    // the assembly screen after the unlock track has unlocked the steps reached so far.
    ComponentRegistry::Register<CustomPartDatas>(-50);
    ComponentRegistry::Register<PackDatas>(-50);
    // After the user's dinosaur has registered itself: the home menu hides the game world at
    // its creation, and the dinosaur must be known before it is first shown.
    ComponentRegistry::Register<UIMenuManager>(10);
    ComponentRegistry::Register<StatsUi>();
    ComponentRegistry::Register<UIMenuManagerDummy>();
    ComponentRegistry::Register<DinoPositionInCustom>();
    ComponentRegistry::Register<StandStage>();
    ComponentRegistry::Register<StandTurn>();
    ComponentRegistry::Register<Pivot>();
    ComponentRegistry::Register<ScrollLine>();
    ComponentRegistry::Register<IconPart>();
    ComponentRegistry::Register<UICustomisation>(50);
    AddCustomisationMethods();
    AddMenuMethods();
}

} // namespace Morvane
