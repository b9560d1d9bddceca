/*
 * Builds sounds as buffers of float samples: oscillator sweeps or seeded noise supply the raw
 * signal, filters and envelopes shape it, and Mix layers the results. Buffers are edited in place,
 * so the order of calls matters. Filter state lives in local variables, so every filter call
 * starts from silence. Random numbers come from the Noise object passed in, so drawing them in
 * another order changes the sound.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

Noise::Noise(const std::string& name) : _state(2166136261u) {
    for (unsigned char c : name)
        _state = (_state ^ c) * 16777619u; // FNV-1a
    // Zero is a fixed point of xorshift: Next would return -1 forever.
    if (_state == 0) _state = 1;
}

float Noise::Next() {
    // xorshift32: plenty for noise, and identical on every machine.
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return float(_state) / 2147483648.f - 1.f;
}

int Samples(float seconds) {
    return int(std::lround(seconds * SAMPLE_RATE));
}
float Seconds(size_t sample) {
    return float(sample) / SAMPLE_RATE;
}

float Osc(Wave wave, float phase, float duty) {
    // Keeps only the fraction, so callers can let phase grow: 2.25 reads as 0.25.
    phase -= std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2 * PI * phase);
    case Wave::Square:
        return phase < duty ? 1.f : -1.f;
    case Wave::Triangle:
        return 4.f * std::fabs(phase - 0.5f) - 1.f;
    case Wave::Saw:
        return 2.f * phase - 1.f;
    }
    return 0.f;
}

float NoteHz(int midi) {
    return 440.f * std::pow(2.f, float(midi - 69) / 12.f);
}

float Percussive(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Zero outside the note, and the attack wins where the two ramps overlap.
float Adsr(float t, float length, float attack, float release) {
    if (t < 0 || t >= length) return 0.f;
    if (t < attack) return t / attack;
    if (t > length - release) return (length - t) / release;
    return 1.f;
}

Buffer Sweep(Wave wave, float f0, float f1, float seconds, float duty) {
    Buffer b(size_t(Samples(seconds)));
    double phase = 0;
    float ratio = f1 / f0;
    for (size_t i = 0; i < b.size(); ++i) {
        float u = float(i) / float(b.size());
        // Equal time steps give equal pitch ratios: 110 to 440 Hz passes 220 halfway. Both ends
        // must be above zero.
        float f = f0 * std::pow(ratio, u);
        b[i] = Osc(wave, float(phase), duty);
        // Summing phase keeps the wave continuous while the pitch moves.
        phase += double(f) / SAMPLE_RATE;
    }
    return b;
}

Buffer WhiteNoise(Noise& rng, float seconds) {
    Buffer b(size_t(Samples(seconds)));
    for (float& s : b)
        s = rng.Next();
    return b;
}

static float OnePoleAlpha(float cutoffHz) {
    float rc = 1.f / (2 * PI * cutoffHz);
    float dt = 1.f / SAMPLE_RATE;
    return dt / (rc + dt);
}

void LowPass(Buffer& b, float cutoffHz) {
    float a = OnePoleAlpha(cutoffHz), y = 0;
    for (float& s : b)
        s = y += a * (s - y);
}

void HighPass(Buffer& b, float cutoffHz) {
    float a = OnePoleAlpha(cutoffHz), low = 0;
    for (float& s : b) {
        low += a * (s - low);
        s -= low;
    }
}

void BandSweep(Buffer& b, float f0, float f1, float q) {
    float low = 0, band = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float u = float(i) / float(std::max<size_t>(1, b.size()));
        float f = f0 * std::pow(f1 / f0, u);
        // The cap at a sixth of the sample rate holds k to 1 or less, which keeps this feedback
        // filter stable.
        float k = 2.f * std::sin(PI * std::min(f, SAMPLE_RATE / 6.f) / SAMPLE_RATE);
        low += k * band;
        float high = b[i] - low - band / q;
        band += k * high;
        b[i] = band;
    }
}

void Mix(Buffer& dst, const Buffer& src, float atSeconds, float gain) {
    size_t at = size_t(std::max(0, Samples(atSeconds)));
    // Grows the target to fit, so mixing into an empty buffer works.
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[at + i] += src[i] * gain;
}

void Normalize(Buffer& b, float peak) {
    float m = 0;
    for (float s : b)
        m = std::max(m, std::fabs(s));
    if (m <= 0) return;
    float g = peak / m;
    // Soft saturation lifts quieter samples more, so a peak of 0.85 ends near 0.92.
    for (float& s : b)
        s = std::tanh(s * g * 1.2f) / std::tanh(1.2f);
}

void Declick(Buffer& b, float seconds) {
    // Stopping at half the buffer keeps the two fades from overlapping.
    size_t n = std::min(b.size() / 2, size_t(Samples(seconds)));
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        b[i] *= g;
        b[b.size() - 1 - i] *= g;
    }
}

} // namespace soundgen
