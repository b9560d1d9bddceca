#pragma once
// The audio subsystem: owns the backend (OpenAL Soft, or the null one when headless or when
// no device opens) and, after each frame's updates, moves every playing source to where
// its object is and fades it with its distance from the listener.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;

class AudioSystem final : public Subsystem {
public:
    // Headless never opens a device.
    explicit AudioSystem(bool headless);
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    static AudioSystem* Current();

    AudioBackend& backend() { return *_backend; }
    // The null backend when that is what runs (tests read what played), else null.
    NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(_backend.get()); }

    void PostLate() override;
    // One audio frame with real time `dt`.
    void Update(float dt);

    // Sources list themselves when they start a voice and leave when destroyed; the frame
    // drops those whose voices all ended.
    static void Register(AudioSource* s);
    static void Unregister(AudioSource* s);

private:
    std::unique_ptr<AudioBackend> _backend;
    AudioSystem* _previous = nullptr;
};

// Register AudioSource and AudioListener by name (templates and the driver).
void RegisterAudioComponents();

} // namespace engine
