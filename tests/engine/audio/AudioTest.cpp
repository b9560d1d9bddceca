#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}
void Tag(std::vector<uint8_t>& b, const char* t) {
    b.insert(b.end(), t, t + 4);
}

struct WavSpec {
    uint16_t format = 1, channels = 1, bits = 16;
    uint32_t rate = 8000;
    std::vector<uint8_t> data;
    bool extensible = false;
    bool oddChunkFirst = false; // an odd-sized chunk (padded) before the format chunk
    uint32_t dataSizeField = 0; // 0 = the real size
};

std::vector<uint8_t> MakeWav(const WavSpec& s) {
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    Put32(b, 0);
    Tag(b, "WAVE");
    if (s.oddChunkFirst) {
        Tag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    Tag(b, "fmt ");
    Put32(b, s.extensible ? 40 : 16);
    Put16(b, s.extensible ? 0xFFFE : s.format);
    Put16(b, s.channels);
    Put32(b, s.rate);
    Put32(b, s.rate * s.channels * s.bits / 8);
    Put16(b, uint16_t(s.channels * s.bits / 8));
    Put16(b, s.bits);
    if (s.extensible) {
        Put16(b, 22);
        Put16(b, s.bits);
        Put32(b, 0);
        Put16(b, s.format); // the sub-format GUID starts with the format tag
        b.insert(b.end(), 14, 0);
    }
    Tag(b, "data");
    Put32(b, s.dataSizeField ? s.dataSizeField : uint32_t(s.data.size()));
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

WavSpec W(std::vector<uint8_t> data, uint16_t channels = 1, uint16_t bits = 16, uint16_t format = 1,
          bool extensible = false, bool oddChunkFirst = false, uint32_t dataSizeField = 0) {
    WavSpec s;
    s.data = std::move(data);
    s.channels = channels;
    s.bits = bits;
    s.format = format;
    s.extensible = extensible;
    s.oddChunkFirst = oddChunkFirst;
    s.dataSizeField = dataSizeField;
    return s;
}

std::vector<uint8_t> Samples16(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> b;
    for (int16_t x : v)
        Put16(b, uint16_t(x));
    return b;
}

TEST(WavTest, DecodesPcmLayoutsAndRejectsTheRestWithAReason) {
    struct Case {
        const char* what;
        WavSpec spec;
        bool ok;
        std::vector<int16_t> samples;
        int channels;
        const char* error;
    } cases[] = {
        {"mono 16", W(Samples16({1, -2, 300})), true, {1, -2, 300}, 1, ""},
        {"stereo 16", W(Samples16({5, 6, -7, 8}), 2), true, {5, 6, -7, 8}, 2, ""},
        {"8 bit", W({128, 255, 0}, 1, 8), true, {0, 127 << 8, -128 << 8}, 1, ""},
        {"extensible", W(Samples16({9}), 1, 16, 1, true), true, {9}, 1, ""},
        {"padded chunk before", W(Samples16({4, 4}), 1, 16, 1, false, true), true, {4, 4}, 1, ""},
        {"size never fixed up",
         W(Samples16({1, 2}), 1, 16, 1, false, false, 0xFFFFFFFF),
         true,
         {1, 2},
         1,
         ""},
        {"half a frame at the end", W(Samples16({1, 2, 3}), 2), true, {1, 2}, 2, ""},
        {"float samples", W({0, 0, 0, 0}, 1, 32, 3), false, {}, 0, "sample format 3"},
        {"24 bit", W({0, 0, 0}, 1, 24), false, {}, 0, "24 bits"},
        {"six channels", W(Samples16({0, 0, 0, 0, 0, 0}), 6), false, {}, 0, "channel count 6"},
    };
    for (auto& c : cases) {
        auto bytes = MakeWav(c.spec);
        AudioClip clip;
        std::string error;
        EXPECT_EQ(DecodeWav(bytes.data(), bytes.size(), clip, error), c.ok) << c.what << ": " << error;
        if (c.ok) {
            EXPECT_EQ(clip.samples, c.samples) << c.what;
            EXPECT_EQ(clip.channels, c.channels) << c.what;
            EXPECT_EQ(clip.frequency, 8000) << c.what;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }
    AudioClip clip;
    std::string error;
    const uint8_t junk[] = "OggS this is not a wave";
    EXPECT_FALSE(DecodeWav(junk, sizeof junk, clip, error));
    EXPECT_EQ(error, "not a RIFF/WAVE file");
    auto noData = MakeWav(W({}));
    noData.resize(noData.size() - 8); // drop the data chunk header
    EXPECT_FALSE(DecodeWav(noData.data(), noData.size(), clip, error));
    EXPECT_EQ(error, "no data chunk");
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Debug::ClearCapture();
        Debug::SetPrinting(false);
        AudioClip::ClearCache();
        root = fs::temp_directory_path() / ("dino_audio_" + std::to_string(::getpid()));
        fs::create_directories(root / "Sounds/Effects");
        // One second of 8 kHz mono: 8000 frames.
        WavSpec s;
        s.data.resize(16000);
        Write("Sounds/Effects/Punch1.wav", MakeWav(s));
        s.data.resize(4000); // a quarter second
        Write("Sounds/Effects/Click.wav", MakeWav(s));
        Write("Sounds/Effects/Click.ogg", {'O', 'g', 'g', 'S'}); // the .wav is found first
        Write("Sounds/Effects/Broken.ogg", {'O', 'g', 'g', 'S', 0, 1, 2});
        Resources::SetRoots({root});
        world.AddSubsystem(&audio);
    }
    void TearDown() override {
        Debug::SetPrinting(true);
        fs::remove_all(root);
        AudioClip::ClearCache();
    }
    void Write(const char* rel, const std::vector<uint8_t>& bytes) {
        std::ofstream(root / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    AudioSource* MakeSource(const char* name, Vec3 pos = {0, 0, 0}) {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetPosition(pos);
        auto* s = go->AddComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    NullAudioBackend& null() { return *audio.nullBackend(); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i)
            world.Frame(dt);
    }

    fs::path root;
    AudioSystem audio{true}; // outlives the world that calls it
    World world;
};

TEST_F(AudioTest, HeadlessRecordsWhatWouldPlay) {
    ASSERT_NE(audio.nullBackend(), nullptr);
    EXPECT_STREQ(audio.backend().Name(), "null");
    AudioSource* s = MakeSource("Music", {3, 0, 4});
    s->SetClip("Sounds/Effects/Punch1");
    s->volume = 0.5f;
    s->pitch = 1.25f;
    s->loop = true;
    s->Play();
    ASSERT_EQ(null().plays.size(), 1u);
    const auto& p = null().plays[0];
    EXPECT_EQ(p.clip, "Sounds/Effects/Punch1");
    EXPECT_FLOAT_EQ(p.params.volume, 0.5f);
    EXPECT_FLOAT_EQ(p.params.gain, 0.5f);
    EXPECT_FLOAT_EQ(p.params.pitch, 1.25f);
    EXPECT_TRUE(p.params.loop);
    EXPECT_EQ(p.params.position, Vec3(3, 0, 4));
    EXPECT_EQ(s->clip()->name, "Punch1");
    EXPECT_EQ(s->clip(), AudioClip::Load("Sounds/Effects/Punch1")); // cached
}

TEST_F(AudioTest, PlaybackClockPauseLoopAndStop) {
    AudioSource* s = MakeSource("Effect");
    s->SetClip("Sounds/Effects/Punch1"); // one second
    s->pitch = 2;
    s->Play();
    Frames(2); // 0.2 s at double speed
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 1e-4);
    s->Pause();
    Frames(3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 1e-4);
    s->UnPause();
    Frames(3);
    EXPECT_FALSE(s->isPlaying()); // 1.0 s reached: done
    s->loop = true;
    s->Play();
    Frames(7); // 1.4 s of clip: wrapped
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 1e-3);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(null().voices().empty());
    // Game time does not stop sound: a paused game keeps its music going.
    Time::SetTimeScale(0);
    s->Play();
    Frames(1);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
}

TEST_F(AudioTest, OneShotsPlayOverTheMainClip) {
    AudioSource* s = MakeSource("Player");
    s->SetClip("Sounds/Effects/Punch1");
    s->volume = 0.8f;
    s->loop = true;
    s->Play();
    auto click = AudioClip::Load("Sounds/Effects/Click");
    s->PlayOneShot(click, 0.5f);
    s->PlayOneShot(click, 1);
    ASSERT_EQ(null().voices().size(), 3u);
    EXPECT_FLOAT_EQ(null().plays[1].params.volume, 0.4f);
    EXPECT_FALSE(null().plays[1].params.loop);
    Frames(3); // the clicks (0.25 s) end, the loop goes on
    EXPECT_EQ(null().voices().size(), 1u);
    EXPECT_TRUE(s->isPlaying());
    s->PlayOneShot(click);
    s->SetClip(nullptr); // a new clip stops the old one, not the one-shots
    EXPECT_EQ(null().voices().size(), 1u);
    EXPECT_TRUE(s->isPlaying()); // a one-shot alone counts as playing
    s->Play();                   // no clip: nothing more starts
    EXPECT_EQ(null().plays.size(), 4u);
}

namespace {
// The device backend on OpenAL Soft's silent driver (null where that driver is missing).
std::unique_ptr<AudioBackend> SilentDevice() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Debug::SetPrinting(false);
    auto b = CreateOpenAlBackend();
    Debug::SetPrinting(true);
    return b;
}
std::shared_ptr<AudioClip> Silence(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->frequency = 8000;
    clip->samples.assign(size_t(seconds * 8000), 0);
    return clip;
}
VoiceParams Loud(float gain, bool loop = true) {
    VoiceParams p;
    p.gain = gain;
    p.loop = loop;
    return p;
}
} // namespace

TEST(OpenAlTest, DeviceBackendStartsPausesAndStopsVoices) {
    auto b = SilentDevice();
    if (!b) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    VoiceParams p = Loud(1);
    VoiceId v = b->Play(Silence(1), p, 0.5f);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(b->Exists(v));
    EXPECT_GE(b->Time(v), 0.5f - 1e-3f);
    b->SetPaused(v, true);
    b->Tick(0.1f);
    EXPECT_TRUE(b->Exists(v)); // paused voices stay
    b->Stop(v);
    EXPECT_FALSE(b->Exists(v));
    EXPECT_EQ(b->Play(nullptr, p, 0), 0u);
}

// Whether any source of the current OpenAL context is playing (OpenAL Soft names its
// sources with small numbers).
bool AnySourcePlaying() {
    for (ALuint id = 1; id < 1024; ++id) {
        if (!alIsSource(id)) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

TEST(OpenAlTest, AOneShotThatEndedOnTheDeviceStaysEndedAcrossAPause) {
    auto b = SilentDevice();
    if (!b) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    VoiceId v = b->Play(Silence(0.02f), Loud(1, false), 0);
    b->Tick(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the device plays it out
    b->Tick(0.03f); // the game's clock is in the voice's tail: the voice is still there
    ASSERT_TRUE(b->Heard(v));
    if (AnySourcePlaying()) GTEST_SKIP() << "the silent device has not played the sound out yet";
    b->SetPaused(v, true);
    b->SetPaused(v, false);
    EXPECT_FALSE(AnySourcePlaying()); // not started over
}

TEST(OpenAlTest, TheLoudestVoicesAreHeardAndTheRestWaitOnTheirClocks) {
    auto b = SilentDevice();
    if (!b) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    const size_t n = MAX_HEARD_VOICES + 8;
    std::vector<VoiceId> v; // v[i] at gain (i + 1) / n, each its own clip: the first 8 are the quietest
    for (size_t i = 0; i < n; ++i)
        v.push_back(b->Play(Silence(1), Loud(float(i + 1) / float(n)), 0));
    b->Tick(0); // the frame they start in
    b->Tick(0.25f);
    auto heard = [&] {
        std::vector<bool> h;
        for (VoiceId id : v)
            h.push_back(b->Heard(id));
        return h;
    };
    for (size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(b->Exists(v[i]));
        EXPECT_EQ(b->Heard(v[i]), i >= 8) << i;
    }
    EXPECT_NEAR(b->Time(v[0]), 0.25f, 1e-4f); // unheard voices keep time too

    // A little louder than the quietest heard voice is not enough to take its source...
    const std::vector<bool> before = heard();
    b->Update(v[7], Loud(float(9) / float(n) * 1.1f));
    b->Tick(0);
    EXPECT_EQ(heard(), before);
    // ...much louder is: the quietest heard voice goes unheard, and comes back when a heard
    // voice falls silent.
    b->Update(v[0], Loud(1));
    b->Tick(0);
    EXPECT_TRUE(b->Heard(v[0]));
    EXPECT_FALSE(b->Heard(v[8]));
    b->Update(v[n - 1], Loud(0));
    b->Tick(0);
    EXPECT_FALSE(b->Heard(v[n - 1]));
    EXPECT_TRUE(b->Exists(v[n - 1]));
    EXPECT_TRUE(b->Heard(v[7])); // the loudest waiting
    EXPECT_FALSE(b->Heard(v[8]));
}

TEST(OpenAlTest, OneClipIsHeardFromItsLoudestFewAndOneShotsOnlyAsTheyStart) {
    auto b = SilentDevice();
    if (!b) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    auto blow = Silence(1);
    std::vector<VoiceId> v;
    for (size_t i = 0; i < MAX_HEARD_PER_CLIP + 2; ++i)
        v.push_back(b->Play(blow, Loud(0.1f * float(i + 1), false), 0));
    b->Tick(0);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(b->Heard(v[i]), i >= 2) << i;
    // Another clip is not held back by this one's copies.
    VoiceId other = b->Play(Silence(1), Loud(0.05f, false), 0);
    b->Tick(0);
    EXPECT_TRUE(b->Heard(other));
    // A one-shot that missed its start stays unheard even when it grows loud; a loop comes in.
    b->Tick(0.1f);
    b->Update(v[0], Loud(1, false));
    VoiceId loop = b->Play(blow, Loud(0.01f), 0);
    b->Tick(0);
    b->Tick(0.1f);
    b->Update(loop, Loud(1));
    b->Tick(0);
    EXPECT_FALSE(b->Heard(v[0]));
    EXPECT_TRUE(b->Heard(loop));
    EXPECT_FALSE(b->Heard(v[2])); // the quietest heard copy gave way
}

TEST(OpenAlTest, VoicesEndByTheGameClockHeardOrNot) {
    // The device plays in real time (a browser's not at all until the page is touched): a
    // clip of one second ends after one second of frames, not of the device's time.
    auto b = SilentDevice();
    if (!b) GTEST_SKIP() << "OpenAL Soft has no null driver here";
    VoiceParams twice = Loud(1, false);
    twice.pitch = 2;
    VoiceId once = b->Play(Silence(1), Loud(1, false), 0);
    VoiceId fast = b->Play(Silence(1), twice, 0);
    VoiceId paused = b->Play(Silence(1), Loud(1, false), 0);
    b->SetPaused(paused, true);
    b->Tick(0.5f); // the frame they start in: none of its time is theirs
    EXPECT_FLOAT_EQ(b->Time(once), 0);
    b->Tick(0.6f);
    EXPECT_TRUE(b->Exists(once));
    EXPECT_FALSE(b->Exists(fast)); // twice as fast: 1.2 s of clip played
    b->Tick(0.6f);
    EXPECT_FALSE(b->Exists(once));
    EXPECT_TRUE(b->Exists(paused));
    EXPECT_FLOAT_EQ(b->Time(paused), 0);
}

TEST_F(AudioTest, SpatialSoundsFadeLinearlyWithDistance) {
    GameObject* cam = world.CreateGameObject("Cam");
    cam->AddComponent<AudioListener>();
    cam->transform()->SetPosition({10, 0, 0});
    AudioSource* s = MakeSource("Roar", {10, 0, 5});
    s->SetClip("Sounds/Effects/Punch1");
    s->loop = true;
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->maxDistance = 10;
    s->Play();
    struct Case {
        Vec3 pos;
        float blend;
        bool mute;
        float gain;
    } cases[] = {
        {{10, 0, 5}, 1, false, 1 - 4.f / 9}, // halfway, linear
        {{10, 0, 0.5f}, 1, false, 1},        // inside the minimum distance
        {{10, 0, 12}, 1, false, 0},          // past the maximum: silent
        {{10, 0, 12}, 0.5f, false, 0.5f},    // half 2D: half heard anywhere
        {{10, 0, 12}, 0, false, 1},          // plain 2D
        {{10, 0, 5}, 1, true, 0},            // muted
    };
    for (auto& c : cases) {
        s->transform()->SetPosition(c.pos);
        s->spatialBlend = c.blend;
        s->mute = c.mute;
        Frames(1);
        ASSERT_EQ(null().voices().size(), 1u);
        EXPECT_NEAR(null().voices()[0].params.gain, c.gain, 1e-4) << c.pos.z << " " << c.blend;
        EXPECT_EQ(null().voices()[0].params.position, c.pos);
    }
    EXPECT_EQ(null().listener, Vec3(10, 0, 0));
}

// The frame refreshes only sources with voices: one whose sound ended drops out, and comes
// back with its next sound; sources destroyed while sounding or idle leave no trace.
TEST_F(AudioTest, SourcesFollowTheirObjectAgainAfterFallingSilent) {
    auto click = AudioClip::Load("Sounds/Effects/Click"); // a quarter second
    AudioSource* a = MakeSource("A", {1, 0, 0});
    AudioSource* b = MakeSource("B", {2, 0, 0});
    AudioSource* c = MakeSource("C", {3, 0, 0});
    for (AudioSource* s : {a, b, c})
        s->PlayOneShot(click);
    Frames(3); // all three ended
    EXPECT_TRUE(null().voices().empty());
    world.DestroyImmediate(a->gameObject()); // idle
    c->PlayOneShot(click);
    b->PlayOneShot(click);
    world.DestroyImmediate(c->gameObject()); // sounding
    b->transform()->SetPosition({5, 0, 5});
    Frames(1);
    ASSERT_EQ(null().voices().size(), 1u);
    EXPECT_EQ(null().voices()[0].params.position, Vec3(5, 0, 5));
}

TEST_F(AudioTest, PlayOnAwakeAndDisablingStop) {
    GameObject* go = world.CreateGameObject("Ambience");
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip("Sounds/Effects/Punch1");
    s->loop = true;
    EXPECT_TRUE(null().plays.empty());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(null().voices().empty());
}

TEST_F(AudioTest, MissingOrBrokenClipsAreReportedAndTheRestPlaysOn) {
    AudioSource* bad = MakeSource("Bad");
    bad->SetClip("Sounds/Effects/Nope");
    bad->Play();
    EXPECT_TRUE(Debug::Contains("[Audio] clip 'Sounds/Effects/Nope' not found"));
    EXPECT_FALSE(bad->isPlaying());
    EXPECT_EQ(AudioClip::Load("Sounds/Effects/Broken"), nullptr);
    EXPECT_TRUE(Debug::Contains("cannot decode " + (root / "Sounds/Effects/Broken.ogg").string()));
    int errors = Debug::ErrorCount();
    EXPECT_EQ(AudioClip::Load("Sounds/Effects/Nope"), nullptr);
    EXPECT_EQ(Debug::ErrorCount(), errors); // reported once
    AudioSource* good = MakeSource("Good");
    good->SetClip("Sounds/Effects/Click");
    good->Play();
    Frames(1);
    EXPECT_TRUE(good->isPlaying());
}

} // namespace
