#include "Clips.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {
constexpr ClipKind E = ClipKind::Effect;
constexpr ClipKind M = ClipKind::Music;
constexpr float MAX_EFFECT_RMS = 0.4f;
} // namespace

const std::vector<ClipDef>& AllClips() {
    static const std::vector<ClipDef> clips = {
        // Hits on dinosaurs, bosses and humans.
        {"Punch1", E, fx::Punch, 0},
        {"Punch2", E, fx::Punch, 1},
        {"Punch3", E, fx::Punch, 2},
        {"BlockHit", E, fx::BlockHit, 0},
        // Human deaths.
        {"DeathMan1", E, fx::DeathMan, 0},
        {"DeathMan2", E, fx::DeathMan, 1},
        {"DeathMan3", E, fx::DeathMan, 2},
        {"DeathMan4", E, fx::DeathMan, 3},
        {"DeathMan5", E, fx::DeathMan, 4},
        {"DeathMan6", E, fx::DeathMan, 5},
        {"DeathMan7", E, fx::DeathMan, 6},
        {"DeathMan8", E, fx::DeathMan, 7},
        {"DeathMan9", E, fx::DeathMan, 8},
        {"DeathMan10", E, fx::DeathMan, 9},
        // Footsteps of dinosaurs and humans.
        {"Footstep_Grass1", E, fx::Footstep, 0},
        {"Footstep_Grass2", E, fx::Footstep, 1},
        {"Footstep_Grass3", E, fx::Footstep, 2},
        {"Footstep_Grass4", E, fx::Footstep, 3},
        // Game flow and menus.
        {"Win", E, fx::Win, 0},
        {"Lose", E, fx::Lose, 0},
        {"SelectChange", E, fx::Blip, 0},
        {"Click", E, fx::Blip, 1},
        {"Unlock", E, fx::Jingle, 0},
        {"Reward", E, fx::Jingle, 1},
        {"Pickup", E, fx::Jingle, 2},
        // Spells: the volley charge and the start sounds of the spell templates.
        {"ExplosionChargeup2", E, fx::Chargeup, 0},
        {"Explosion", E, fx::Explosion, 0},
        {"Meteor", E, fx::Explosion, 1},
        {"Bite", E, fx::Bite, 0},
        {"Claws", E, fx::Claws, 0},
        {"Whoosh", E, fx::Whoosh, 0},
        {"Dash", E, fx::Whoosh, 1},
        {"Tornado", E, fx::Whoosh, 2},
        {"Slam", E, fx::Thump, 0},
        {"Stomp", E, fx::Thump, 1},
        {"Charge", E, fx::Thump, 2},
        {"Fire", E, fx::Fire, 0},
        {"Flap", E, fx::Flap, 0},
        {"Poison", E, fx::Poison, 0},
        {"Spit", E, fx::Poison, 1},
        {"Roar", E, fx::Roar, 0},
        {"Growl", E, fx::Roar, 1},
        {"Shield", E, fx::Shimmer, 0},
        {"Heal", E, fx::Shimmer, 1},
        {"Drain", E, fx::Shimmer, 2},
        {"Laser", E, fx::Zap, 0},
        {"Thunder", E, fx::Zap, 1},
        {"EggCrack", E, fx::Crack, 0},
        // Music loops.
        {"MusicHome", M, music::Home, 0},
        {"MusicGame", M, music::Game, 0},
        {"MusicBoss", M, music::Boss, 0},
    };
    return clips;
}

Buffer Render(const ClipDef& def) {
    Noise rng(def.name);
    Buffer b = def.make(rng, def.variant);
    // Music must loop seamlessly, so it keeps its exact length and is only declicked at the
    // very edges; effects get a slightly longer fade.
    Declick(b, def.kind == ClipKind::Music ? 0.002f : 0.004f);
    Normalize(b, def.kind == ClipKind::Music ? 0.7f : 0.85f);
    // Sustained square tones sound far louder than noise bursts of the same peak: cap the
    // average level so menu blips do not shout over the fight.
    double sum = 0;
    for (float s : b)
        sum += double(s) * s;
    float rms = float(std::sqrt(sum / double(std::max<size_t>(1, b.size()))));
    if (def.kind == ClipKind::Effect && rms > MAX_EFFECT_RMS)
        for (float& s : b)
            s *= MAX_EFFECT_RMS / rms;
    return b;
}

const char* Folder(ClipKind kind) {
    return kind == ClipKind::Music ? "Sounds/Musics" : "Sounds/Effects";
}

} // namespace soundgen
