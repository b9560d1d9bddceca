#pragma once
// AudioSource: plays a clip from its object (one main voice, plus one-shots laid over it);
// AudioListener: the ears, on the camera. The audio system updates positions, distance
// fading and parameter changes once per frame.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource final : public Component {
public:
    DINO_COMPONENT(AudioSource, Component)
    void Describe(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~AudioSource() override;

    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    // 0 plays the same everywhere, 1 fades with distance from the listener.
    float spatialBlend = 0;
    // Linear fading: full volume up to minDistance, silent from maxDistance.
    float minDistance = 1;
    float maxDistance = 500;

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // Changing the clip stops the main voice (the music player's "stop" is SetClip(nullptr)).
    void SetClip(std::shared_ptr<AudioClip> c);
    // By resource path (loaded and cached; a missing clip is reported and leaves none).
    void SetClip(std::string_view resourcePath);
    void SetClip(std::nullptr_t) { SetClip(std::shared_ptr<AudioClip>()); }

    // (Re)starts the clip from time().
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` once over whatever this source plays, at volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    // Something sounds (paused sources do not).
    bool isPlaying() const;
    bool isPaused() const { return _paused; }
    // Position of the main voice in seconds; setting it before Play starts there.
    float time() const;
    void SetTime(float seconds);

    // What the listener hears from a voice at this volume (mute, distance, blend).
    VoiceParams ParamsFor(float volumeScale, bool looping) const;
    // Audio system side: refresh the voices' parameters, forget finished ones; false once
    // none is left.
    bool Refresh(AudioBackend& backend);

private:
    friend class AudioSystem;
    AudioBackend* Backend() const;
    AssetPath _clipPath;
    std::shared_ptr<AudioClip> _clip;
    VoiceId _main = 0;
    struct OneShot {
        VoiceId id;
        float scale;
    };
    std::vector<OneShot> _oneShots;
    float _startTime = 0;
    bool _paused = false;
    int _soundingSlot = -1; // where the audio system lists it while it has voices
};

class AudioListener final : public Component {
public:
    DINO_COMPONENT(AudioListener, Component)
    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
    // Master volume of everything heard.
    static float volume;
    // The most recently enabled listener, or null.
    static AudioListener* Active();
};

} // namespace engine
