#include "app/Driver.h"

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "app/Platform.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/DriverState.h"

namespace app {

using Json = nlohmann::json;

namespace {
Json Fail(const std::string& error) {
    return Json{{"ok", false}, {"error", error}};
}
Json Ok() {
    return Json{{"ok", true}};
}

Json Vec(const engine::Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Walks each root's tree depth first with an explicit stack, so deep hierarchies cost no
// recursion. It never tests whether an object is active, and it searches afresh on each call, so
// no pointer is kept from one command to the next.
engine::GameObject* ObjectById(engine::World& w, int id) {
    for (engine::GameObject* root : w.roots()) {
        std::vector<engine::GameObject*> stack{root};
        while (!stack.empty()) {
            engine::GameObject* go = stack.back();
            stack.pop_back();
            if (go->GetInstanceID() == id) return go;
            for (engine::Transform* c : go->transform()->children())
                stack.push_back(c->gameObject());
        }
    }
    return nullptr;
}

Json Describe(engine::GameObject* go) {
    Json out{{"id", go->GetInstanceID()},
             {"name", go->name},
             {"path", go->Path()},
             {"active", go->activeInHierarchy()},
             {"position", Vec(go->transform()->position())}};
    // A widget also gives its screen rectangle: [x, y, width, height] in pixels, y up.
    if (auto* rt = go->GetComponent<engine::RectTransform>()) {
        engine::UiRect r = rt->ScreenRect();
        out["rect"] = Json::array({r.x, r.y, r.w, r.h});
        // A control also says whether a press on it would do anything now.
        if (auto* sel = go->GetComponent<engine::Selectable>()) out["interactable"] = sel->IsInteractable();
        // A text also gives how it was fitted: its size and its floor in canvas units, its
        // drawn extent in pixels (as the rectangle) and whether it is larger than the rectangle.
        if (auto* t = go->GetComponent<engine::Text>(); t && !t->text.empty()) {
            float ppu = rt->rect().w > 0 ? r.w / rt->rect().w : 0;
            engine::Vec2 size = t->measuredSize() * ppu;
            out["text"] = Json{{"text", t->text},
                               {"fontSize", t->fittedFontSize()},
                               {"minFontSize", t->FloorSize()},
                               {"size", Json::array({size.x, size.y})},
                               {"overflows", t->overflows()},
                               {"missingGlyphs", t->missingGlyphs()}};
        }
    } else if (engine::Camera* cam = engine::Renderer::ScreenCamera(*go->world())) {
        // A world object gives where the game camera shows it: [x, y, depth], pixels from the
        // top-left (as screenshots and touches count them), depth along the camera's view.
        const engine::Vec3 p = cam->WorldToScreenPoint(
            go->transform()->position(), float(engine::Screen::width()), float(engine::Screen::height()));
        out["screen"] = Json::array({p.x, p.y, p.z});
    }
    return out;
}

// The object named by "id" and its component named by "component".
engine::Component* Target(engine::World& w, const Json& cmd, std::string* error) {
    // A missing id and one that does not convert to an int both end up as nullopt and share the
    // error below.
    std::optional<int> id = cmd.contains("id") ? engine::JsonNumber<int>(cmd["id"]) : std::nullopt;
    if (!id) {
        *error = "\"id\" (an object id) is required";
        return nullptr;
    }
    engine::GameObject* go = ObjectById(w, *id);
    if (!go) {
        *error = "no object with id " + cmd["id"].dump();
        return nullptr;
    }
    if (!cmd.contains("component") || !cmd["component"].is_string()) {
        *error = "\"component\" (a component type name) is required";
        return nullptr;
    }
    std::string type = cmd["component"].get<std::string>();
    // The error text is written only when the result is null, so callers test the pointer and not
    // the string.
    engine::Component* c = engine::ComponentRegistry::FindOn(go, type);
    if (!c) *error = "object " + go->name + " has no " + type;
    return c;
}
} // namespace

Json Driver::Handle(const std::string& line) {
    Json cmd;
    std::string error;
    if (!engine::ParseJson(line, cmd, "command", &error)) return Fail("malformed JSON: " + error);
    if (!cmd.is_object() || !cmd.contains("cmd") || !cmd["cmd"].is_string())
        return Fail("a command is an object with a \"cmd\" string");
    // JSON accesses of the wrong type throw, and so may whatever a handler calls. Catching here
    // turns that into an answer, but does not undo what the command had already changed.
    try {
        return Dispatch(cmd);
    } catch (const std::exception& e) {
        return Fail(std::string("command failed: ") + e.what());
    }
}

std::string Driver::HandleLine(const std::string& line) {
    // An indent of -1 gives the compact form, and line breaks inside strings are escaped, so the
    // answer stays on one line. The library's default error handler would throw on invalid UTF-8,
    // and this dump runs outside the try in Handle.
    return Handle(line).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json Driver::Dispatch(const Json& cmd) {
    const std::string name = cmd["cmd"].get<std::string>();
    if (name == "step") return Step(cmd);
    if (name == "state") {
        Json s = Morvane::DescribeGameState();
        s["ok"] = true;
        s["timeScale"] = engine::Time::timeScale();
        s["save"] = engine::Prefs::StatusAsJson();
        if (describeSave) describeSave(s["save"]);
        s["display"] = _app.platform().DisplayState();
        return s;
    }
    if (name == "objects") return Objects(cmd);
    if (name == "get") return GetField(cmd);
    if (name == "set") return SetField(cmd);
    if (name == "call") return Call(cmd);
    if (name == "tap") return Tap(cmd);
    if (name == "touch") return Touch(cmd);
    if (name == "key") return Key(cmd);
    if (name == "prefs") return Prefs();
    if (name == "prefs-set") return PrefsSet(cmd);
    if (name == "log") return Log();
    if (name == "screenshot") return Screenshot(cmd);
    if (name == "time-scale") return TimeScale(cmd);
    if (name == "active") return SetActive(cmd);
    if (name == "place") return Place(cmd);
    if (name == "quit") {
        _app.RequestQuit();
        return Ok();
    }
    return Fail("unknown command '" + name + "'");
}

Json Driver::Step(const Json& cmd) {
    int frames = 1;
    if (cmd.contains("frames")) {
        std::optional<int> n = engine::JsonNumber<int>(cmd["frames"]);
        if (!cmd["frames"].is_number_integer() || !n || *n < 0 || *n > MAX_STEP_FRAMES)
            return Fail("\"frames\" must be a whole number from 0 to " + std::to_string(MAX_STEP_FRAMES) +
                        " (longer runs take several steps)");
        frames = *n;
    }
    for (int i = 0; i < frames && !_app.quitRequested(); ++i)
        _app.Frame();
    return Json{{"ok", true}, {"frame", _app.frame()}, {"time", engine::Time::time()}};
}

Json Driver::Objects(const Json& cmd) {
    Json list = Json::array();
    engine::World& w = _app.world();
    // When a command carries both keys, "component" wins and "name" is ignored.
    if (cmd.contains("component") && cmd["component"].is_string()) {
        std::string type = cmd["component"].get<std::string>();
        const engine::ComponentType* t = engine::ComponentRegistry::Find(type);
        if (!t) return Fail("unknown component type '" + type + "'");
        // The type is known only by its registered name at run time, so components are fetched
        // under the base type and filtered by isInstance. An object with two matching components
        // is listed twice.
        for (engine::Component* c : w.FindObjectsOfType<engine::Component>(true))
            if (t->isInstance(c)) list.push_back(Describe(c->gameObject()));
    } else if (cmd.contains("name") && cmd["name"].is_string()) {
        for (engine::GameObject* go : w.FindAllByName(cmd["name"].get<std::string>()))
            list.push_back(Describe(go));
    } else {
        return Fail("\"objects\" needs a \"component\" or a \"name\"");
    }
    return Json{{"ok", true}, {"objects", list}};
}

Json Driver::TimeScale(const Json& cmd) {
    std::optional<float> v = cmd.contains("value") ? engine::JsonNumber<float>(cmd["value"]) : std::nullopt;
    if (!v || !(*v >= 0) || *v > 100) return Fail("\"time-scale\" needs a \"value\" from 0 to 100");
    engine::Time::SetTimeScale(*v);
    return Ok();
}

Json Driver::SetActive(const Json& cmd) {
    std::optional<int> id = cmd.contains("id") ? engine::JsonNumber<int>(cmd["id"]) : std::nullopt;
    engine::GameObject* go = id ? ObjectById(_app.world(), *id) : nullptr;
    if (!go) return Fail("\"active\" needs the \"id\" of an object");
    if (!cmd.contains("value") || !cmd["value"].is_boolean())
        return Fail("\"active\" needs \"value\": true or false");
    go->SetActive(cmd["value"].get<bool>());
    return Ok();
}

Json Driver::Place(const Json& cmd) {
    std::optional<int> id = cmd.contains("id") ? engine::JsonNumber<int>(cmd["id"]) : std::nullopt;
    engine::GameObject* go = id ? ObjectById(_app.world(), *id) : nullptr;
    if (!go) return Fail("\"place\" needs the \"id\" of an object");
    const Json& at = cmd.contains("position") ? cmd["position"] : Json();
    if (!at.is_array() || at.size() != 3 || !at[0].is_number() || !at[1].is_number() || !at[2].is_number())
        return Fail("\"place\" needs \"position\": [x, y, z]");
    const engine::Vec3 p(at[0].get<float>(), at[1].get<float>(), at[2].get<float>());
    // An agent is moved on its navigation mesh, as a teleport in the game would.
    if (auto* agent = go->GetComponent<engine::NavMeshAgent>(); agent && agent->enabled() && agent->Warp(p))
        return Ok();
    go->transform()->SetPosition(p);
    return Ok();
}

Json Driver::GetField(const Json& cmd) {
    std::string error;
    engine::Component* c = Target(_app.world(), cmd, &error);
    if (!c) return Fail(error);
    if (!cmd.contains("field") || !cmd["field"].is_string()) return Fail("\"field\" is required");
    // The flag tells a field that does not exist from one whose value happens to be null.
    bool found = false;
    Json v = engine::ReadField(*c, cmd["field"].get<std::string>(), &found);
    if (!found) return Fail("no field '" + cmd["field"].get<std::string>() + "' on " + c->TypeName());
    return Json{{"ok", true}, {"value", v}};
}

Json Driver::SetField(const Json& cmd) {
    std::string error;
    engine::Component* c = Target(_app.world(), cmd, &error);
    if (!c) return Fail(error);
    if (!cmd.contains("field") || !cmd["field"].is_string() || !cmd.contains("value"))
        return Fail("\"field\" and \"value\" are required");
    if (!engine::WriteField(*c, cmd["field"].get<std::string>(), cmd["value"], &error)) return Fail(error);
    return Ok();
}

Json Driver::Call(const Json& cmd) {
    std::string error;
    engine::Component* c = Target(_app.world(), cmd, &error);
    if (!c) return Fail(error);
    if (!cmd.contains("method") || !cmd["method"].is_string()) return Fail("\"method\" is required");
    std::string type = cmd["component"].get<std::string>(), method = cmd["method"].get<std::string>();
    const engine::MethodFn* fn = engine::ComponentRegistry::FindMethod(type, method);
    if (!fn) return Fail("no operation '" + method + "' on " + type);
    static const Json NO_ARGS = Json::array();
    const Json& args = cmd.contains("args") ? cmd["args"] : NO_ARGS;
    if (!args.is_array()) return Fail("\"args\" must be a list");
    Json result = (*fn)(*c, args);
    return Json{{"ok", true}, {"result", result}};
}

Json Driver::Tap(const Json& cmd) {
    std::string error;
    // The whole command goes to the platform, which picks out the keys it needs, such as the
    // "name" and "finger" that Autoplay sends through the same call.
    if (!_app.platform().Tap(cmd, &error)) return Fail(error);
    return Ok();
}

Json Driver::Touch(const Json& cmd) {
    std::string error;
    if (!_app.platform().Touch(cmd, &error)) return Fail(error);
    return Ok();
}

Json Driver::Key(const Json& cmd) {
    std::string error;
    if (!_app.platform().Key(cmd, &error)) return Fail(error);
    return Ok();
}

Json Driver::Prefs() {
    Json out{{"ok", true}};
    // The nested copy holds the preferences as they are. The flat copy skips a preference named
    // "ok", which would otherwise overwrite the success flag.
    out["prefs"] = engine::Prefs::AllAsJson();
    // Also flat at the top level, so {"cmd":"prefs"} answers {"LEVEL1":2,...} as well.
    for (auto& [k, v] : out["prefs"].items())
        if (k != "ok") out[k] = v;
    return out;
}

Json Driver::PrefsSet(const Json& cmd) {
    if (!cmd.contains("key") || !cmd["key"].is_string() || !cmd.contains("value"))
        return Fail("\"key\" and \"value\" are required");
    std::string key = cmd["key"].get<std::string>();
    const Json& v = cmd["value"];
    // The JSON type decides the stored type: 3 is saved as an int and 3.0 as a float. An integer
    // too large for an int, such as 3000000000, is not tried as a float but falls through to the
    // "does not fit" answer. Booleans, null, lists and objects reach the last branch.
    if (v.is_number_integer() && engine::JsonNumber<int>(v))
        engine::Prefs::SetInt(key, *engine::JsonNumber<int>(v));
    else if (v.is_number_float() && engine::JsonNumber<float>(v))
        engine::Prefs::SetFloat(key, *engine::JsonNumber<float>(v));
    else if (v.is_number())
        return Fail("\"value\" " + engine::JsonForMessage(v) + " does not fit a stored number");
    else if (v.is_string())
        engine::Prefs::SetString(key, v.get<std::string>());
    else
        return Fail("\"value\" must be an integer, a number or a string");
    return Ok();
}

Json Driver::Log() {
    Json lines = Json::array();
    // Indexed by the numeric value of a line's level, so the order must match that enum, and a
    // level added there needs a name here.
    static const char* levels[] = {"log", "warning", "error"};
    for (auto& l : engine::Debug::TakeNewLines())
        lines.push_back(Json{{"level", levels[int(l.level)]}, {"text", l.text}});
    return Json{{"ok", true}, {"lines", lines}};
}

Json Driver::Screenshot(const Json& cmd) {
    if (!cmd.contains("path") || !cmd["path"].is_string()) return Fail("\"path\" is required");
    std::string error;
    if (!_app.TakeScreenshot(cmd["path"].get<std::string>(), &error)) return Fail(error);
    return Ok();
}

} // namespace app
