#pragma once
// The clips the game plays, by the names it asks for: every sound effect and music track,
// in one table (Clips.cpp), each with the recipe that synthesises it.
#include <string>
#include <vector>

#include "Synth.h"

namespace soundgen {

enum class ClipKind { Effect, Music };

struct ClipDef {
    const char* name;
    ClipKind kind;
    Buffer (*make)(Noise& rng, int variant);
    int variant; // the numbered clips of one family differ by this
};

const std::vector<ClipDef>& AllClips();
// The finished clip: synthesised, declicked and normalised.
Buffer Render(const ClipDef& def);
// "Sounds/Effects" or "Sounds/Musics".
const char* Folder(ClipKind kind);

// Recipes (Effects.cpp and Music.cpp).
namespace fx {
Buffer Punch(Noise& rng, int v);
Buffer BlockHit(Noise& rng, int v);
Buffer DeathMan(Noise& rng, int v);
Buffer Footstep(Noise& rng, int v);
Buffer Win(Noise& rng, int v);
Buffer Lose(Noise& rng, int v);
Buffer Blip(Noise& rng, int v);
Buffer Chargeup(Noise& rng, int v);
Buffer Explosion(Noise& rng, int v);
Buffer Bite(Noise& rng, int v);
Buffer Whoosh(Noise& rng, int v);
Buffer Thump(Noise& rng, int v);
Buffer Claws(Noise& rng, int v);
Buffer Fire(Noise& rng, int v);
Buffer Flap(Noise& rng, int v);
Buffer Poison(Noise& rng, int v);
Buffer Roar(Noise& rng, int v);
Buffer Shimmer(Noise& rng, int v);
Buffer Zap(Noise& rng, int v);
Buffer Crack(Noise& rng, int v);
Buffer Jingle(Noise& rng, int v);
} // namespace fx

namespace music {
Buffer Home(Noise& rng, int v);
Buffer Game(Noise& rng, int v);
Buffer Boss(Noise& rng, int v);
} // namespace music

} // namespace soundgen
