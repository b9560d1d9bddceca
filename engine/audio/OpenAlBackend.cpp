// OpenAL Soft (or the browser's OpenAL over Web Audio): one buffer per clip and at most
// MAX_HEARD_VOICES sources, given to the loudest voices, and to at most MAX_HEARD_PER_CLIP
// voices of one clip (a crowd's many copies of one blow blend into its nearest few). The
// others stay on their clocks, unheard: a looping voice takes a source (at its place in the
// clip) once it is among the loudest again, a one-shot only while it is starting.
// Distance fading is computed by the audio system (linear, as the game's sounds were tuned);
// OpenAL only pans, from each voice's direction in the listener's frame, so the device's
// listener never moves and nothing has to follow it. Calls into OpenAL are few: the
// browser's re-pans a source on each call for it, and every source on each listener call; a
// source keeps its clip and settings between voices, so a voice sends only what differs.
#include <al.h>
#include <alc.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Changes smaller than these are not sent: a 2 % gain step (0.2 dB) or a turn of about a
// degree cannot be heard, and a crowd moves every voice a little every frame.
constexpr float GAIN_STEP = 0.02f;
constexpr float DIRECTION_STEP = 0.02f;
// A voice unheard for lack of sources takes one from a heard voice only when this much louder,
// so two voices of about the same loudness do not trade a source every frame.
constexpr float TAKE_OVER = 1.5f;
// The device's clock may run a little behind the game's: a voice is kept this long past
// the end of its clip.
constexpr float TAIL_SECONDS = 0.1f;
// A one-shot unheard for longer than this has missed its onset and stays unheard.
constexpr float ONSET_SECONDS = 0.05f;

bool GainMoved(float sent, float wanted) {
    return (sent == 0) != (wanted == 0) || std::abs(wanted - sent) > GAIN_STEP * std::max(sent, wanted);
}

class OpenAlBackend final : public AudioBackend {
public:
    bool Open() {
        _device = alcOpenDevice(nullptr);
        if (!_device) return false;
        _context = alcCreateContext(_device, nullptr);
        if (!_context || !alcMakeContextCurrent(_context)) return false;
        alDistanceModel(AL_NONE);
        return true;
    }
    ~OpenAlBackend() override {
        for (Slot& slot : _slots)
            alDeleteSources(1, &slot.source);
        for (auto& [clip, b] : _buffers)
            alDeleteBuffers(1, &b.buffer);
        if (_context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(_context);
        }
        if (_device) alcCloseDevice(_device);
    }
    const char* Name() const override { return "openal"; }

    // The voice is heard from the end of the frame (Tick), once the frame's sounds are known.
    VoiceId Play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& p, float startTime) override {
        if (!clip || clip->samples.empty()) return 0;
        Buffer* buffer = BufferFor(clip);
        if (!buffer->buffer) return 0;
        VoiceId id = NextVoiceId();
        Voice& v = _voices[id];
        v.clip = clip;
        v.buffer = buffer;
        v.params = p;
        v.time = std::clamp(startTime, 0.f, clip->length());
        v.onset = v.time;
        return id;
    }
    void Update(VoiceId id, const VoiceParams& p) override {
        auto it = _voices.find(id);
        if (it == _voices.end()) return;
        it->second.params = p;
        if (it->second.slot >= 0) Send(it->second);
    }
    void Stop(VoiceId id) override {
        auto it = _voices.find(id);
        if (it == _voices.end()) return;
        Release(it->second);
        _voices.erase(it);
    }
    void SetPaused(VoiceId id, bool paused) override {
        auto it = _voices.find(id);
        if (it == _voices.end() || it->second.paused == paused) return;
        Voice& v = it->second;
        v.paused = paused;
        if (v.slot < 0) return;
        if (paused) {
            alSourcePause(SourceOf(v));
            return;
        }
        // A one-shot in its tail has often ended on the device already: playing that source
        // again would start the sound over.
        ALint state = AL_STOPPED;
        alGetSourcei(SourceOf(v), AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) alSourcePlay(SourceOf(v));
    }
    bool Exists(VoiceId id) const override { return _voices.count(id) > 0; }
    bool Heard(VoiceId id) const override {
        auto it = _voices.find(id);
        return it != _voices.end() && it->second.slot >= 0;
    }
    float Time(VoiceId id) const override {
        auto it = _voices.find(id);
        return it == _voices.end() ? 0.f : it->second.time;
    }
    void SetListener(Vec3 pos, Vec3 fwd, Vec3 up) override {
        _ear = pos;
        _forward = glm::length(fwd) > 0 ? glm::normalize(fwd) : Vec3(0, 0, -1);
        Vec3 right = glm::cross(_forward, up);
        _right = glm::length(right) > 0 ? glm::normalize(right) : Vec3(1, 0, 0);
        _up = glm::cross(_right, _forward);
    }
    void Tick(float dt) override {
        for (auto it = _voices.begin(); it != _voices.end();) {
            Voice& v = it->second;
            // A voice started in this frame starts now: none of the frame's time is its own.
            float own = v.paused || !v.ticked ? 0.f : dt;
            v.ticked = true;
            if (AdvanceVoiceClock(v.time, own, v.params.pitch, v.params.loop, v.clip->length(),
                                  TAIL_SECONDS)) {
                ++it;
            } else {
                Release(v);
                it = _voices.erase(it);
            }
        }
        GiveSourcesToTheLoudest();
    }

private:
    // An OpenAL source and what it was last told (OpenAL's defaults when new).
    struct Slot {
        ALuint source = 0;
        ALuint buffer = 0;
        float gain = 1, pitch = 1;
        bool loop = false;
        Vec3 direction{0};
    };
    struct Buffer {
        ALuint buffer = 0;
        std::shared_ptr<AudioClip> clip; // kept alive while the buffer exists
        size_t heard = 0;                // voices of this clip with a source
    };
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        Buffer* buffer = nullptr;
        VoiceParams params;
        float time = 0;  // seconds into the clip, by the game's clock
        float onset = 0; // where it started
        bool paused = false;
        bool ticked = false; // false in the frame it started
        int slot = -1;       // -1: unheard
        bool Wants() const {
            return !paused && params.gain > 0 && (params.loop || time - onset < ONSET_SECONDS);
        }
    };

    // Where the voice is heard from: a unit vector in the listener's frame (x right, y up,
    // -z ahead), or none for sounds that play the same everywhere.
    Vec3 Direction(const VoiceParams& p) const {
        if (p.spatialBlend <= 0.5f) return Vec3(0);
        Vec3 d = p.position - _ear;
        Vec3 local(glm::dot(d, _right), glm::dot(d, _up), -glm::dot(d, _forward));
        float n = glm::length(local);
        return n > 1e-4f ? local / n : Vec3(0);
    }
    ALuint SourceOf(const Voice& v) const { return _slots[size_t(v.slot)].source; }
    void Send(const Voice& v) {
        Slot& a = _slots[size_t(v.slot)];
        const ALuint s = a.source;
        const VoiceParams& p = v.params;
        float pitch = std::max(0.01f, p.pitch);
        Vec3 dir = Direction(p);
        if (GainMoved(a.gain, p.gain)) {
            alSourcef(s, AL_GAIN, p.gain);
            a.gain = p.gain;
        }
        if (a.pitch != pitch) alSourcef(s, AL_PITCH, pitch);
        if (a.loop != p.loop) alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        if (glm::length(dir - a.direction) > DIRECTION_STEP) {
            alSource3f(s, AL_POSITION, dir.x, dir.y, dir.z);
            a.direction = dir;
        }
        a.pitch = pitch;
        a.loop = p.loop;
    }
    // A voice (not paused) takes a source and starts where its clock is.
    void Start(Voice& v) {
        if (_freeSlots.empty() && !NewSlot()) return;
        v.slot = _freeSlots.back();
        _freeSlots.pop_back();
        ++_heard;
        ++v.buffer->heard;
        Slot& slot = _slots[size_t(v.slot)];
        if (slot.buffer != v.buffer->buffer) alSourcei(slot.source, AL_BUFFER, ALint(v.buffer->buffer));
        slot.buffer = v.buffer->buffer;
        Send(v);
        if (v.time > 0) alSourcef(slot.source, AL_SEC_OFFSET, v.time);
        alSourcePlay(slot.source);
    }
    // Rewound (not only stopped), a source starts its next voice where it is told to; it
    // keeps its clip, since the next voice often plays the same one.
    void Release(Voice& v) {
        if (v.slot < 0) return;
        alSourceRewind(SourceOf(v));
        _freeSlots.push_back(v.slot);
        v.slot = -1;
        --_heard;
        --v.buffer->heard;
    }
    // Silent voices give their sources back. Voices that want one take a free source, or,
    // when none is left (for all, or for their clip), the quietest heard voice's (of all, or
    // of their clip) if they are louder by TAKE_OVER.
    void GiveSourcesToTheLoudest() {
        _waiting.clear();
        for (auto& [id, v] : _voices) {
            if (v.slot >= 0 && v.params.gain <= 0) Release(v);
            if (v.slot < 0 && v.Wants()) _waiting.push_back(&v);
        }
        std::sort(_waiting.begin(), _waiting.end(),
                  [](const Voice* a, const Voice* b) { return a->params.gain > b->params.gain; });
        for (Voice* w : _waiting) {
            bool clipFull = w->buffer->heard >= MAX_HEARD_PER_CLIP;
            if (clipFull || _heard >= MAX_HEARD_VOICES) {
                Voice* q = Quietest(clipFull ? w->buffer : nullptr);
                if (!q || w->params.gain <= q->params.gain * TAKE_OVER) {
                    if (clipFull) continue;
                    break; // the rest are quieter still
                }
                Release(*q);
            }
            Start(*w);
        }
    }
    // The quietest heard voice (of that clip's buffer, when given).
    Voice* Quietest(const Buffer* of) {
        Voice* q = nullptr;
        for (auto& [id, v] : _voices)
            if (v.slot >= 0 && (!of || v.buffer == of) && (!q || v.params.gain < q->params.gain)) q = &v;
        return q;
    }
    // The clip's buffer (0 in it when OpenAL refused the clip, which is then reported once).
    Buffer* BufferFor(const std::shared_ptr<AudioClip>& clip) {
        if (auto it = _buffers.find(clip.get()); it != _buffers.end()) return &it->second;
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                     ALsizei(clip->samples.size() * sizeof(int16_t)), clip->frequency);
        if (alGetError() != AL_NO_ERROR) {
            Debug::LogError("[Audio] OpenAL refused the clip " + clip->path);
            alDeleteBuffers(1, &b);
            b = 0;
        }
        Buffer& entry = _buffers[clip.get()];
        entry = Buffer{b, clip};
        return &entry;
    }
    bool NewSlot() {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) {
            if (!_warned) Debug::LogWarning("[Audio] OpenAL gave no more sources: some sounds go unheard");
            _warned = true;
            return false;
        }
        _freeSlots.push_back(int(_slots.size()));
        _slots.push_back(Slot{s});
        return true;
    }

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    std::map<VoiceId, Voice> _voices;
    std::map<const AudioClip*, Buffer> _buffers;
    std::vector<Slot> _slots;
    std::vector<int> _freeSlots;
    std::vector<Voice*> _waiting;
    size_t _heard = 0;
    bool _warned = false;
    Vec3 _ear{0}, _forward{0, 0, -1}, _right{1, 0, 0}, _up{0, 1, 0};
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
