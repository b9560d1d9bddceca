#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void AudioSource::Describe(FieldVisitor& v) {
    v.Field("clip", _clipPath);
    v.Field("volume", volume);
    v.Field("pitch", pitch);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("mute", mute);
    v.Field("spatialBlend", spatialBlend);
    v.Field("minDistance", minDistance);
    v.Field("maxDistance", maxDistance);
}

AudioSource::~AudioSource() {
    AudioSystem::Unregister(this);
}

void AudioSource::Awake() {
    if (!_clip && !_clipPath.empty()) _clip = AudioClip::Load(_clipPath.path);
}

void AudioSource::OnEnable() {
    if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    AudioSystem::Unregister(this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    // A new clip stops the old one (one-shots play on).
    if (c != _clip && _main) {
        if (AudioBackend* b = Backend()) b->Stop(_main);
        _main = 0;
    }
    _clip = std::move(c);
    _clipPath = AssetPath{_clip ? _clip->path : std::string()};
}

void AudioSource::SetClip(std::string_view path) {
    SetClip(AudioClip::Load(path));
}

AudioBackend* AudioSource::Backend() const {
    AudioSystem* s = AudioSystem::Current();
    return s ? &s->backend() : nullptr;
}

VoiceParams AudioSource::ParamsFor(float scale, bool looping) const {
    VoiceParams p;
    p.volume = volume * scale;
    p.pitch = pitch;
    p.loop = looping;
    p.spatialBlend = std::clamp(spatialBlend, 0.f, 1.f);
    p.maxDistance = maxDistance;
    p.position = gameObject() ? transform()->position() : Vec3(0);
    float fade = 1;
    if (p.spatialBlend > 0) {
        Vec3 ear = AudioListener::Active() ? AudioListener::Active()->transform()->position() : Vec3(0);
        float d = glm::length(p.position - ear);
        float span = maxDistance - minDistance;
        fade = d <= minDistance ? 1.f : span <= 0 ? 0.f : std::clamp(1 - (d - minDistance) / span, 0.f, 1.f);
    }
    p.gain = mute ? 0.f : std::max(0.f, p.volume) * (1 + (fade - 1) * p.spatialBlend) * AudioListener::volume;
    return p;
}

void AudioSource::Play() {
    AudioSystem::Register(this);
    AudioBackend* b = Backend();
    if (!b) return;
    if (_main) b->Stop(_main);
    _main = 0;
    _paused = false;
    if (!_clip) {
        // A clip that failed to load was reported then; one never set is a data slip.
        if (_clipPath.empty()) Debug::LogWarning("[Audio] " + gameObject()->Path() + ": Play without a clip");
        return;
    }
    _main = b->Play(_clip, ParamsFor(1, loop), _startTime);
    _startTime = 0;
}

void AudioSource::Stop() {
    AudioBackend* b = Backend();
    if (b) {
        if (_main) b->Stop(_main);
        for (auto& o : _oneShots)
            b->Stop(o.id);
    }
    _main = 0;
    _oneShots.clear();
    _paused = false;
}

void AudioSource::Pause() {
    AudioBackend* b = Backend();
    if (!b || _paused) return;
    _paused = true;
    if (_main) b->SetPaused(_main, true);
    for (auto& o : _oneShots)
        b->SetPaused(o.id, true);
}

void AudioSource::UnPause() {
    AudioBackend* b = Backend();
    if (!b || !_paused) return;
    _paused = false;
    if (_main) b->SetPaused(_main, false);
    for (auto& o : _oneShots)
        b->SetPaused(o.id, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float scale) {
    AudioSystem::Register(this);
    AudioBackend* b = Backend();
    if (!b || !c) return;
    if (VoiceId id = b->Play(c, ParamsFor(scale, false), 0)) _oneShots.push_back({id, scale});
}

bool AudioSource::isPlaying() const {
    AudioBackend* b = Backend();
    if (!b || _paused) return false;
    if (_main && b->Exists(_main)) return true;
    return std::any_of(_oneShots.begin(), _oneShots.end(), [b](const OneShot& o) { return b->Exists(o.id); });
}

float AudioSource::time() const {
    AudioBackend* b = Backend();
    return b && _main && b->Exists(_main) ? b->Time(_main) : _startTime;
}

void AudioSource::SetTime(float seconds) {
    _startTime = std::max(0.f, seconds);
    if (_main && Backend() && Backend()->Exists(_main)) Play(); // restart there, as a seek
}

bool AudioSource::Refresh(AudioBackend& b) {
    if (_main && !b.Exists(_main)) _main = 0;
    std::erase_if(_oneShots, [&b](const OneShot& o) { return !b.Exists(o.id); });
    if (_main) b.Update(_main, ParamsFor(1, loop));
    for (auto& o : _oneShots)
        b.Update(o.id, ParamsFor(o.scale, false));
    return _main || !_oneShots.empty();
}

float AudioListener::volume = 1;

namespace {
std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> list;
    return list;
}
} // namespace

void AudioListener::OnEnable() {
    std::erase(Listeners(), this);
    Listeners().push_back(this);
}
void AudioListener::OnDisable() {
    std::erase(Listeners(), this);
}
AudioListener::~AudioListener() {
    std::erase(Listeners(), this);
}

AudioListener* AudioListener::Active() {
    return Listeners().empty() ? nullptr : Listeners().back();
}

} // namespace engine
