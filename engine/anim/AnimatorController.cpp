/*
 * Turns controller JSON into AnimatorController objects, keeps the loaded ones in one cache keyed
 * by path, and samples their keyframe curves. Parsing takes two passes: the states with their
 * curves, events and transitions are read first, then target names are turned into indices, which
 * needs the full list of states. Load puts the cache in front of Parse, and the pointers it hands
 * out belong to that cache. Sampling leans on what the parser guarantees: a kept curve has at
 * least one key, its keys are sorted by time, and a rotation curve has one quaternion per key.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFields.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Reads one controller; every problem is reported through the context and the part that
// is broken is skipped, so a typo in one curve does not lose the whole controller.
class Parser {
public:
    explicit Parser(LoadContext& ctx) : _ctx(ctx) {}

    // True only when the key is present and valid. Otherwise `out` keeps its value, so the
    // struct's default stands. A missing key is not reported here; a caller that requires it has
    // to do so.
    bool Number(const Json& j, const std::string& ptr, const char* key, float& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        std::optional<float> n = JsonNumber<float>(*it);
        if (!n) {
            _ctx.Error(ptr + "/" + key, std::string("'") + key + "' expects a number in range");
            return false;
        }
        out = *n;
        return true;
    }
    void Bool(const Json& j, const std::string& ptr, const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_boolean())
            _ctx.Error(ptr + "/" + key, std::string("'") + key + "' expects true or false");
        else
            out = it->get<bool>();
    }
    bool String(const Json& j, const std::string& ptr, const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_string()) {
            _ctx.Error(ptr + "/" + key, std::string("'") + key + "' expects a string");
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    const Json* Array(const Json& j, const std::string& ptr, const char* key) {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (!it->is_array()) {
            _ctx.Error(ptr + "/" + key, std::string("'") + key + "' expects an array");
            return nullptr;
        }
        return &*it;
    }

    // The whole shape is checked before a value is read, and the && chain stops before indexing
    // into something that is not a two-element array. [0.5, [10, 0, 0]] gives time 0.5 and value
    // (10, 0, 0).
    bool Key(const Json& j, const std::string& ptr, AnimKey& key) {
        bool ok =
            j.is_array() && j.size() == 2 && JsonNumber<float>(j[0]) && j[1].is_array() && j[1].size() == 3;
        if (ok)
            for (auto& c : j[1])
                ok = ok && JsonNumber<float>(c);
        if (!ok) {
            _ctx.Error(ptr, "a key is [time, [x, y, z]], numbers in range");
            return false;
        }
        key.time = *JsonNumber<float>(j[0]);
        key.value =
            Vec3(*JsonNumber<float>(j[1][0]), *JsonNumber<float>(j[1][1]), *JsonNumber<float>(j[1][2]));
        return true;
    }

    // False tells the caller to drop the curve. A bad key is skipped alone, and the curve survives
    // while one good key is left, because Segment reads the first and last key unconditionally.
    bool Curve(const Json& j, const std::string& ptr, AnimCurve& c) {
        if (!j.is_object()) {
            _ctx.Error(ptr, "a curve is an object");
            return false;
        }
        String(j, ptr, "path", c.path);
        std::string prop;
        // A missing property gets a name that matches none of the three, so it ends in the same
        // error branch as a misspelt one.
        if (!String(j, ptr, "property", prop)) prop = "?";
        if (prop == "position")
            c.property = AnimProperty::Position;
        else if (prop == "rotation")
            c.property = AnimProperty::Rotation;
        else if (prop == "scale")
            c.property = AnimProperty::Scale;
        else {
            _ctx.Error(ptr + "/property", "property '" + prop + "' is not position, rotation or scale");
            return false;
        }
        const Json* keys = Array(j, ptr, "keys");
        if (!keys || keys->empty()) {
            _ctx.Error(ptr, "curve on '" + c.path + "' has no keys");
            return false;
        }
        for (size_t i = 0; i < keys->size(); ++i) {
            AnimKey k;
            if (Key((*keys)[i], ptr + "/keys/" + std::to_string(i), k)) c.keys.push_back(k);
        }
        // Stable, so keys with equal times keep their file order. With keys A and B both at 0.5
        // between others, sampling just before 0.5 nears A and at 0.5 returns B, which makes a
        // step.
        std::stable_sort(c.keys.begin(), c.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        // Converted after the sort and the skipping of bad keys, so that rotations[i] belongs to
        // keys[i].
        if (c.property == AnimProperty::Rotation)
            for (auto& k : c.keys)
                c.rotations.push_back(QuatFromEuler(k.value));
        return !c.keys.empty();
    }

    void Transition(const Json& j, const std::string& ptr, std::vector<AnimTransition>& out) {
        if (!j.is_object()) {
            _ctx.Error(ptr, "a transition is an object");
            return;
        }
        AnimTransition t;
        if (!String(j, ptr, "to", t.to)) {
            _ctx.Error(ptr, "transition without 'to'");
            return;
        }
        String(j, ptr, "trigger", t.trigger);
        Number(j, ptr, "exitTime", t.exitTime);
        Number(j, ptr, "duration", t.duration);
        t.duration = std::max(t.duration, 0.f);
        Bool(j, ptr, "canTransitionToSelf", t.canTransitionToSelf);
        // Without a trigger or an exit time nothing would hold the transition back, so it is
        // refused.
        if (t.trigger.empty() && t.exitTime < 0) {
            _ctx.Error(ptr, "transition to '" + t.to + "' needs a trigger or an exit time");
            return;
        }
        // Any negative exit time means none; -5 is stored as -1, while 0.8 stays as it is.
        t.exitTime = std::max(t.exitTime, -1.f);
        out.push_back(std::move(t));
    }

    // `arr` is null when the list is absent or not an array; the state then simply has no
    // transitions from it.
    void Transitions(const Json* arr, const std::string& ptr, std::vector<AnimTransition>& out) {
        if (!arr) return;
        for (size_t i = 0; i < arr->size(); ++i)
            Transition((*arr)[i], ptr + "/" + std::to_string(i), out);
    }

    // Only a missing or empty name loses the state. Other bad fields are reported and fall back to
    // their defaults, and broken list entries are left out.
    bool State(const Json& j, const std::string& ptr, AnimState& s) {
        if (!j.is_object() || !String(j, ptr, "name", s.name) || s.name.empty()) {
            _ctx.Error(ptr, "a state is an object with a 'name'");
            return false;
        }
        Number(j, ptr, "length", s.length);
        // Normalized time is state time divided by length, so a length of zero or less is replaced
        // by 1 second.
        if (s.length <= 0) {
            _ctx.Error(ptr + "/length", "state '" + s.name + "' needs a positive length");
            s.length = 1;
        }
        Bool(j, ptr, "loop", s.loop);
        Number(j, ptr, "speed", s.speed);
        if (const Json* curves = Array(j, ptr, "curves"))
            for (size_t i = 0; i < curves->size(); ++i) {
                AnimCurve c;
                if (Curve((*curves)[i], ptr + "/curves/" + std::to_string(i), c))
                    s.curves.push_back(std::move(c));
            }
        if (const Json* events = Array(j, ptr, "events"))
            for (size_t i = 0; i < events->size(); ++i) {
                const Json& e = (*events)[i];
                std::string eptr = ptr + "/events/" + std::to_string(i);
                AnimEvent ev;
                if (!e.is_object() || !Number(e, eptr, "time", ev.time) ||
                    !String(e, eptr, "function", ev.function) || ev.function.empty()) {
                    _ctx.Error(eptr, "an event is {\"time\": seconds, \"function\": name}");
                    continue;
                }
                s.events.push_back(std::move(ev));
            }
        std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        Transitions(Array(j, ptr, "transitions"), ptr + "/transitions", s.transitions);
        return true;
    }

    // Afterwards each transition left in the list has a toIndex that is valid in c.states. The
    // JSON position is no longer known here, so the message names the controller and the owning
    // state instead.
    void Resolve(AnimatorController& c, std::vector<AnimTransition>& list, const std::string& where) {
        std::erase_if(list, [&](AnimTransition& t) {
            t.toIndex = c.FindState(t.to);
            if (t.toIndex < 0)
                _ctx.Error("", c.path + ": transition of " + where + " to unknown state '" + t.to + "'");
            return t.toIndex < 0;
        });
    }

private:
    LoadContext& _ctx;
};

// A null entry is a remembered failure, not an empty slot. std::less<> allows lookup by
// string_view without building a string.
std::map<std::string, std::unique_ptr<AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::unique_ptr<AnimatorController>, std::less<>> cache;
    return cache;
}

} // namespace

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

std::unique_ptr<AnimatorController>
AnimatorController::Parse(const nlohmann::json& root, const std::string& file, const std::string* text) {
    LoadContext ctx;
    ctx.file = file;
    ctx.text = text;
    Parser p(ctx);
    auto c = std::make_unique<AnimatorController>();
    c->path = file;
    if (!root.is_object()) {
        ctx.Error("", "an animator controller is a JSON object");
        return nullptr;
    }
    if (const Json* states = p.Array(root, "", "states"))
        for (size_t i = 0; i < states->size(); ++i) {
            AnimState s;
            if (!p.State((*states)[i], "/states/" + std::to_string(i), s)) continue;
            // The first definition wins. Skipped states leave no gap, so an index counts the kept
            // states and can be lower than the position in the file.
            if (c->FindState(s.name) >= 0) {
                ctx.Error("/states/" + std::to_string(i), "state '" + s.name + "' is defined twice");
                continue;
            }
            c->states.push_back(std::move(s));
        }
    // With at least one state guaranteed, the default index 0 is always usable.
    if (c->states.empty()) {
        ctx.Error("/states", "animator controller has no states");
        return nullptr;
    }
    p.Transitions(p.Array(root, "", "anyState"), "/anyState", c->anyState);
    // Resolved only now because a state may lead to one defined further down the file.
    p.Resolve(*c, c->anyState, "any state");
    for (auto& s : c->states)
        p.Resolve(*c, s.transitions, "state '" + s.name + "'");
    std::string def;
    if (p.String(root, "", "defaultState", def)) {
        c->defaultState = c->FindState(def);
        if (c->defaultState < 0) {
            ctx.Error("/defaultState", "default state '" + def + "' does not exist");
            c->defaultState = 0;
        }
    }
    return c;
}

const AnimatorController* AnimatorController::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    std::unique_ptr<AnimatorController> c;
    if (const Template* t = Resources::LoadTemplate(path)) {
        c = Parse(t->root, t->file, &t->text);
        // Parse stored the file name for its messages; from here on the controller carries the
        // resource path it was asked for by.
        if (c) c->path = std::string(path);
    }
    // Taken before the move, which leaves `c` empty. The map owns the controller through a
    // pointer, so later insertions do not move it.
    const AnimatorController* raw = c.get();
    cache.emplace(std::string(path), std::move(c)); // failures are cached too: reported once
    return raw;
}

// Destroys every cached controller, so pointers from Load must not be used afterwards. Failed
// paths are forgotten as well and will be tried again.
void AnimatorController::ClearCache() {
    Cache().clear();
}

namespace {
// Index of the last key at or before t, with the blend factor toward the next key.
size_t Segment(const std::vector<AnimKey>& keys, float t, float& f) {
    f = 0;
    if (t <= keys.front().time) return 0;
    // The last key comes back with a blend of 0, so the samplers return before touching keys[i +
    // 1].
    if (t >= keys.back().time) return keys.size() - 1;
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
    size_t i = size_t(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    // With keys at 0, 0.5 and 1 and t = 0.75, the search stops at key 2, so i is 1 and f is 0.25 /
    // 0.5 = 0.5.
    f = span > 0 ? (t - keys[i].time) / span : 0.f;
    return i;
}
} // namespace

Vec3 AnimCurve::SampleVector(float t) const {
    float f;
    size_t i = Segment(keys, t, f);
    if (f <= 0) return keys[i].value;
    return glm::mix(keys[i].value, keys[i + 1].value, f);
}

// Valid only for rotation curves, since the parser fills `rotations` for no other property.
Quat AnimCurve::SampleRotation(float t) const {
    float f;
    size_t i = Segment(keys, t, f);
    if (f <= 0) return rotations[i];
    return glm::slerp(rotations[i], rotations[i + 1], f);
}

} // namespace engine
