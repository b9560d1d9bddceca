#pragma once
// Game time (scaled), real time (unscaled) and the fixed physics step.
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
