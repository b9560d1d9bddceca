// Sound effects throttled per identity, the switches and settings, missing clips, music.
#include "ServicesFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Selectable.h"
#include "game/frame/MVConfig.h"
#include "game/services/MVDataManager.h"
#include "game/services/SoundManager.h"
#include "game/widgets/ButtonCooldown.h"

namespace Morvane::testing {

// Every test here starts with a running hub and four silent clips. A playback is observed through
// the null backend's list of plays, and the bookkeeping through the elements that SoundManager
// registers under clip name plus identity.
class SoundTest : public ServicesFixture {
protected:
    void SetUp() override {
        // The base SetUp comes first because it creates the clip folder. The clips are written
        // before the hub is made, so that they are there when its sound library loads.
        ServicesFixture::SetUp();
        WriteClip("Sounds/Effects/Hit");
        WriteClip("Sounds/Musics/Theme");
        WriteClip("Sounds/Musics/Other");
        WriteClip("Sounds/Effects/Click");
        MakeHub();
        sound = hub->GetSoundManager();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use sound
        // without checking it.
        ASSERT_NE(sound, nullptr);
    }
    // Counts since the start of the test, so tests with several cases either expect running totals
    // or subtract an earlier count.
    int Plays(const std::string& clip) const {
        int n = 0;
        for (const auto& p : _audio->nullBackend()->plays)
            if (p.clip == clip) ++n;
        return n;
    }
    SoundManager* sound = nullptr;
};

TEST_F(SoundTest, LibraryLoadsBothFolders) {
    ASSERT_NE(sound->library(), nullptr);
    EXPECT_NE(sound->GetEffectAudioClip("Hit"), nullptr);
    EXPECT_NE(sound->GetMusicAudioClip("Theme"), nullptr);
    // Theme exists as music only. The two folders are looked up apart, so a music name does not
    // resolve as an effect.
    EXPECT_EQ(sound->GetEffectAudioClip("Theme"), nullptr);
}

TEST_F(SoundTest, ThrottlesPerIdentityAndDelta) {
    engine::GameObject* a = world->CreateGameObject("A");
    engine::GameObject* b = world->CreateGameObject("B");
    // The instance id serves as identity, so two actors using the same clip do not silence each
    // other.
    std::string keyA = std::to_string(a->GetInstanceID()), keyB = std::to_string(b->GetInstanceID());
    // t = 0: both actors play; t = 0.3: both throttled; t = 0.6: both play again.
    struct Step3 {
        int tenthsBefore;
        int expectedTotal;
    } steps[] = {{0, 2}, {3, 2}, {3, 4}};
    // With a gap of 0.5 s, the calls at 0.3 s are dropped and those at 0.6 s play. The gap counts
    // from the last sound that played: if a dropped call restarted it, only 0.3 s would have
    // passed at 0.6 s and the total would stay at 2.
    for (const Step3& s : steps) {
        Step(0.1f, s.tenthsBefore);
        sound->PlayEffect("Hit", 1.f, keyA, 0.5f);
        sound->PlayEffect("Hit", 1.f, keyB, 0.5f);
        EXPECT_EQ(Plays("Sounds/Effects/Hit"), s.expectedTotal) << "after " << s.tenthsBefore;
    }
    // Six calls leave two elements, one per identity. An element is reused, not created per play.
    EXPECT_EQ(sound->EffectCount(), 2u);
    // The registry key is the clip name followed directly by the identity, while the object's name
    // carries the clip only.
    SoundElement* element = sound->GetElement("Hit" + keyA);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->gameObject()->name, "AudioSourceEffects-Hit");
}

TEST_F(SoundTest, SetupReachesTheSourceAndSpatialSoundsFollowTheirParent) {
    engine::GameObject* dino = world->CreateGameObject("Dino");
    sound->PlayEffect("Hit", 0.4f, 1.5f, dino->transform(), 12.f, false, "d", 0.1f);
    // Clip "Hit" and identity "d" give the key "Hitd".
    SoundElement* element = sound->GetElement("Hitd");
    ASSERT_NE(element, nullptr);
    // The element becomes a child of the actor's transform. That makes the sound move with the
    // actor, and also ties its lifetime to it.
    EXPECT_EQ(element->transform()->parent(), dino->transform());
    engine::AudioSource* source = element->audioSource.get();
    EXPECT_FLOAT_EQ(source->volume, 0.4f);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);
    EXPECT_FLOAT_EQ(source->maxDistance, 12.f);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.f);
    // The element dies with its actor; the registry forgets it.
    engine::Destroy(dino);
    // Destroy takes effect during the frame, so one has to run before the registry is asked again.
    Step();
    EXPECT_EQ(sound->GetElement("Hitd"), nullptr);
    // Only 1/60 s has passed, less than the 0.1 s gap, yet the sound registers again. The throttle
    // went away with the element.
    sound->PlayEffect("Hit", 1.f, "d", 0.1f);
    EXPECT_NE(sound->GetElement("Hitd"), nullptr);
}

TEST_F(SoundTest, PositionalOneShotsOutOfEarshotStartNothing) {
    engine::GameObject* ear = world->CreateGameObject("Ear");
    // The listener's object is not moved, so each case's x coordinate is its distance from the
    // ear.
    ear->AddComponent<engine::AudioListener>();
    // The range is 50. A one-shot at 40 plays and one at 60 does not, but a loop at 60 starts all
    // the same, since it may still be running when the distance changes.
    struct Case {
        float distance;
        bool loop;
        bool plays;
    } cases[] = {{40, false, true}, {60, false, false}, {60, true, true}};
    for (const Case& c : cases) {
        // A new actor per case gives a new identity, so the throttle cannot be what keeps a sound
        // from playing.
        engine::GameObject* dino = world->CreateGameObject("Dino");
        dino->transform()->SetPosition({c.distance, 0, 0});
        const int before = Plays("Sounds/Effects/Hit");
        const size_t elements = sound->EffectCount();
        sound->PlayEffect("Hit", 1.f, 1.f, dino->transform(), 50.f, c.loop,
                          std::to_string(dino->GetInstanceID()), 0.03f);
        EXPECT_EQ(Plays("Sounds/Effects/Hit") - before, c.plays ? 1 : 0) << c.distance << " loop " << c.loop;
        // A sound out of range is turned away before anything is registered, so it leaves no idle
        // element behind.
        EXPECT_EQ(sound->EffectCount() - elements, c.plays ? 1u : 0u) << c.distance << " loop " << c.loop;
    }
}

TEST_F(SoundTest, LoopingEffectsPauseResumeAndStop) {
    sound->PlayEffect("Hit", 1.f, 1.f, true, "loop", 0.03f);
    // Looping effects are controlled later by the full key, clip plus identity, not by the clip
    // name alone.
    engine::AudioSource* source = sound->GetEffectAudioSource("Hitloop");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->isPlaying());
    sound->PauseEffect("Hitloop");
    EXPECT_TRUE(source->isPaused());
    sound->UnPauseEffect("Hitloop");
    EXPECT_TRUE(source->isPlaying());
    sound->StopEffect("Hitloop");
    EXPECT_FALSE(source->isPlaying());
    // An unknown key is logged and otherwise ignored, so a caller may pause a sound that is not
    // there.
    sound->PauseEffect("Nothing");
    EXPECT_EQ(CountLog("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Nothing"), 1);
}

TEST_F(SoundTest, SwitchedOffEffectsRegisterNothing) {
    // Each case turns off one of the two switches and leaves the other on, so either alone must be
    // enough to silence effects.
    struct Case {
        bool configSwitch;
        int userSetting;
    } cases[] = {{false, 1}, {true, 0}};
    for (const Case& c : cases) {
        MVConfig::Current().useSound = c.configSwitch;
        engine::Prefs::SetInt("SOUNDEFFECT1", c.userSetting);
        // A gap of 0 rules out the throttle as the reason for the silence.
        sound->PlayEffect("Hit", 1.f, "off", 0.f);
        EXPECT_EQ(sound->EffectCount(), 0u);
        EXPECT_EQ(Plays("Sounds/Effects/Hit"), 0);
    }
    // Being switched off is a normal state and logs no error, unlike a missing clip.
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

TEST_F(SoundTest, MissingClipsAreErrorsAndPlayNothing) {
    sound->PlayEffect("Nope", 1.f);
    sound->PlayMusic("Silence", 1.f);
    EXPECT_EQ(CountLog("[SOUNDMANAGER] EFFECT NOT FOUND Nope"), 1);
    EXPECT_EQ(CountLog("[SOUNDMANAGER] MUSIC NOT FOUND Silence"), 1);
    int errors = 0;
    // Only lines that begin with the manager's tag are looked at, so errors logged by other parts
    // do not disturb the count.
    for (const auto& line : engine::Debug::Lines())
        if (line.text.rfind("[SOUNDMANAGER]", 0) == 0) errors += line.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 2);
    EXPECT_TRUE(_audio->nullBackend()->plays.empty());
    EXPECT_EQ(sound->EffectCount(), 0u);
    // The music source exists even though the track was not found. It just has nothing to play.
    ASSERT_NE(sound->musicSource(), nullptr);
    EXPECT_FALSE(sound->musicSource()->isPlaying());
}

TEST_F(SoundTest, MusicLoopsAndHonoursTheSetting) {
    sound->PlayMusic("Theme", 0.7f);
    engine::AudioSource* music = sound->musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->gameObject()->name, "AudioSourceMusics");
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.7f);
    sound->StopMusic();
    // Stopping lets go of the clip, which pausing does not, so there is nothing left to resume.
    EXPECT_EQ(music->clip(), nullptr);
    // The preference is written directly, past the data manager, and CanMusic sees it at once: the
    // setting is read when asked for.
    engine::Prefs::SetInt("SOUNDMUSIC1", 0);
    EXPECT_FALSE(sound->CanMusic());
    sound->PlayMusic("Theme", 1.f);
    EXPECT_FALSE(music->isPlaying());
}

} // namespace Morvane::testing

namespace Morvane::testing {

using SoundStartTest = ServicesFixture;

TEST_F(SoundStartTest, HubStartsItsMusicWhenTheSettingAllows) {
    struct Case {
        int musicSetting;
        bool playing;
    } cases[] = {{1, true}, {0, false}};
    // The hub asks for this track by itself. The test makes no PlayMusic call.
    WriteClip("Sounds/Musics/MusicHome");
    for (const Case& c : cases) {
        engine::Prefs::SetInt("SOUNDMUSIC1", c.musicSetting);
        MakeHub();
        SoundManager* sound = hub->GetSoundManager();
        engine::AudioSource* music = sound->musicSource();
        // The null check belongs to the condition because with music off the source may not have
        // been created.
        EXPECT_EQ(music != nullptr && music->isPlaying(), c.playing) << c.musicSetting;
        // The second pass needs a hub that starts from nothing, so the first is destroyed at once
        // and the shared pointers are cleared.
        engine::DestroyImmediate(hub->gameObject());
        MVManager::instance = nullptr;
        BaseManager::MVMANAGER = nullptr;
    }
}

TEST_F(SoundStartTest, MusicSwitchedOnInAGameLaunchedWithMusicOffStartsTheWantedTrack) {
    WriteClip("Sounds/Musics/MusicHome");
    WriteClip("Sounds/Musics/MusicGame");
    // Music is off before the hub starts, so its own request for the home track cannot play and
    // has to be remembered.
    engine::Prefs::SetInt("SOUNDMUSIC1", 0);
    MakeHub();
    SoundManager* sound = hub->GetSoundManager();
    EXPECT_EQ(sound->musicSource(), nullptr) << "music off: no player yet";
    MVDataManager* data = hub->GetDataManager();
    data->SetSoundMusic(true);
    // Storing the setting is followed by this call, which brings playback in line with it. Here it
    // creates the player and starts the remembered track.
    sound->CheckStartStopMusic();
    ASSERT_NE(sound->musicSource(), nullptr);
    EXPECT_EQ(sound->PlayingMusic(), "MusicHome");

    // Switched off, the game moves on to its game track; switched on again, that track plays.
    data->SetSoundMusic(false);
    sound->CheckStartStopMusic();
    EXPECT_EQ(sound->PlayingMusic(), "");
    // While music is off, a switch only replaces the wanted track. The name of the playing one
    // stays empty until the setting returns.
    sound->SwitchMusic("MusicGame", 0.6f, 0.5f);
    EXPECT_EQ(sound->PlayingMusic(), "");
    data->SetSoundMusic(true);
    sound->CheckStartStopMusic();
    EXPECT_EQ(sound->PlayingMusic(), "MusicGame");
}

TEST_F(SoundTest, SwitchingTracksCrossFades) {
    sound->PlayMusic("Theme", 0.8f);
    Step(1.f / 60, 10);
    sound->SwitchMusic("Other", 0.6f, 1.f);
    // After a switch, musicSource is the incoming track and the old one moves to
    // fadingMusicSource. A pointer taken before the switch would be the wrong one to check.
    engine::AudioSource* in = sound->musicSource();
    engine::AudioSource* out = sound->fadingMusicSource();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->clip()->name, "Other");
    EXPECT_EQ(out->clip()->name, "Theme");
    Step(0.1f, 5); // half-way: both sound, the old one falling, the new one rising
    EXPECT_TRUE(in->isPlaying() && out->isPlaying());
    // Half of the 1 s fade gives 0.6 × 0.5 = 0.3 coming in and 0.8 × 0.5 = 0.4 going out. One
    // frame of 0.1 s moves them by 0.06 and 0.08, so the tolerances allow the fade to be a frame
    // early or late.
    EXPECT_NEAR(in->volume, 0.3f, 0.07f);
    EXPECT_NEAR(out->volume, 0.4f, 0.09f);
    // Eleven frames make 1.1 s, just past the end of the fade, so the new track must sit exactly
    // at its target volume.
    Step(0.1f, 6);
    EXPECT_FALSE(out->isPlaying());
    EXPECT_FLOAT_EQ(in->volume, 0.6f);
    EXPECT_EQ(sound->PlayingMusic(), "Other");

    // The same track again keeps playing without a fade; a track the library lacks is logged.
    sound->SwitchMusic("Other", 0.5f, 1.f);
    EXPECT_FALSE(out->isPlaying());
    // Without a fade the new volume applies at once, with no frame needed.
    EXPECT_FLOAT_EQ(in->volume, 0.5f);
    sound->SwitchMusic("Nowhere", 0.5f, 1.f);
    EXPECT_EQ(CountLog("[SOUNDMANAGER] MUSIC NOT FOUND Nowhere"), 1);
}

TEST_F(SoundTest, EveryButtonPressPlaysTheClick) {
    engine::GameObject* go = world->CreateGameObject("AnyButton");
    auto* button = go->AddComponent<engine::Button>();
    // A bare button with no handler of its own still clicks, so the sound comes from a hook common
    // to all buttons and not from wiring on this one.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Plays("Sounds/Effects/Click"), 1);
    button->interactable = false;
    // A button that is not interactable refuses the click and returns false, and the count below
    // stays at 1.
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(Plays("Sounds/Effects/Click"), 1);
    // A spell button sounds its spell, not a click.
    engine::GameObject* spell = world->CreateGameObject("SpellButton");
    auto* spellButton = spell->AddComponent<engine::Button>();
    // The presence of this component is the only difference from the first button, so it is what
    // keeps the click sound away.
    spell->AddComponent<ButtonCooldown>();
    EXPECT_TRUE(spellButton->Click());
    EXPECT_EQ(Plays("Sounds/Effects/Click"), 1);
}

} // namespace Morvane::testing
