#pragma once
// Feel: the game's feedback layer. Game code asks for a cue by name at a point ("heavy hit"
// at the spot a blow landed) and the layer gives every fighter and spell the same juice: a
// number of the damage floating up from the spot, a short hit-stop, a camera shake scaled by
// the blow, and for a boss's death a slow-motion look. It is presentation only: it runs on
// real time and touches no game state, so the game clock, distances, timings and damage stay
// as they are (a hit-stop freezes the pictures of animations and effects, never the game).
// The stored setting SHAKE (1 by default) turns the shake off. Fighters' models are also kept
// from showing inside each other (BodySpacing), and each side has its ring on the ground
// under its fighters (TeamRings).
//
// The damage numbers show only in the fight: the win and lose screens clear them.
//
// Cues: "hit", "heavy hit", "death", "boss death". A fighter's fall (Fell) adds to its cue the
// kill's pop (KillPop: the body's punch, a shockwave, a "+1" to the kill counter). A boss's fall (BossFell)
// adds to its cue a white flash of the screen and the reward (the part the win screen shows next) flying from
// the boss to the user's dinosaur.
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/feel/BodySpacing.h"
#include "game/feel/KillPop.h"
#include "game/feel/TeamRings.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class Text;
class Image;
class RectTransform;
} // namespace engine

namespace Morvane {

class IADino;

// Whose body took a blow: the user's side (the dinosaur and its allies) or the computer's.
enum class FeelSide { Own, Enemy };

struct Blow {
    engine::Vec3 at{0};
    float amount = 0; // damage, for hits
    FeelSide side = FeelSide::Enemy;
};

class Feel : public MVBehaviour {
public:
    DINO_COMPONENT(Feel, MVBehaviour)

    static constexpr const char* SHAKE_KEY = "SHAKE";
    static constexpr float HEAVY_DAMAGE = 40;
    static constexpr int NUMBER_POOL = 24;
    static constexpr float NUMBER_LIFE = 0.8f;   // real seconds
    static constexpr float SPACING_RANGE = 30.f; // metres round the user's dinosaur
    static constexpr size_t MAX_SPACED = 48;     // the nearest computer dinosaurs spaced
    static constexpr float FINALE_LIFE = 2.f;    // real seconds of a boss's flash and reward
    static constexpr int REWARD_TRAIL = 5;       // copies behind the flying reward

    struct Cue {
        const char* name;
        float hitStop;    // real seconds the pictures freeze
        float shake;      // metres at its start, times the blow's share below
        float slowMotion; // real seconds of the slow-motion look
        bool number;      // shows the damage
    };
    static const Cue* FindCue(std::string_view name);

    // Asks for a cue; an unknown name is reported and ignored. Without a layer in the scene
    // (or with the layer switched off) nothing happens.
    static void Ask(std::string_view cue, const Blow& blow);
    // A hit of `blow.amount`: "heavy hit" from HEAVY_DAMAGE on, else "hit".
    static void Hit(const Blow& blow);
    // A fighter fell: its cue, and its model's punch and shockwave at `feet`; a kill the
    // counter counts also sends its "+1" there.
    static void Fell(engine::Transform* model, engine::Vec3 feet, bool counted);
    // A boss fell at `at`: its cue, the flash and the reward's flight. The flash and the
    // reward are made on the first fall whether the layer is on or not, so a game makes the
    // same objects either way.
    static void BossFell(engine::Vec3 at);
    // The whole layer on or off (a run without it plays exactly the same game).
    static void SetEnabled(bool on);
    static bool enabled();
    static Feel* current();

    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    // What the layer shows now, for tests and the driver.
    float shakeStrength() const { return _shake; }
    bool holding() const { return _hitStopLeft > 0; }
    bool slowMotion() const { return _slowLeft > 0; }
    int numbersShown() const;
    // The newest number's text and size, or "" when none was shown.
    std::string lastNumber() const;
    int lastNumberSize() const;
    engine::Color lastNumberColor() const;
    // The boss finale now: the flash's opacity, and where the reward shows (screen pixels,
    // y up) or nothing once it has reached the user's dinosaur.
    float flashAlpha() const;
    bool rewardShown() const;
    engine::Vec2 rewardAt() const;
    // The fading copies drawn behind the reward in its flight.
    int rewardTrailShown() const;
    // The picture the reward flies with: the part the win screen shows next (rewardIcon when
    // there is none).
    engine::AssetPath rewardPicture() const;

    const KillPop& kills() const { return _kills; }

    // The reward's picture when the win brings no part nearer.
    engine::AssetPath rewardIcon{"UI/BossProgressFill"};
    // The computer's dinosaurs get a ring of their own colour too (the user's side always has one).
    bool showEnemyRings = false;

private:
    struct Number {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::Text> text, shadow;
        engine::Vec3 at{0};
        float age = NUMBER_LIFE;
        int size = 0;
        engine::Color color;
    };
    void Play(const Cue& cue, const Blow& blow);
    void Buzz(const Cue& cue, const Blow& blow);
    bool FightOver() const;
    void ShowNumber(const Blow& blow);
    Number& FreeNumber();
    void StepNumbers(float dt);
    void StepShake(float dt);
    void StepTime(float dt);
    void MakeFinale();
    engine::AssetPath RewardPicture() const;
    void StepFinale(float dt);
    void PlaceReward(float age);
    // Where the reward shows at `age` (canvas pixels from the bottom) and its size; false when
    // there is no camera or user's dinosaur to place it by.
    bool RewardPose(float age, engine::Vec2& at, float& scale) const;
    void PlaceTrail(float age, bool shown);
    void LandReward();
    std::vector<IADino*> NearFighters() const;
    void StepSpacing(const std::vector<IADino*>& near, float dt);
    void LayRings(const std::vector<IADino*>& near);

    std::vector<Number> _numbers;
    size_t _newest = 0;
    bool _hasNumber = false;
    float _shake = 0;
    float _shakeClock = 0;
    float _hitStopLeft = 0;
    float _slowLeft = 0;

    struct Finale {
        engine::Ref<engine::Image> flash, reward;
        std::vector<engine::Ref<engine::Image>> trail;
        engine::Vec3 from{0};
        float age = FINALE_LIFE;
    };
    Finale _finale;
    BodySpacing _spacing;
    TeamRings _rings;
    KillPop _kills;
};

} // namespace Morvane
