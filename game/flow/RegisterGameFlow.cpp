/*
 * Makes the flow components and widgets known to ComponentRegistry and gives many of them methods
 * that can be called by name with JSON arguments. Each handler unpacks its arguments, calls the
 * C++ method and wraps the result, or returns an empty Json when there is nothing to report.
 * RegisterGameFlowComponents is the single entry point: it registers the types first, then runs
 * the four helpers that attach the handlers.
 */
#include "game/flow/RegisterGameFlow.h"

#include "engine/assets/Registry.h"
#include "engine/assets/Template.h"
#include "game/flow/Cam.h"
#include "game/flow/DataManager.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/flow/Menus.h"
#include "game/flow/ResourcesManager.h"
#include "game/widgets/ButtonCooldown.h"
#include "game/widgets/Clock.h"
#include "game/widgets/UiJoystick.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// The state machine's creation runs before its subscribers', and the stores it reads are
// there by then.
constexpr int FIRST = -100;

// Handlers that drive the state machine. They call the same public methods as the game code, so a
// state set this way also reaches the onStateChange listeners.
void RegisterGameMethods() {
    ComponentRegistry::AddMethod<Game>("SetState", [](Game& g, const Json& a) {
        // Stays false unless the argument proves to be a known state, so an empty or missing
        // argument list is refused.
        bool ok = false;
        // The state may come by name or by number: a string is looked up in StateNames, which
        // reports through ok whether it exists, and anything else is read as an integer.
        int v = a.is_array() && !a.empty() && a[0].is_string()
                    ? Game::StateNames().ValueOf(a[0].get<std::string>(), &ok)
                    : engine::ArgInt(a, 0, -1);
        // Numbers need their own range check because the cast below accepts any integer: [2]
        // becomes Playing, while [7] returns false and leaves the state alone. The upper limit
        // must follow the last value of Game::States when a state is added.
        if (a.is_array() && !a.empty() && a[0].is_number()) ok = v >= 0 && v <= 4;
        if (!ok) return Json(false);
        g.SetState(Game::States(v));
        return Json(true);
    });
    ComponentRegistry::AddMethod<Game>("Win", [](Game& g, const Json&) {
        g.Win();
        return Json();
    });
    ComponentRegistry::AddMethod<Game>("Lose", [](Game& g, const Json&) {
        g.Lose();
        return Json();
    });
    ComponentRegistry::AddMethod<Game>("AddAnEnemy", [](Game& g, const Json&) {
        g.AddAnEnemy();
        return Json();
    });
    ComponentRegistry::AddMethod<Game>("MobHaveBeenKilled", [](Game& g, const Json&) {
        g.MobHaveBeenKilled();
        return Json();
    });
    // Answers with the state's name rather than its number.
    ComponentRegistry::AddMethod<Game>("State",
                                       [](Game& g, const Json&) { return Json(Game::StateName(g.state())); });
}

// Handlers for the progress store and the level loader.
void RegisterStoreMethods() {
    ComponentRegistry::AddMethod<DataManager>("GetLevel",
                                              [](DataManager& d, const Json&) { return Json(d.GetLevel()); });
    ComponentRegistry::AddMethod<DataManager>(
        "NextLevel", [](DataManager& d, const Json&) { return Json(d.NextLevel()); });
    ComponentRegistry::AddMethod<DataManager>(
        "BossLevel", [](DataManager& d, const Json&) { return Json(d.BossLevel()); });
    ComponentRegistry::AddMethod<DataManager>(
        "GetUnlocks", [](DataManager& d, const Json&) { return Json(d.GetUnlocks()); });
    ComponentRegistry::AddMethod<DataManager>("AddUnlock", [](DataManager& d, const Json& a) {
        d.AddUnlock(engine::ArgInt(a, 0));
        return Json();
    });
    // More than a plain read: when no template is chosen yet, GetMap picks one and stores it in
    // mapLast, so this call can settle which level is played next. The answer is the template's
    // path, or an empty Json if none could be chosen.
    ComponentRegistry::AddMethod<ResourcesManager>("GetMap", [](ResourcesManager& r, const Json&) {
        const engine::Template* t = r.GetMap();
        return t ? Json(t->path) : Json();
    });
    ComponentRegistry::AddMethod<ResourcesManager>(
        "ReachMapCount", [](ResourcesManager& r, const Json&) { return Json(r.ReachMapCount()); });
}

// Handlers for the screens and the camera. Display and Hide are virtual, so a handler written
// against AMenu still runs a derived screen's override.
void RegisterScreenMethods() {
    ComponentRegistry::AddMethod<AMenu>("Display", [](AMenu& m, const Json&) {
        m.Display();
        return Json();
    });
    ComponentRegistry::AddMethod<AMenu>("Hide", [](AMenu& m, const Json&) {
        m.Hide();
        return Json();
    });
    ComponentRegistry::AddMethod<MenuHome>("DisplayCustom", [](MenuHome& m, const Json& a) {
        m.DisplayCustom(engine::ArgBool(a, 0));
        return Json();
    });
    ComponentRegistry::AddMethod<MenuHome>("EnablePlay", [](MenuHome& m, const Json& a) {
        m.EnablePlay(engine::ArgBool(a, 0));
        return Json();
    });
    // The two numbers belong to the first and second spell button in that order: [3, 5] gives
    // bSpell1 3 and bSpell2 5.
    ComponentRegistry::AddMethod<MenuGame>("SetCooldown", [](MenuGame& m, const Json& a) {
        m.SetCooldown(engine::ArgFloat(a, 0), engine::ArgFloat(a, 1));
        return Json();
    });
    ComponentRegistry::AddMethod<Cam>("ResetCam", [](Cam& c, const Json&) {
        c.ResetCam();
        return Json();
    });
}

// Handlers for the cooldown button and the clock. ClockFill is registered as a type but gets no
// handlers here.
void RegisterWidgetMethods() {
    ComponentRegistry::AddMethod<ButtonCooldown>("OnClickCooldown", [](ButtonCooldown& b, const Json&) {
        b.OnClickCooldown();
        return Json();
    });
    ComponentRegistry::AddMethod<ButtonCooldown>("SetCooldown", [](ButtonCooldown& b, const Json& a) {
        b.SetCooldown(engine::ArgFloat(a, 0));
        return Json();
    });
    // Takes the time first and the flag second, as in [10, true].
    ComponentRegistry::AddMethod<Clock>("SetTime", [](Clock& c, const Json& a) {
        c.SetTime(engine::ArgFloat(a, 0), engine::ArgBool(a, 1));
        return Json();
    });
    ComponentRegistry::AddMethod<Clock>("Stop", [](Clock& c, const Json& a) {
        c.Stop(engine::ArgBool(a, 0));
        return Json();
    });
    ComponentRegistry::AddMethod<Clock>("Resume", [](Clock& c, const Json&) {
        c.Resume();
        return Json();
    });
    ComponentRegistry::AddMethod<Clock>("Ratio", [](Clock& c, const Json&) { return Json(c.Ratio()); });
}

} // namespace

void RegisterGameFlowComponents() {
    // These four share FIRST because others rely on them while being created: Map and MenuGame
    // subscribe to Game's events in their Awake, and would miss them if Game did not exist yet.
    ComponentRegistry::Register<Game>(FIRST);
    ComponentRegistry::Register<DataManager>(FIRST);
    ComponentRegistry::Register<AResourcesManager>(FIRST);
    ComponentRegistry::Register<ResourcesManager>(FIRST);
    ComponentRegistry::Register<Map>();
    ComponentRegistry::Register<AMenu>();
    ComponentRegistry::Register<MenuHome>();
    ComponentRegistry::Register<MenuGame>();
    ComponentRegistry::Register<MenuLose>();
    ComponentRegistry::Register<MenuWin>();
    ComponentRegistry::Register<Cam>();
    ComponentRegistry::Register<UiJoystick>();
    ComponentRegistry::Register<ButtonCooldown>();
    ComponentRegistry::Register<Clock>();
    ComponentRegistry::Register<ClockFill>();
    // A new handler belongs in the helper for its group; a new component also needs its own
    // Register call above.
    RegisterGameMethods();
    RegisterStoreMethods();
    RegisterScreenMethods();
    RegisterWidgetMethods();
}

} // namespace Morvane
