#include <gtest/gtest.h>

#include "engine/audio/DeferredAudioBackend.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Silence(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->frequency = 8000;
    clip->samples.assign(size_t(seconds * 8000), 0);
    return clip;
}

// A deferred backend whose device is a null backend the test can read.
struct Deferred {
    NullAudioBackend* device = nullptr;
    int opens = 0;
    bool deviceOpens = true;
    DeferredAudioBackend backend{[this]() -> std::unique_ptr<AudioBackend> {
        ++opens;
        if (!deviceOpens) return nullptr;
        auto d = std::make_unique<NullAudioBackend>();
        device = d.get();
        return d;
    }};
};

} // namespace

TEST(DeferredAudio, SoundingVoicesMoveOntoTheDeviceAtTheirPlaceAndKeepTheirIds) {
    Deferred d;
    VoiceParams music;
    music.loop = true;
    music.volume = 0.4f;
    VoiceId loop = d.backend.Play(Silence(2.f), music, 0.f);
    VoiceId shortShot = d.backend.Play(Silence(0.2f), {}, 0.f);
    VoiceId held = d.backend.Play(Silence(3.f), {}, 0.f);
    d.backend.SetPaused(held, true);
    d.backend.SetListener({1, 2, 3}, {0, 0, 1}, {0, 1, 0});
    d.backend.Tick(2.5f); // the loop wraps to 0.5 s, the short one ends, the paused one waits
    EXPECT_FALSE(d.backend.Heard(loop)) << "heard before any device opened";
    EXPECT_FALSE(d.backend.Exists(shortShot));

    ASSERT_TRUE(d.backend.OpenDevice());
    ASSERT_NE(d.device, nullptr);
    ASSERT_EQ(d.device->voices().size(), 2u);
    EXPECT_NEAR(d.backend.Time(loop), 0.5f, 1e-4f);
    EXPECT_TRUE(d.backend.Heard(loop));
    EXPECT_TRUE(d.device->voices()[0].params.loop);
    EXPECT_FLOAT_EQ(d.device->voices()[0].params.volume, 0.4f);
    EXPECT_NEAR(d.backend.Time(held), 0.f, 1e-6f);
    EXPECT_TRUE(d.device->voices()[1].paused);
    EXPECT_EQ(d.device->listener, Vec3(1, 2, 3));

    // The game's ids still reach the moved voices; new ones start on the device.
    VoiceParams louder = music;
    louder.volume = 0.9f;
    d.backend.Update(loop, louder);
    EXPECT_FLOAT_EQ(d.device->voices()[0].params.volume, 0.9f);
    d.backend.Stop(held);
    EXPECT_FALSE(d.backend.Exists(held));
    VoiceId later = d.backend.Play(Silence(1.f), {}, 0.25f);
    EXPECT_TRUE(d.backend.Heard(later));
    EXPECT_EQ(d.device->plays.back().startTime, 0.25f);
    EXPECT_TRUE(d.backend.OpenDevice());
    EXPECT_EQ(d.opens, 1);
}

TEST(DeferredAudio, ADeviceThatDoesNotOpenLeavesTheClocksRunningAndIsTriedOnce) {
    Deferred d;
    d.deviceOpens = false;
    VoiceId v = d.backend.Play(Silence(1.f), {}, 0.f);
    EXPECT_FALSE(d.backend.OpenDevice());
    EXPECT_FALSE(d.backend.OpenDevice());
    EXPECT_EQ(d.opens, 1);
    d.backend.Tick(0.5f);
    EXPECT_NEAR(d.backend.Time(v), 0.5f, 1e-4f);
    EXPECT_FALSE(d.backend.Heard(v));
}
