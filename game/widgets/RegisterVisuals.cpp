#include "game/widgets/RegisterVisuals.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/opponents/MultiplayerInfo.h"
#include "game/widgets/Canopy.h"
#include "game/widgets/Payoff.h"
#include "game/widgets/VisualColors.h"
#include "game/widgets/VisualLookAt.h"
#include "game/widgets/VisualMotion.h"
#include "game/widgets/WinSummary.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// A colour argument as [r, g, b] or [r, g, b, a]; white otherwise.
engine::Color ColorArg(const Json& args, size_t i) {
    // The size test has to come before `args[i]`: indexing a const JSON array past its end is
    // undefined behaviour.
    if (!args.is_array() || args.size() <= i || !args[i].is_array() || args[i].size() < 3) return {};
    const Json& c = args[i];
    // A missing channel falls back to 1, so [1, 0, 0] is an opaque red.
    return {engine::ArgFloat(c, 0, 1), engine::ArgFloat(c, 1, 1), engine::ArgFloat(c, 2, 1),
            engine::ArgFloat(c, 3, 1)};
}

// The strings are lookup keys, independent of the C++ names. Changing one breaks the buttons and
// animation events that still use the old string.
void AddMotionMethods() {
    ComponentRegistry::AddMethod<Rotate>("StartRotate", [](Rotate& r, const Json&) {
        r.StartRotate();
        return Json();
    });
    ComponentRegistry::AddMethod<Rotate>("StopRotate", [](Rotate& r, const Json&) {
        r.StopRotate();
        return Json();
    });
    ComponentRegistry::AddMethod<ScaleOnSpawn>("Scale", [](ScaleOnSpawn& s, const Json&) {
        s.Scale();
        return Json();
    });
}

void AddColorMethods() {
    ComponentRegistry::AddMethod<ImageSwitch>("SwitchImage", [](ImageSwitch& s, const Json& a) {
        // A missing index becomes -1, which SwitchImage rejects, so a call without arguments keeps
        // the current picture.
        s.SwitchImage(engine::ArgInt(a, 0, -1));
        return Json();
    });
    ComponentRegistry::AddMethod<ColorChanger>("ChangeColorRec", [](ColorChanger& c, const Json& a) {
        // The arguments are colour, transition time and duration: [[1, 0, 0], 0.2, 1] turns red in
        // 0.2 seconds, holds for 1 second and returns over 0.4.
        c.ChangeColorRec(ColorArg(a, 0), engine::ArgFloat(a, 1), engine::ArgFloat(a, 2));
        return Json();
    });
}

void AddOpponentMethods() {
    ComponentRegistry::AddMethod<MultiplayerInfo>(
        "GetRandomPseudo", [](MultiplayerInfo& m, const Json&) { return Json(m.GetRandomPseudo()); });
    // Both flag methods return the flag's `path`, a value that JSON can hold.
    ComponentRegistry::AddMethod<MultiplayerInfo>(
        "GetRandomFlag", [](MultiplayerInfo& m, const Json&) { return Json(m.GetRandomFlag().path); });
    ComponentRegistry::AddMethod<MultiplayerInfo>(
        "GetPlayerFlag", [](MultiplayerInfo& m, const Json&) { return Json(m.GetPlayerFlag().path); });
}

} // namespace

void RegisterVisualComponents() {
    ComponentRegistry::Register<AutoRotate>();
    ComponentRegistry::Register<Rotate>();
    ComponentRegistry::Register<BounceScale>();
    ComponentRegistry::Register<Confetti>();
    ComponentRegistry::Register<WinSummary>();
    ComponentRegistry::Register<WinStars>();
    ComponentRegistry::Register<WinShine>();
    ComponentRegistry::Register<ColorBlink>();
    ComponentRegistry::Register<ImageSwitch>();
    ComponentRegistry::Register<ScaleOnSpawn>();
    ComponentRegistry::Register<LookAtConstraint>();
    ComponentRegistry::Register<LookAtPlayer>();
    ComponentRegistry::Register<CustomGravity>();
    ComponentRegistry::Register<ColorChanger>();
    ComponentRegistry::Register<Canopy>();
    ComponentRegistry::Register<MultiplayerInfo>();
    AddMotionMethods();
    AddColorMethods();
    AddOpponentMethods();
}

} // namespace Morvane
