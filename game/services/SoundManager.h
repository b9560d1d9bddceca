#pragma once
// SoundManager: named sound effects and the one music track of the game. Every effect
// request carries a throttle key and a minimum interval: the effect's identity is its name
// followed by the key, and an identity does not restart before its interval has passed, so
// a hit sound keyed by each actor's instance identity throttles per actor. The
// configuration switches and the user's settings silence effects and music.
//
// The service remembers the track the game last asked for, also while music is switched off,
// so that switching music on starts that track even in a game launched with music off.
// SwitchMusic cross-fades: the outgoing track fades out on a second player while the new one
// fades in. Every button press plays the click, but for the in-game action buttons.
#include <map>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"
#include "game/frame/BaseManager.h"
#include "game/services/SoundElement.h"
#include "game/services/SoundResourcesManager.h"

namespace Morvane {

class SoundManager : public BaseManager {
public:
    DINO_COMPONENT(SoundManager, BaseManager)
    void Describe(engine::FieldVisitor& v) override;

    struct SoundEffectSetup {
        float delta = 0.03f;
        std::string key;
        float volume = 1.f;
        float pitch = 1.f;
        bool loop = false;
        engine::Transform* spacialParent = nullptr;
        float spacialMaxDistance = 10.f;
    };

    // The template of one playing effect.
    engine::AssetPath pfSoundElement{"Config/SoundElement"};
    // The music the service starts with (empty for none), and its volume.
    std::string startMusic;
    float startMusicVolume = 0.6f;

    // The click every button press plays.
    std::string clickEffect{"Click"};
    float clickVolume = 0.5f;

    void Awake() override;
    void Start() override;
    void Update() override;

    void PlayEffect(const std::string& song, float volume, const std::string& key = "", float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, bool loop, const std::string& key,
                    float delta);
    void PlayEffect(const std::string& song, float volume, float pitch, engine::Transform* spacialParent,
                    float spacialMaxDistance, bool loop = false, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, const SoundEffectSetup& setup);

    void PauseEffect(const std::string& song);
    void UnPauseEffect(const std::string& song);
    void StopEffect(const std::string& song);
    engine::AudioSource* GetEffectAudioSource(const std::string& song);
    std::shared_ptr<engine::AudioClip> GetEffectAudioClip(const std::string& song) const;
    std::shared_ptr<engine::AudioClip> GetMusicAudioClip(const std::string& song) const;

    bool CanMusic() const;
    void PlayMusic(const std::string& song, float volume = 1.f);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();
    // After the user's music setting changed: resume or pause the music player; when the
    // game was launched with music off, start the track it last asked for.
    void CheckStartStopMusic();
    // Changes the track with a cross-fade of `fade` seconds (game time, unscaled); the same
    // track keeps playing. Without a track playing it starts as PlayMusic does.
    void SwitchMusic(const std::string& song, float volume, float fade);
    // The track the game last asked for (empty before any), and the one audible now.
    const std::string& wantedMusic() const { return _wantedMusic; }
    std::string PlayingMusic() const;

    // Inspection and tests.
    size_t EffectCount() const { return _effects.size(); }
    SoundElement* GetElement(const std::string& identity) const;
    engine::AudioSource* musicSource() const { return _audioSourceMusics.get(); }
    // The player of the outgoing track during a cross-fade (none before the first).
    engine::AudioSource* fadingMusicSource() const { return _audioSourceMusicsFading.get(); }
    SoundResourcesManager* library() const { return _rc.get(); }

private:
    void DropDestroyedEffects();
    static bool EffectsEnabled(const BaseManager& self);
    SoundElement* CreateElement(const std::string& song, const std::string& identity);
    static bool OutOfEarshot(const SoundEffectSetup& s);
    void OnButtonClick(engine::Button& button);
    engine::AudioSource* MakeMusicPlayer(const char* name);
    void EndFade();

    // Cross-fade: the outgoing track's player and the fade's progress (no fade while length is 0).
    engine::Ref<engine::AudioSource> _audioSourceMusicsFading;
    float _fadeFromVolume = 0, _fadeTime = 0, _fadeLength = 0;
    std::string _wantedMusic;
    float _wantedMusicVolume = 1;

    engine::Ref<engine::AudioSource> _audioSourceMusics;
    std::map<std::string, engine::Ref<SoundElement>> _effects;
    long _sweptFrame = -1;    // the frame of the last sweep of destroyed effects
    std::string _sweepCursor; // where the next sweep starts
    static constexpr int SWEEP_SLICE = 32;
    engine::Ref<SoundResourcesManager> _rc;
};

} // namespace Morvane
