#pragma once
// Where sound goes: OpenAL Soft on a device, or the null backend, which plays nothing but
// keeps every voice's parameters and clock (headless runs and tests read them).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace engine {

using VoiceId = uint32_t; // 0 = none

struct VoiceParams {
    float volume = 1; // the source's volume times the one-shot scale
    float gain = 1;   // what is heard: volume after mute, distance and the listener
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0; // 0 = 2D, 1 = 3D
    float maxDistance = 500;
    Vec3 position{0};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Starts a voice `startTime` seconds into the clip; 0 when it cannot.
    virtual VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p, float startTime) = 0;
    virtual void Update(VoiceId v, const VoiceParams& p) = 0;
    virtual void Stop(VoiceId v) = 0;
    virtual void SetPaused(VoiceId v, bool paused) = 0;
    // Sounding or paused (a finished voice is gone).
    virtual bool Exists(VoiceId v) const = 0;
    // Given to the device now: a backend with fewer device voices than sounds keeps the
    // quietest on their clocks only, unheard, until they are among the loudest again.
    virtual bool Heard(VoiceId v) const { return Exists(v); }
    virtual float Time(VoiceId v) const = 0;
    virtual void SetListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    // Once per frame, with real time.
    virtual void Tick(float dt) {}
};

class NullAudioBackend final : public AudioBackend {
public:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<AudioClip> clip;
        VoiceParams params;
        float time = 0;
        bool paused = false;
    };
    // The latest starts, in order (the oldest are dropped past MAX_PLAY_RECORDS, so a long
    // headless run does not keep every sound it ever played).
    static constexpr size_t MAX_PLAY_RECORDS = 1024;
    struct PlayRecord {
        std::string clip; // resource path
        VoiceParams params;
        float startTime = 0;
    };

    const char* Name() const override { return "null"; }
    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p, float startTime) override;
    void Update(VoiceId v, const VoiceParams& p) override;
    void Stop(VoiceId v) override;
    void SetPaused(VoiceId v, bool paused) override;
    bool Exists(VoiceId v) const override { return Find(v) != nullptr; }
    float Time(VoiceId v) const override;
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override { listener = position; }
    // Clocks advance by dt times the pitch; clips that are not looping end.
    void Tick(float dt) override;

    const Voice* Find(VoiceId v) const;
    const std::vector<Voice>& voices() const { return _voices; }
    std::vector<PlayRecord> plays;
    Vec3 listener{0};

private:
    Voice* Find(VoiceId v);
    std::vector<Voice> _voices;
};

// How many voices the device backend gives to the device at once (the loudest), and how
// many of them may play one clip.
constexpr size_t MAX_HEARD_VOICES = 32;
constexpr size_t MAX_HEARD_PER_CLIP = 4;

// The device backend; null (with a warning) when no device can be opened.
std::unique_ptr<AudioBackend> CreateOpenAlBackend();

// Voice ids are unique for the whole process, across backends.
VoiceId NextVoiceId();

// A voice's clock: `time` moves on by dt times the pitch, wrapping round a looping clip; false
// once a clip that does not loop has played `length` seconds (plus `tail`). Every backend
// ends its voices by this clock, so they end in game time, whether or not a device is
// listening (a browser keeps its audio suspended until the first touch).
bool AdvanceVoiceClock(float& time, float dt, float pitch, bool loop, float length, float tail = 0);

} // namespace engine
