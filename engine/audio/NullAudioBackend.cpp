/*
 * Plays voices as clocks without making sound: Play appends one, Tick advances them and drops
 * those that ended, and Stop removes one early. The calls that take an id go through Find, so a
 * finished or unknown id changes nothing and reads as time 0. NextVoiceId and AdvanceVoiceClock
 * serve the OpenAL backend too.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Counts from 1, leaving 0 for Play to return when nothing starts.
VoiceId NextVoiceId() {
    static VoiceId next = 0;
    return ++next;
}

VoiceId NullAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p,
                               float startTime) {
    if (!clip) return 0;
    VoiceId id = NextVoiceId();
    _voices.push_back(Voice{id, clip, p, std::clamp(startTime, 0.f, clip->length()), false});
    // Trimming only at twice MAX_PLAY_RECORDS, down to the newest MAX_PLAY_RECORDS, keeps the
    // costly front erase rare.
    if (plays.size() >= 2 * MAX_PLAY_RECORDS)
        plays.erase(plays.begin(), plays.begin() + std::ptrdiff_t(plays.size() - MAX_PLAY_RECORDS));
    plays.push_back(PlayRecord{clip->path, p, startTime});
    return id;
}

// Voices are appended with rising ids and removed in place, so the list stays sorted by id.
NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId v) {
    auto it = std::lower_bound(_voices.begin(), _voices.end(), v,
                               [](const Voice& x, VoiceId id) { return x.id < id; });
    return it != _voices.end() && it->id == v ? &*it : nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId v) const {
    return const_cast<NullAudioBackend*>(this)->Find(v);
}

void NullAudioBackend::Update(VoiceId v, const VoiceParams& p) {
    if (Voice* x = Find(v)) x->params = p;
}

void NullAudioBackend::Stop(VoiceId v) {
    if (Voice* x = Find(v)) _voices.erase(_voices.begin() + (x - _voices.data()));
}

void NullAudioBackend::SetPaused(VoiceId v, bool paused) {
    if (Voice* x = Find(v)) x->paused = paused;
}

float NullAudioBackend::Time(VoiceId v) const {
    const Voice* x = Find(v);
    return x ? x->time : 0.f;
}

// At pitch 2, a dt of 0.5 takes 2.5 to 3.5: a 3 s loop wraps to 0.5, a one-shot ends unless tail
// exceeds 0.5.
bool AdvanceVoiceClock(float& time, float dt, float pitch, bool loop, float length, float tail) {
    time += dt * std::max(0.f, pitch);
    if (loop && length > 0) time = std::fmod(time, length);
    return loop || time < length + tail;
}

void NullAudioBackend::Tick(float dt) {
    std::erase_if(_voices, [dt](Voice& x) {
        return !AdvanceVoiceClock(x.time, x.paused ? 0.f : dt, x.params.pitch, x.params.loop,
                                  x.clip->length());
    });
}

} // namespace engine
