#pragma once
// Game time (scaled), real time (unscaled) and the fixed physics step. The clock adds up in
// double: in float, after about eighteen hours in one process a 1/60 s step would round by
// several percent. The float readings are rounded from it.
namespace engine {

class Time {
public:
    static constexpr float FIXED_DELTA = 0.02f;

    // Inside the physics step this is the fixed step, like the editor engine's.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return FIXED_DELTA; }
    static float time();
    static float unscaledTime();
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float s);
    static long frameCount();
    static double fixedTime();
    static bool inFixedTimeStep();

    // Engine side.
    static void Reset();
    static void BeginFrame(float realDt);
    static void SetInFixedStep(bool on);
    static void AdvanceFixed();
};

} // namespace engine
