#pragma once
// A headless world with the frame's hub instantiated from its real template, an in-memory
// store, the null audio backend and a folder of test clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"
#include "engine/store/KeyValueStore.h"
#include "game/frame/MVManager.h"

namespace Morvane::testing {

class ServicesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Instantiates content/MVManager.json and runs its first frame.
    MVManager* MakeHub();
    void Step(float dt = 1.f / 60.f, int frames = 1);
    // Writes a short silent clip under the test clip root ("Sounds/Effects/Hit").
    void WriteClip(const std::string& resourcePath);
    int CountLog(const std::string& fragment) const;
    // Events of that name in the analytics (or attribution) file of the save folder.
    int CountEvents(const char* file, const std::string& name) const;
    engine::NullAudioBackend& audio() { return *_audio->nullBackend(); }

    engine::KeyValueStore store;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AudioSystem> _audio;
    std::filesystem::path clipRoot; // also the save folder
    std::unique_ptr<engine::LocalPlatform> platform;
    MVManager* hub = nullptr;
};

} // namespace Morvane::testing
