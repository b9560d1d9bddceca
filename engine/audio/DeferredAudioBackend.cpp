#include "engine/audio/DeferredAudioBackend.h"

namespace engine {

VoiceId DeferredAudioBackend::OnDevice(VoiceId v) const {
    auto it = _moved.find(v);
    return it == _moved.end() ? v : it->second;
}

bool DeferredAudioBackend::OpenDevice() {
    if (_device) return true;
    if (_tried || !_open) return false;
    _tried = true;
    _device = _open();
    if (!_device) return false;
    _device->SetListener(_ear, _forward, _up);
    for (const NullAudioBackend::Voice& v : _waiting.voices()) {
        VoiceId id = _device->Play(v.clip, v.params, v.time);
        if (!id) continue;
        if (v.paused) _device->SetPaused(id, true);
        _moved[v.id] = id;
    }
    _waiting = NullAudioBackend();
    return true;
}

VoiceId DeferredAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p,
                                   float startTime) {
    return Active().Play(clip, p, startTime);
}

void DeferredAudioBackend::Stop(VoiceId v) {
    Active().Stop(OnDevice(v));
    _moved.erase(v);
}

void DeferredAudioBackend::SetListener(Vec3 position, Vec3 forward, Vec3 up) {
    _ear = position;
    _forward = forward;
    _up = up;
    Active().SetListener(position, forward, up);
}

} // namespace engine
