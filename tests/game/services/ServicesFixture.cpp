/*
 * Builds and takes down the small game the service tests run in. SetUp first resets the state that
 * outlives a test (preferences, time, log, config, hub pointers), then creates a clip folder, a
 * world, a silent audio system and a local platform. MakeHub puts the hub into that world, and
 * Step advances everything by frames, so nothing waits on a real clock. CountEvents and CountLog
 * read back what the services wrote. TearDown undoes the links in an order that leaves no part
 * pointing at a destroyed one.
 */
#include "ServicesFixture.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "engine/ui/RegisterUi.h"
#include "game/Register.h"
#include "game/frame/MVBehaviour.h"
#include "game/frame/MVConfig.h"
#include "tests/game/common/TestState.h"

namespace Morvane::testing {

namespace fs = std::filesystem;

void ServicesFixture::SetUp() {
    testkit::UseMemoryStore(store);
    engine::Time::Reset();
    engine::Debug::ClearCapture();
    engine::Debug::SetPrinting(false);
    // The config is a global that tests edit freely, so each test begins from a default-built
    // copy.
    MVConfig::Current() = MVConfig{};
    MVBehaviour::ResetSharedReferences();
    MVManager::instance = nullptr;
    BaseManager::MVMANAGER = nullptr;

    // The process id and the test's name keep test processes that run side by side out of each
    // other's folder. Any remains under the same name are deleted next.
    clipRoot = fs::temp_directory_path() / ("dino_services_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(clipRoot);
    fs::create_directories(clipRoot);
    engine::Resources::SetRoots({DINO_CONTENT_DIR, clipRoot});
    // These caches outlive a test and could otherwise answer with assets from the previous test's
    // clip folder.
    engine::Resources::ClearCache();
    engine::AudioClip::ClearCache();

    engine::RegisterUiComponents();
    engine::RegisterAudioComponents();
    RegisterGameComponents();
    world = std::make_unique<engine::World>();
    _audio = std::make_unique<engine::AudioSystem>(true);
    // The world gets a raw pointer. The fixture keeps ownership, so TearDown removes the subsystem
    // before destroying it.
    world->AddSubsystem(_audio.get());

    engine::PlatformSettings settings;
    settings.saveDir = clipRoot.string();
    settings.localizationDir = std::string(DINO_CONTENT_DIR) + "/Localization";
    // The tests' step counts are worked out from these two times, 0.5 s to load and 1 s of
    // countdown. Changing them means revisiting those counts.
    settings.ads.loadSeconds = 0.5f;
    settings.ads.countdownSeconds = 1.f;
    platform = std::make_unique<engine::LocalPlatform>(settings, store);
    platform->Attach(*world);
}

void ServicesFixture::TearDown() {
    // The platform was attached to the world and goes first. The audio system is unhooked while
    // the world still exists, and is destroyed after it.
    platform.reset();
    world->RemoveSubsystem(_audio.get());
    world.reset();
    _audio.reset();
    engine::Time::SetTimeScale(1.f);
    // The store is a member of the fixture, so the preferences must let go of it before the
    // fixture dies.
    engine::Prefs::SetStore(nullptr);
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(clipRoot, ec);
}

MVManager* ServicesFixture::MakeHub() {
    engine::GameObject* go = engine::InstantiateTemplate("MVManager");
    EXPECT_NE(go, nullptr) << "the hub template did not load";
    // If the template does not load, hub is null and the failure is recorded, but the test goes
    // on.
    hub = go ? go->GetComponent<MVManager>() : nullptr;
    Step();
    return hub;
}

void ServicesFixture::Step(float dt, int frames) {
    for (int i = 0; i < frames; ++i)
        world->Frame(dt);
}

void ServicesFixture::WriteClip(const std::string& resourcePath) {
    fs::path file = clipRoot / (resourcePath + ".wav");
    fs::create_directories(file.parent_path());
    // 0.1 s of 16-bit mono silence at 8 kHz.
    const uint32_t rate = 8000, frames = 800, dataSize = frames * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size field leaves out the first 8 bytes of the file: 36 bytes of header plus 1600 of
    // samples make 1636.
    u32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: 8000 frames of 2 bytes each, so 16000.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataSize);
    std::string silence(dataSize, '\0');
    out.write(silence.data(), std::streamsize(silence.size()));
}

int ServicesFixture::CountEvents(const char* file, const std::string& name) const {
    std::ifstream in(clipRoot / file);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a broken line into a discarded value, which is skipped.
        // A file that does not exist gives no lines and so a count of 0.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("event", "") == name) ++n;
    }
    return n;
}

int ServicesFixture::CountLog(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : engine::Debug::Lines())
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace Morvane::testing
