#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/assets/Registry.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
AudioSystem*& CurrentSlot() {
    static AudioSystem* current = nullptr;
    return current;
}
std::vector<AudioSource*>& Sources() {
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
    auto& v = Sources();
    if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

void AudioSystem::Unregister(AudioSource* s) {
    std::erase(Sources(), s);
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
    std::vector<AudioSource*> sources = Sources();
    for (AudioSource* s : sources)
        s->Refresh(*_backend);
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<AudioListener>();
}

} // namespace engine
