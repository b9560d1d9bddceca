#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"

namespace engine {

VoiceId NextVoiceId() {
    static VoiceId next = 0;
    return ++next;
}

VoiceId NullAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p,
                               float startTime) {
    if (!clip) return 0;
    VoiceId id = NextVoiceId();
    _voices.push_back(Voice{id, clip, p, std::clamp(startTime, 0.f, clip->length()), false});
    plays.push_back(PlayRecord{clip->path, p, startTime});
    return id;
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId v) {
    for (Voice& x : _voices)
        if (x.id == v) return &x;
    return nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId v) const {
    for (const Voice& x : _voices)
        if (x.id == v) return &x;
    return nullptr;
}

void NullAudioBackend::Update(VoiceId v, const VoiceParams& p) {
    if (Voice* x = Find(v)) x->params = p;
}

void NullAudioBackend::Stop(VoiceId v) {
    std::erase_if(_voices, [v](const Voice& x) { return x.id == v; });
}

void NullAudioBackend::SetPaused(VoiceId v, bool paused) {
    if (Voice* x = Find(v)) x->paused = paused;
}

float NullAudioBackend::Time(VoiceId v) const {
    const Voice* x = Find(v);
    return x ? x->time : 0.f;
}

void NullAudioBackend::Tick(float dt) {
    for (Voice& x : _voices) {
        if (x.paused) continue;
        float len = x.clip->length();
        x.time += dt * std::max(0.f, x.params.pitch);
        if (x.params.loop && len > 0) x.time = std::fmod(x.time, len);
    }
    std::erase_if(_voices, [](const Voice& x) { return !x.params.loop && x.time >= x.clip->length(); });
}

} // namespace engine
