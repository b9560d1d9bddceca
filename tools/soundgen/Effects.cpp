// Effect recipes. Lengths stay short (a tenth of a second to a second and a half) so the
// files stay small and the game can fire them often.
#include <cmath>

#include "Clips.h"

namespace soundgen::fx {

namespace {

// A burst of filtered noise with a percussive envelope.
Buffer NoiseHit(Noise& rng, float seconds, float lowPassHz, float decay) {
    Buffer b = WhiteNoise(rng, seconds);
    LowPass(b, lowPassHz);
    Shape(b, [=](float t) { return Percussive(t, 0.002f, decay); });
    return b;
}

// A falling sine: the body of every thump.
Buffer Boom(float f0, float f1, float seconds, float decay) {
    Buffer b = Sweep(Wave::Sine, f0, f1, seconds);
    Shape(b, [=](float t) { return Percussive(t, 0.003f, decay); });
    return b;
}

// A short tone with a soft attack and release.
Buffer Note(Wave wave, float hz, float seconds, float duty = 0.5f) {
    Buffer b = Sweep(wave, hz, hz, seconds, duty);
    Shape(b, [=](float t) { return Adsr(t, seconds, 0.005f, seconds * 0.4f); });
    return b;
}

} // namespace

Buffer Punch(Noise& rng, int v) {
    float pitch = 1.f + 0.12f * float(v);
    Buffer b = Boom(160.f * pitch, 45.f, 0.22f, 0.06f);
    Mix(b, NoiseHit(rng, 0.12f, 2500.f + 600.f * float(v), 0.025f), 0.f, 0.8f);
    Mix(b, NoiseHit(rng, 0.02f, 8000.f, 0.004f), 0.f, 0.5f); // the slap
    return b;
}

Buffer BlockHit(Noise& rng, int) {
    // Inharmonic partials ring like struck metal (a shield).
    const float partials[] = {620.f, 1011.f, 1473.f, 2130.f, 2907.f};
    Buffer b(size_t(Samples(0.5f)), 0.f);
    for (int i = 0; i < 5; ++i) {
        Buffer p = Sweep(Wave::Sine, partials[i], partials[i] * 0.995f, 0.5f);
        float decay = 0.18f / (1.f + 0.5f * float(i));
        Shape(p, [=](float t) { return Percussive(t, 0.001f, decay); });
        Mix(b, p, 0.f, 1.f / float(i + 1));
    }
    Mix(b, NoiseHit(rng, 0.03f, 6000.f, 0.006f), 0.f, 0.7f);
    return b;
}

Buffer DeathMan(Noise& rng, int v) {
    // A short cry: a buzzy voice with vibrato, falling in pitch, through a moving formant.
    float base = 220.f + 35.f * float(v % 5) + (v >= 5 ? 120.f : 0.f);
    float length = 0.45f + 0.05f * float(v % 4);
    Buffer b(size_t(Samples(length)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = Seconds(i), u = t / length;
        float f = base * (1.25f - 0.55f * u) * (1.f + 0.03f * std::sin(2 * PI * 7.f * t));
        phase += double(f) / SAMPLE_RATE;
        b[i] = 0.6f * Osc(Wave::Saw, float(phase)) + 0.4f * Osc(Wave::Square, float(phase), 0.3f);
    }
    BandSweep(b, 1400.f + 80.f * float(v), 700.f, 2.5f);
    Mix(b, NoiseHit(rng, length, 3000.f, length * 0.6f), 0.f, 0.08f); // breath
    Shape(b, [=](float t) { return Adsr(t, length, 0.02f, length * 0.5f); });
    return b;
}

Buffer Footstep(Noise& rng, int v) {
    // Grass: two or three crunchy micro-bursts of bright noise over a soft thud.
    Buffer b = Boom(90.f, 50.f, 0.12f, 0.03f);
    for (int i = 0; i < 2 + v % 2; ++i) {
        Buffer n = WhiteNoise(rng, 0.05f);
        HighPass(n, 1800.f + 300.f * float(v));
        LowPass(n, 7000.f);
        Shape(n, [](float t) { return Percussive(t, 0.002f, 0.012f); });
        Mix(b, n, 0.012f * float(i) + 0.004f * float(v), 0.6f);
    }
    return b;
}

Buffer Win(Noise&, int) {
    // A rising major arpeggio ending on a held chord.
    const int notes[] = {72, 76, 79, 84};
    Buffer b;
    for (int i = 0; i < 4; ++i) {
        Mix(b, Note(Wave::Square, NoteHz(notes[i]), 0.16f, 0.25f), 0.11f * float(i), 0.5f);
        Mix(b, Note(Wave::Triangle, NoteHz(notes[i] - 12), 0.16f), 0.11f * float(i), 0.5f);
    }
    for (int n : {72, 76, 79, 84})
        Mix(b, Note(Wave::Triangle, NoteHz(n), 0.7f), 0.45f, 0.35f);
    Mix(b, Note(Wave::Square, NoteHz(88), 0.7f, 0.25f), 0.45f, 0.25f);
    return b;
}

Buffer Lose(Noise&, int) {
    // A slow descending minor line, the last note sagging.
    const int notes[] = {67, 63, 60};
    Buffer b;
    for (int i = 0; i < 3; ++i)
        Mix(b, Note(Wave::Square, NoteHz(notes[i]), 0.3f, 0.5f), 0.28f * float(i), 0.5f);
    Buffer last = Sweep(Wave::Triangle, NoteHz(55), NoteHz(53), 0.6f);
    Shape(last, [](float t) { return Adsr(t, 0.6f, 0.01f, 0.4f); });
    Mix(b, last, 0.84f, 0.7f);
    return b;
}

Buffer Blip(Noise&, int v) {
    // Menu sounds: a quick upward chirp (selection) or a tick (click).
    if (v == 1) {
        Buffer b = Sweep(Wave::Square, 1400.f, 900.f, 0.04f, 0.5f);
        Shape(b, [](float t) { return Percussive(t, 0.001f, 0.012f); });
        return b;
    }
    Buffer b = Sweep(Wave::Square, 660.f, 1320.f, 0.09f, 0.25f);
    Shape(b, [](float t) { return Adsr(t, 0.09f, 0.003f, 0.04f); });
    return b;
}

Buffer Chargeup(Noise& rng, int) {
    // A rising hum and hiss that swells, then a small pop as it lets go.
    const float length = 1.1f;
    Buffer b = Sweep(Wave::Saw, 110.f, 880.f, length);
    LowPass(b, 2500.f);
    Buffer hiss = WhiteNoise(rng, length);
    BandSweep(hiss, 300.f, 4000.f, 3.f);
    Mix(b, hiss, 0.f, 0.6f);
    Shape(b, [=](float t) { return (t / length) * (t / length) * Adsr(t, length, 0.01f, 0.05f); });
    Mix(b, NoiseHit(rng, 0.2f, 3000.f, 0.05f), length - 0.05f, 0.8f);
    return b;
}

Buffer Explosion(Noise& rng, int v) {
    // A deep boom under a long, darkening rumble of noise; a meteor whistles in first.
    Buffer b;
    float at = 0.f;
    if (v == 1) {
        Buffer whistle = Sweep(Wave::Sine, 1800.f, 300.f, 0.5f);
        Shape(whistle, [](float t) { return 0.4f * Adsr(t, 0.5f, 0.1f, 0.05f); });
        Mix(b, whistle);
        at = 0.5f;
    }
    Mix(b, Boom(120.f, 30.f, 1.0f, 0.25f), at, 1.f);
    Buffer rumble = WhiteNoise(rng, 1.0f);
    LowPass(rumble, 900.f);
    LowPass(rumble, 900.f);
    Shape(rumble, [](float t) { return Percussive(t, 0.005f, 0.3f); });
    Mix(b, rumble, at, 1.4f);
    Mix(b, NoiseHit(rng, 0.08f, 9000.f, 0.015f), at, 0.6f);
    return b;
}

Buffer Bite(Noise& rng, int) {
    // Two jaw snaps: a click over a short low knock each.
    Buffer b;
    for (int i = 0; i < 2; ++i) {
        Mix(b, NoiseHit(rng, 0.04f, 7000.f, 0.006f), 0.09f * float(i), 0.9f);
        Mix(b, Boom(260.f, 90.f, 0.08f, 0.02f), 0.09f * float(i), 0.8f);
    }
    return b;
}

Buffer Whoosh(Noise& rng, int v) {
    // Air moving past: band-passed noise sweeping up (dash) or circling (tornado).
    float length = v == 2 ? 1.2f : (v == 1 ? 0.35f : 0.5f);
    Buffer b = WhiteNoise(rng, length);
    if (v == 2) {
        Buffer lowAir = b;
        BandSweep(b, 300.f, 1200.f, 4.f);
        LowPass(lowAir, 400.f);
        Mix(b, lowAir, 0.f, 0.8f);
        Shape(b, [=](float t) {
            return Adsr(t, length, 0.2f, 0.4f) * (0.7f + 0.3f * std::sin(2 * PI * 5.f * t));
        });
    } else {
        BandSweep(b, v == 1 ? 600.f : 400.f, v == 1 ? 3500.f : 2000.f, 3.f);
        Shape(b, [=](float t) { return std::sin(PI * t / length); });
    }
    return b;
}

Buffer Thump(Noise& rng, int v) {
    // Heavy impacts: slam (tail on the ground), stomp (deeper, with debris), charge (a run-up roll).
    Buffer b;
    if (v == 2) {
        for (int i = 0; i < 4; ++i)
            Mix(b, Boom(80.f, 45.f, 0.15f, 0.04f), 0.1f * float(i), 0.4f + 0.2f * float(i));
        Mix(b, NoiseHit(rng, 0.5f, 600.f, 0.15f), 0.f, 0.5f);
        return b;
    }
    float depth = v == 1 ? 0.7f : 1.f;
    Mix(b, Boom(150.f * depth, 35.f, 0.6f, 0.14f));
    Mix(b, NoiseHit(rng, 0.4f, 1500.f * depth, 0.07f), 0.f, 0.9f);
    if (v == 1)
        for (int i = 0; i < 5; ++i)
            Mix(b, NoiseHit(rng, 0.03f, 5000.f, 0.008f), 0.1f + 0.05f * float(i), 0.3f);
    return b;
}

Buffer Claws(Noise& rng, int) {
    // Three fast, bright scratches.
    Buffer b;
    for (int i = 0; i < 3; ++i) {
        Buffer s = WhiteNoise(rng, 0.09f);
        BandSweep(s, 2500.f, 6000.f, 5.f);
        Shape(s, [](float t) { return std::sin(PI * t / 0.09f); });
        Mix(b, s, 0.07f * float(i), 1.f);
    }
    return b;
}

Buffer Fire(Noise& rng, int) {
    // A soft roar of low noise with random crackles.
    const float length = 0.9f;
    Buffer b = WhiteNoise(rng, length);
    LowPass(b, 700.f);
    LowPass(b, 700.f);
    Shape(b, [=](float t) { return Adsr(t, length, 0.08f, 0.4f); });
    for (int i = 0; i < 14; ++i)
        Mix(b, NoiseHit(rng, 0.015f, 8000.f, 0.003f), rng.Range(0.f, length - 0.05f), rng.Range(0.2f, 0.6f));
    return b;
}

Buffer Flap(Noise& rng, int) {
    // Three wing beats: puffs of dark noise.
    Buffer b;
    for (int i = 0; i < 3; ++i) {
        Buffer p = WhiteNoise(rng, 0.14f);
        LowPass(p, 900.f);
        LowPass(p, 900.f);
        Shape(p, [](float t) { return std::sin(PI * t / 0.14f) * std::exp(-t / 0.06f); });
        Mix(b, p, 0.16f * float(i), 1.f);
    }
    return b;
}

Buffer Poison(Noise& rng, int v) {
    // Bubbles (poison) or a wet spit: short rising sine blips at random pitches.
    Buffer b;
    int count = v == 1 ? 3 : 9;
    for (int i = 0; i < count; ++i) {
        float f = rng.Range(300.f, 900.f);
        Buffer bubble = Sweep(Wave::Sine, f, f * 1.8f, 0.06f);
        Shape(bubble, [](float t) { return Percussive(t, 0.004f, 0.02f); });
        Mix(b, bubble, v == 1 ? 0.03f * float(i) : rng.Range(0.f, 0.6f), 0.7f);
    }
    if (v == 1) Mix(b, NoiseHit(rng, 0.15f, 4000.f, 0.04f), 0.f, 0.6f);
    return b;
}

Buffer Roar(Noise& rng, int v) {
    // A low growling saw with a rough tremolo and breath, swelling then fading.
    float length = v == 1 ? 0.8f : 1.3f;
    float base = v == 1 ? 70.f : 95.f;
    Buffer b(size_t(Samples(length)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = Seconds(i);
        float f = base * (1.f + 0.25f * std::sin(PI * t / length)) + 6.f * rng.Next();
        phase += double(f) / SAMPLE_RATE;
        float growl = 0.6f + 0.4f * std::sin(2 * PI * 23.f * t);
        b[i] = Osc(Wave::Saw, float(phase)) * growl;
    }
    LowPass(b, 1400.f);
    Buffer breath = WhiteNoise(rng, length);
    BandSweep(breath, 500.f, 900.f, 2.f);
    Mix(b, breath, 0.f, 0.5f);
    Shape(b, [=](float t) { return Adsr(t, length, 0.15f, length * 0.5f); });
    return b;
}

Buffer Shimmer(Noise&, int v) {
    // Magic: a chord of bell-like sines, rising (shield, heal) or falling (drain), with tremolo.
    const int shield[] = {72, 79, 84, 88};
    const int heal[] = {76, 81, 84, 88};
    const int drain[] = {84, 80, 77, 72};
    const int* notes = v == 0 ? shield : (v == 1 ? heal : drain);
    Buffer b;
    for (int i = 0; i < 4; ++i) {
        float f = NoteHz(notes[i]);
        Buffer n = Sweep(Wave::Sine, f, v == 2 ? f * 0.7f : f * 1.02f, 0.7f);
        Shape(n, [](float t) {
            return Adsr(t, 0.7f, 0.02f, 0.5f) * (0.8f + 0.2f * std::sin(2 * PI * 9.f * t));
        });
        Mix(b, n, 0.08f * float(i), 0.5f);
    }
    return b;
}

Buffer Zap(Noise& rng, int v) {
    if (v == 1) {
        // Thunder: a sharp crack, then a long low rumble.
        Buffer b = NoiseHit(rng, 0.1f, 9000.f, 0.02f);
        Buffer rumble = WhiteNoise(rng, 1.4f);
        LowPass(rumble, 300.f);
        LowPass(rumble, 300.f);
        Shape(rumble, [](float t) {
            return Percussive(t, 0.05f, 0.45f) * (0.7f + 0.3f * std::sin(2 * PI * 3.f * t));
        });
        Mix(b, rumble, 0.03f, 3.f);
        return b;
    }
    // Laser: a fast falling square with a buzz.
    Buffer b = Sweep(Wave::Square, 2200.f, 300.f, 0.35f, 0.3f);
    LowPass(b, 5000.f);
    Shape(b, [](float t) { return Percussive(t, 0.002f, 0.12f); });
    return b;
}

Buffer Crack(Noise& rng, int) {
    // An eggshell giving way: a few dry clicks of different brightness.
    Buffer b;
    for (int i = 0; i < 4; ++i)
        Mix(b, NoiseHit(rng, 0.03f, rng.Range(3000.f, 9000.f), 0.005f),
            0.05f * float(i) + rng.Range(0.f, 0.02f));
    Mix(b, Boom(400.f, 200.f, 0.05f, 0.01f), 0.15f, 0.5f);
    return b;
}

Buffer Jingle(Noise&, int v) {
    // Rewards: unlock (a bright four-note rise), reward (a fifth and an octave), pickup (two quick notes).
    const int unlock[] = {79, 83, 86, 91};
    const int reward[] = {72, 79, 84, 84};
    const int pickup[] = {84, 91, 0, 0};
    const int* notes = v == 0 ? unlock : (v == 1 ? reward : pickup);
    float step = v == 2 ? 0.06f : 0.09f;
    Buffer b;
    for (int i = 0; i < 4 && notes[i]; ++i) {
        float len = i == 3 ? 0.4f : step * 1.5f;
        Mix(b, Note(Wave::Square, NoteHz(notes[i]), len, 0.125f), step * float(i), 0.5f);
        Mix(b, Note(Wave::Sine, NoteHz(notes[i] + 12), len), step * float(i), 0.3f);
    }
    return b;
}

} // namespace soundgen::fx
