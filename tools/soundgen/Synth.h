#pragma once
// Small synthesis kit for the sound generator: a mono float buffer and the few building
// blocks our effects and tunes are made of (oscillators, noise, envelopes, filters).
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int SAMPLE_RATE = 22050;
inline constexpr float PI = 3.14159265358979f;

using Buffer = std::vector<float>;

// A deterministic generator, seeded per clip so every build writes the same files.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed ? seed : 1) {}
    explicit Noise(const std::string& name);
    // Uniform in [-1, 1].
    float Next();
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

private:
    uint32_t _state;
};

enum class Wave { Sine, Square, Triangle, Saw };

int Samples(float seconds);
float Seconds(size_t sample);
// One period of `wave` at `phase` in [0, 1); `duty` shapes the square.
float Osc(Wave wave, float phase, float duty = 0.5f);
// Frequency of a MIDI note (69 = A4 = 440 Hz).
float NoteHz(int midi);

// Attack, then exponential decay to silence over the rest (percussive).
float Percussive(float t, float attack, float decay);
// Attack, hold at full level, linear release ending at `length`.
float Adsr(float t, float length, float attack, float release);

// A tone whose frequency glides from `f0` to `f1` (exponentially) over its length.
Buffer Sweep(Wave wave, float f0, float f1, float seconds, float duty = 0.5f);
Buffer WhiteNoise(Noise& rng, float seconds);

// One-pole filters applied in place (cutoff in Hz; a cutoff per sample when a curve is given).
void LowPass(Buffer& b, float cutoffHz);
void HighPass(Buffer& b, float cutoffHz);
// A resonant band-pass (state-variable) with a cutoff that moves from `f0` to `f1`.
void BandSweep(Buffer& b, float f0, float f1, float q);

// Multiplies by `env(t)` for each sample's time t in seconds.
template <class Env> void Shape(Buffer& b, Env env) {
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= env(Seconds(i));
}
// Adds `src` into `dst` from `atSeconds`, scaled by `gain`; grows `dst` when needed.
void Mix(Buffer& dst, const Buffer& src, float atSeconds = 0.f, float gain = 1.f);
// Scales to the given peak, then softly limits.
void Normalize(Buffer& b, float peak);
// Fades the first and last `seconds` so a clip starts and ends without a click.
void Declick(Buffer& b, float seconds = 0.004f);

} // namespace soundgen
