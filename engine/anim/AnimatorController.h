#pragma once
// Animation controllers (content/Animators/*.json): states, each playing one keyframed clip
// on named child transforms, transitions on named triggers or at an exit time, and events at
// times in a clip that call a named operation on the animated object.
//
// File format:
//   {
//     "defaultState": "idle",
//     "anyState": [ {"trigger": "dying", "to": "dying"} ],
//     "states": [
//       { "name": "idle", "length": 1.0, "loop": true, "speed": 1.0,
//         "curves": [ {"path": "Body/Head", "property": "rotation",
//                      "keys": [[0, [0,0,0]], [0.5, [10,0,0]], [1, [0,0,0]]]} ],
//         "events": [ {"time": 0.5, "function": "FootstepSound"} ],
//         "transitions": [ {"trigger": "run", "to": "run", "duration": 0.15},
//                          {"exitTime": 1.0, "to": "idle"} ] } ]
//   }
// Curve paths are relative to the animated object ("" is the object itself); positions and
// scales are local vectors, rotations local Euler angles in degrees; keys are interpolated
// linearly (rotations along the shortest arc). A transition with both a trigger and an exit
// time needs both; "duration" cross-fades from the pose held when it fires. Any-state
// transitions are tried before the current state's own.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace engine {

enum class AnimProperty { Position, Rotation, Scale };

struct AnimKey {
    float time = 0;
    Vec3 value{0};
};

struct AnimCurve {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys; // sorted by time
    // Rotation keys pre-converted to quaternions, one per key.
    std::vector<Quat> rotations;

    Vec3 SampleVector(float t) const;
    Quat SampleRotation(float t) const;
};

struct AnimEvent {
    float time = 0;
    std::string function;
};

struct AnimTransition {
    std::string to;
    int toIndex = -1;
    std::string trigger; // empty: no trigger needed
    float exitTime = -1; // normalized time; negative: none
    float duration = 0;  // seconds to cross-fade from the pose held when it fires
    bool canTransitionToSelf = false;
};

struct AnimState {
    std::string name;
    float length = 1;
    bool loop = true;
    float speed = 1;
    std::vector<AnimCurve> curves;
    std::vector<AnimEvent> events; // sorted by time
    std::vector<AnimTransition> transitions;
};

struct AnimatorController {
    std::string path;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int defaultState = 0;

    int FindState(std::string_view name) const;

    // Loads (once, cached) a controller by resource path ("Animators/Dino"). Null, with an
    // error naming the file and line, when the file is missing or malformed.
    static const AnimatorController* Load(std::string_view path);
    // Parses a controller from JSON; `file` and `text` name the source in messages.
    static std::unique_ptr<AnimatorController> Parse(const nlohmann::json& root, const std::string& file,
                                                     const std::string* text = nullptr);
    static void ClearCache();
};

} // namespace engine
