// OpenAL Soft: one buffer per clip, a pool of sources for the voices. Distance fading is
// computed by the audio system (linear, as the game's sounds were tuned); OpenAL only pans.
#include <al.h>
#include <alc.h>

#include <map>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

class OpenAlBackend final : public AudioBackend {
public:
    static constexpr size_t MAX_SOURCES = 64;

    bool Open() {
        _device = alcOpenDevice(nullptr);
        if (!_device) return false;
        _context = alcCreateContext(_device, nullptr);
        if (!_context || !alcMakeContextCurrent(_context)) return false;
        alDistanceModel(AL_NONE);
        return true;
    }
    ~OpenAlBackend() override {
        for (auto& [id, v] : _voices)
            alDeleteSources(1, &v.source);
        for (ALuint s : _free)
            alDeleteSources(1, &s);
        for (auto& [clip, b] : _buffers)
            alDeleteBuffers(1, &b.buffer);
        if (_context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(_context);
        }
        if (_device) alcCloseDevice(_device);
    }
    const char* Name() const override { return "openal"; }

    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p, float startTime) override {
        if (!clip || clip->samples.empty()) return 0;
        ALuint buffer = BufferOf(clip);
        ALuint source = TakeSource();
        if (!buffer || !source) return 0;
        alSourcei(source, AL_BUFFER, ALint(buffer));
        Voice voice{source, clip, Applied{}};
        Apply(voice, p);
        alSourcef(source, AL_SEC_OFFSET, startTime);
        alSourcePlay(source);
        VoiceId id = NextVoiceId();
        _voices[id] = std::move(voice);
        return id;
    }
    void Update(VoiceId v, const VoiceParams& p) override {
        if (auto it = _voices.find(v); it != _voices.end()) Apply(it->second, p);
    }
    void Stop(VoiceId v) override {
        auto it = _voices.find(v);
        if (it == _voices.end()) return;
        Release(it->second.source);
        _voices.erase(it);
    }
    void SetPaused(VoiceId v, bool paused) override {
        if (auto it = _voices.find(v); it != _voices.end()) {
            if (paused)
                alSourcePause(it->second.source);
            else
                alSourcePlay(it->second.source);
        }
    }
    bool Exists(VoiceId v) const override { return _voices.count(v) > 0; }
    float Time(VoiceId v) const override {
        auto it = _voices.find(v);
        if (it == _voices.end()) return 0;
        ALfloat t = 0;
        alGetSourcef(it->second.source, AL_SEC_OFFSET, &t);
        return t;
    }
    // Only what changed reaches OpenAL: some implementations (the browser's) redo the panning
    // of every source on each listener call, and of a source on each call for it.
    void SetListener(Vec3 pos, Vec3 fwd, Vec3 up) override {
        if (!_listenerSet || pos != _listenerPos) alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
        if (!_listenerSet || fwd != _listenerFwd || up != _listenerUp) {
            ALfloat ori[6] = {fwd.x, fwd.y, fwd.z, up.x, up.y, up.z};
            alListenerfv(AL_ORIENTATION, ori);
        }
        _listenerSet = true;
        _listenerPos = pos;
        _listenerFwd = fwd;
        _listenerUp = up;
    }
    void Tick(float) override {
        for (auto it = _voices.begin(); it != _voices.end();) {
            ALint state = AL_STOPPED;
            alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                Release(it->second.source);
                it = _voices.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    // The parameters a source was last given (none before the first Apply).
    struct Applied {
        bool set = false;
        float gain = 0, pitch = 0;
        bool loop = false, relative = false;
        Vec3 position{0};
    };
    struct Voice {
        ALuint source;
        std::shared_ptr<AudioClip> clip;
        Applied applied;
    };
    struct Buffer {
        ALuint buffer;
        std::shared_ptr<AudioClip> clip; // kept alive while the buffer exists
    };

    static void Apply(Voice& v, const VoiceParams& p) {
        ALuint s = v.source;
        Applied& a = v.applied;
        float pitch = std::max(0.01f, p.pitch);
        bool spatial = p.spatialBlend > 0.5f;
        Vec3 pos = spatial ? p.position : Vec3(0);
        if (!a.set || a.gain != p.gain) alSourcef(s, AL_GAIN, p.gain);
        if (!a.set || a.pitch != pitch) alSourcef(s, AL_PITCH, pitch);
        if (!a.set || a.loop != p.loop) alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        if (!a.set || a.relative != !spatial) alSourcei(s, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
        if (!a.set || a.position != pos) alSource3f(s, AL_POSITION, pos.x, pos.y, pos.z);
        a = Applied{true, p.gain, pitch, p.loop, !spatial, pos};
    }
    ALuint BufferOf(const std::shared_ptr<AudioClip>& clip) {
        if (auto it = _buffers.find(clip.get()); it != _buffers.end()) return it->second.buffer;
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                     ALsizei(clip->samples.size() * sizeof(int16_t)), clip->frequency);
        if (alGetError() != AL_NO_ERROR) {
            Debug::LogError("[Audio] OpenAL refused the clip " + clip->path);
            alDeleteBuffers(1, &b);
            b = 0;
        }
        _buffers[clip.get()] = Buffer{b, clip};
        return b;
    }
    ALuint TakeSource() {
        if (!_free.empty()) {
            ALuint s = _free.back();
            _free.pop_back();
            return s;
        }
        if (_voices.size() >= MAX_SOURCES) {
            if (!_warned) Debug::LogWarning("[Audio] too many sounds at once: some are dropped");
            _warned = true;
            return 0;
        }
        ALuint s = 0;
        alGenSources(1, &s);
        return alGetError() == AL_NO_ERROR ? s : 0;
    }
    void Release(ALuint s) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        _free.push_back(s);
    }

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::map<VoiceId, Voice> _voices;
    std::map<const AudioClip*, Buffer> _buffers;
    std::vector<ALuint> _free;
    bool _warned = false;
    bool _listenerSet = false;
    Vec3 _listenerPos{0}, _listenerFwd{0}, _listenerUp{0};
};

} // namespace

std::unique_ptr<AudioBackend> CreateOpenAlBackend() {
    auto b = std::make_unique<OpenAlBackend>();
    if (!b->Open()) {
        Debug::LogWarning("[Audio] no audio device: sound is off");
        return nullptr;
    }
    return b;
}

} // namespace engine
