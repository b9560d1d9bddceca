// Long play must not pile up sound effects: every actor's hits are keyed by the actor, so the
// sound service would keep one element per actor that ever got hit. Idle elements go by
// themselves; those still in use stay.
#include "../game/services/ServicesFixture.h"

#include "engine/audio/AudioSource.h"
#include "game/services/SoundElement.h"
#include "game/services/SoundManager.h"

namespace Morvane::testing {

class SoundLifetimeTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        WriteClip("Sounds/Effects/Hit");
        MakeHub();
        sound = hub->GetSoundManager();
        ASSERT_NE(sound, nullptr);
    }
    size_t Elements() const { return world->FindObjectsOfType<SoundElement>(true).size(); }
    SoundManager* sound = nullptr;
};

TEST_F(SoundLifetimeTest, ElementsOfGoneActorsAreReleasedAfterTheirIdleTime) {
    const size_t registered = sound->EffectCount(), elements = Elements();
    for (int game = 0; game < 20; ++game) {
        for (int actor = 0; actor < 5; ++actor) {
            engine::GameObject* dino = world->CreateGameObject("Dino");
            sound->PlayEffect("Hit", 1.f, 1.f, std::to_string(dino->GetInstanceID()), 0.5f);
            engine::Destroy(dino);
        }
        Step(0.1f, 10);
    }
    EXPECT_LT(sound->EffectCount(), registered + 5 * 12) << "only the last few seconds' effects remain";
    Step(0.1f, int(10 * (SoundElement::IDLE_LIFETIME + 1)));
    EXPECT_EQ(sound->EffectCount(), registered);
    EXPECT_EQ(Elements(), elements);
}

TEST_F(SoundLifetimeTest, ElementsInUseOrThrottledStay) {
    struct Case {
        const char* key;
        bool loop;
        bool pause;
        float delta; // throttle interval
        float idle;  // game seconds waited after the play
        bool stays;
    } cases[] = {
        {"short wait", false, false, 0.03f, SoundElement::IDLE_LIFETIME * 0.5f, true},
        {"long wait", false, false, 0.03f, SoundElement::IDLE_LIFETIME + 1, false},
        {"long throttle", false, false, 100.f, SoundElement::IDLE_LIFETIME + 1, true},
        {"loop", true, false, 0.03f, SoundElement::IDLE_LIFETIME + 1, true},
        {"paused", false, true, 0.03f, SoundElement::IDLE_LIFETIME + 1, true},
    };
    for (const Case& c : cases) {
        sound->PlayEffect("Hit", 1.f, 1.f, c.loop, c.key, c.delta);
        const std::string identity = std::string("Hit") + c.key;
        if (c.pause) sound->GetEffectAudioSource(identity)->Pause();
        Step(0.25f, int(c.idle * 4));
        EXPECT_EQ(sound->GetElement(identity) != nullptr, c.stays) << c.key;
    }
}

} // namespace Morvane::testing
