#pragma once
// A backend that opens its device late: until OpenDevice its voices run on the null
// backend's clocks, unheard; then every voice still sounding moves onto the device at its
// place in the clip, under the same id. The browser build opens the device on the player's
// first touch, as browsers only let sound start after one.
#include <functional>
#include <memory>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class DeferredAudioBackend final : public AudioBackend {
public:
    using Opener = std::function<std::unique_ptr<AudioBackend>()>;
    explicit DeferredAudioBackend(Opener open) : _open(std::move(open)) {}

    // True once a device plays; a device that does not open is not tried again.
    bool OpenDevice();
    bool deviceOpen() const { return _device != nullptr; }
    AudioBackend* device() { return _device.get(); }

    const char* Name() const override { return _device ? _device->Name() : "waiting for a device"; }
    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p, float startTime) override;
    void Update(VoiceId v, const VoiceParams& p) override { Active().Update(OnDevice(v), p); }
    void Stop(VoiceId v) override;
    void SetPaused(VoiceId v, bool paused) override { Active().SetPaused(OnDevice(v), paused); }
    bool Exists(VoiceId v) const override { return Active().Exists(OnDevice(v)); }
    bool Heard(VoiceId v) const override { return _device && _device->Heard(OnDevice(v)); }
    float Time(VoiceId v) const override { return Active().Time(OnDevice(v)); }
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void Tick(float dt) override { Active().Tick(dt); }

private:
    AudioBackend& Active() { return _device ? *_device : static_cast<AudioBackend&>(_waiting); }
    const AudioBackend& Active() const { return const_cast<DeferredAudioBackend*>(this)->Active(); }
    VoiceId OnDevice(VoiceId v) const;

    Opener _open;
    bool _tried = false;
    NullAudioBackend _waiting;
    std::unique_ptr<AudioBackend> _device;
    std::unordered_map<VoiceId, VoiceId> _moved; // waiting voice -> its device voice
    Vec3 _ear{0}, _forward{0, 0, -1}, _up{0, 1, 0};
};

} // namespace engine
