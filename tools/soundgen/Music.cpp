// Music recipes: short chiptune loops (square lead, triangle bass, noise drums) played by a
// tiny step sequencer. A loop is an exact number of bars; the ringing tail of the last notes
// is folded back onto the start so the track loops without a seam.
#include <cmath>
#include <string>
#include <vector>

#include "Clips.h"

namespace soundgen::music {

namespace {

struct Song {
    float bpm;
    // One entry per sixteenth note, a MIDI note or 0 for a rest; patterns repeat to fill the loop.
    std::vector<int> lead, bass;
    // One character per sixteenth: k kick, s snare, h hat, '.' nothing.
    std::string drums;
    int bars;
    float leadDuty;
};

Buffer Tone(Wave wave, float hz, float seconds, float duty, float vibrato) {
    Buffer b(size_t(Samples(seconds)));
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = Seconds(i);
        float f = hz * (1.f + vibrato * std::sin(2 * PI * 5.5f * t) * std::fmin(1.f, t * 4.f));
        phase += double(f) / SAMPLE_RATE;
        b[i] = Osc(wave, float(phase), duty);
    }
    Shape(b, [=](float t) { return Adsr(t, seconds, 0.004f, seconds * 0.3f) * (1.f - 0.3f * t / seconds); });
    return b;
}

Buffer Drum(Noise& rng, char kind) {
    if (kind == 'k') {
        Buffer b = Sweep(Wave::Sine, 140.f, 45.f, 0.18f);
        Shape(b, [](float t) { return Percussive(t, 0.002f, 0.05f); });
        return b;
    }
    Buffer b = WhiteNoise(rng, kind == 's' ? 0.16f : 0.05f);
    if (kind == 's') {
        LowPass(b, 5000.f);
        Mix(b, Sweep(Wave::Triangle, 220.f, 160.f, 0.08f), 0.f, 0.5f);
        Shape(b, [](float t) { return Percussive(t, 0.002f, 0.045f); });
    } else {
        HighPass(b, 6000.f);
        Shape(b, [](float t) { return Percussive(t, 0.001f, 0.012f); });
    }
    return b;
}

// Note length in sixteenths: a note lasts until the next note or rest in its pattern.
int Run(const std::vector<int>& pattern, size_t i) {
    int n = 1;
    while (n < 4 && pattern[(i + size_t(n)) % pattern.size()] == -1)
        ++n;
    return n;
}

Buffer Play(const Song& song, Noise& rng) {
    const float sixteenth = 60.f / song.bpm / 4.f;
    const int steps = song.bars * 16;
    const size_t loop = size_t(Samples(sixteenth * float(steps)));
    Buffer b;
    for (int s = 0; s < steps; ++s) {
        float at = sixteenth * float(s);
        size_t li = size_t(s) % song.lead.size(), bi = size_t(s) % song.bass.size();
        if (int n = song.lead[li]; n > 0)
            Mix(b,
                Tone(Wave::Square, NoteHz(n), sixteenth * float(Run(song.lead, li)) * 0.95f, song.leadDuty,
                     0.006f),
                at, 0.28f);
        if (int n = song.bass[bi]; n > 0)
            Mix(b, Tone(Wave::Triangle, NoteHz(n), sixteenth * float(Run(song.bass, bi)) * 0.9f, 0.5f, 0.f),
                at, 0.5f);
        char d = song.drums[size_t(s) % song.drums.size()];
        if (d != '.') Mix(b, Drum(rng, d), at, d == 'h' ? 0.15f : 0.45f);
    }
    b.resize(std::max(b.size(), loop), 0.f);
    for (size_t i = loop; i < b.size(); ++i)
        b[i - loop] += b[i];
    b.resize(loop);
    return b;
}

} // namespace

// -1 holds the previous note for one more sixteenth.
Buffer Home(Noise& rng, int) {
    Song s;
    s.bpm = 100.f;
    s.bars = 4;
    s.leadDuty = 0.25f;
    // C major, easy-going: I - vi - IV - V.
    s.lead = {72, -1, 76, -1, 79, -1, 76, -1, 77, -1, 76, -1, 74, -1, -1, -1, 69, -1, 72, -1, 76, -1,
              72, -1, 74, -1, 72, -1, 71, -1, -1, -1, 65, -1, 69, -1, 72, -1, 77, -1, 76, -1, 74, -1,
              72, -1, 69, -1, 67, -1, 71, -1, 74, -1, 79, -1, 77, -1, 74, -1, 71, -1, -1, -1};
    s.bass = {48, -1, -1, -1, 55, -1, -1, -1, 48, -1, -1, -1, 55, -1, -1, -1, 45, -1, -1, -1, 52, -1,
              -1, -1, 45, -1, -1, -1, 52, -1, -1, -1, 41, -1, -1, -1, 48, -1, -1, -1, 41, -1, -1, -1,
              48, -1, -1, -1, 43, -1, -1, -1, 50, -1, -1, -1, 43, -1, -1, -1, 47, -1, -1, -1};
    s.drums = "k...h...s...h...k...h...s...h.h.";
    return Play(s, rng);
}

Buffer Game(Noise& rng, int) {
    Song s;
    s.bpm = 138.f;
    s.bars = 4;
    s.leadDuty = 0.5f;
    // A minor, driving: i - VI - VII - i with a busy bass.
    s.lead = {69, 0,  72, 0, 76, -1, 74, 72, 71, 0, 72, 0,  74, -1, -1, 0,  65, 0,  69, 0, 72, -1,
              74, 72, 74, 0, 76, 0,  77, -1, 76, 0, 67, 0,  71, 0,  74, -1, 76, 74, 72, 0, 71, 0,
              67, -1, -1, 0, 69, 0,  72, 0,  76, 0, 81, -1, 80, 0,  76, 0,  72, 0,  71, 0};
    s.bass = {45, 45, 57, 45, 45, 45, 57, 45, 45, 45, 57, 45, 45, 52, 55, 57, 41, 41, 53, 41, 41, 41,
              53, 41, 41, 41, 53, 41, 41, 48, 50, 53, 43, 43, 55, 43, 43, 43, 55, 43, 43, 43, 55, 43,
              43, 50, 53, 55, 45, 45, 57, 45, 45, 45, 57, 45, 44, 44, 56, 44, 44, 52, 56, 59};
    s.drums = "k.h.s.h.k.khs.h.k.h.s.h.k.khs.hh";
    return Play(s, rng);
}

Buffer Boss(Noise& rng, int) {
    Song s;
    s.bpm = 150.f;
    s.bars = 4;
    s.leadDuty = 0.125f;
    // E phrygian, ominous: a chromatic riff over a pounding low E.
    s.lead = {64, 0, 65, 0, 64, 0, 62, 0, 64, -1, -1, 0, 71, 0,  70, 0,
              64, 0, 65, 0, 67, 0, 65, 0, 64, -1, 62, 0, 60, -1, 59, 0};
    s.bass = {40, 40, 0, 40, 40, 0, 40, 41, 40, 40, 0, 40, 40, 0, 43, 41};
    s.drums = "k.hkk.h.s.hkk.h.k.hkk.h.s.hks.ss";
    return Play(s, rng);
}

} // namespace soundgen::music
