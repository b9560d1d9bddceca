#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/assets/Registry.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
AudioSystem*& CurrentSlot() {
    static AudioSystem* current = nullptr;
    return current;
}
// The sources with voices: only they have anything to refresh. A crowd keeps hundreds of
// idle sources (an effect element stays a while after its sound) that a frame need not visit.
std::vector<AudioSource*>& Sounding() {
    static std::vector<AudioSource*> sources;
    return sources;
}
} // namespace

AudioSystem::AudioSystem(bool headless) : AudioSystem(headless ? nullptr : CreateOpenAlBackend()) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    _previous = CurrentSlot();
    CurrentSlot() = this;
}

AudioSystem::~AudioSystem() {
    if (CurrentSlot() == this) CurrentSlot() = _previous;
}

AudioSystem* AudioSystem::Current() {
    return CurrentSlot();
}

void AudioSystem::Register(AudioSource* s) {
    if (s->_soundingSlot >= 0) return;
    auto& v = Sounding();
    s->_soundingSlot = int(v.size());
    v.push_back(s);
}

void AudioSystem::Unregister(AudioSource* s) {
    if (s->_soundingSlot < 0) return;
    auto& v = Sounding();
    const size_t i = size_t(s->_soundingSlot);
    v[i] = v.back();
    v[i]->_soundingSlot = int(i);
    v.pop_back();
    s->_soundingSlot = -1;
}

void AudioSystem::PostLate() {
    Update(Time::unscaledDeltaTime());
}

void AudioSystem::Update(float dt) {
    if (AudioListener* l = AudioListener::Active()) {
        Transform* t = l->transform();
        _backend->SetListener(t->position(), t->forward(), t->up());
    }
    _backend->Tick(dt);
    // A source whose last voice ended leaves the list (the last one takes its place).
    auto& v = Sounding();
    for (size_t i = 0; i < v.size();) {
        if (i + PREFETCH_AHEAD < v.size()) Prefetch(v[i + PREFETCH_AHEAD]);
        AudioSource* s = v[i];
        if (s->Refresh(*_backend))
            ++i;
        else
            Unregister(s);
    }
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
}

} // namespace engine
