#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../store/TempDir.h"
#include "engine/platform/Services.h"
#include "engine/store/KeyValueStore.h"

using namespace engine;

namespace {

TEST(Consent, AnswersAreKeptInTheGivenStore) {
    KeyValueStore store;
    store.Open(KeyValueStore::MEMORY);
    ConsentService c(store);
    EXPECT_FALSE(c.HasAnswered());
    EXPECT_FALSE(c.IsGiven());
    c.SetAnswer(false);
    EXPECT_TRUE(c.HasAnswered());
    EXPECT_FALSE(c.IsGiven());
    c.SetAnswer(true);
    // A second service on the same store sees the answer, so it is not held only in the first
    // object.
    EXPECT_TRUE(ConsentService(store).IsGiven()) << "read back from the store";
    EXPECT_EQ(store.GetInt(ConsentService::ANSWERED_KEY), 1);
    c.Reset();
    EXPECT_FALSE(c.HasAnswered());
    // Reset removes the keys instead of writing zeros, leaving the store as it was before any
    // answer.
    EXPECT_TRUE(store.Keys().empty());
}

TEST(Services, StandInsBeforeThePlatformAndLocalOnesAfter) {
    EXPECT_TRUE(Services::Connectivity().IsOnline());
    Services::Ads().LoadRewarded("p");
    EXPECT_FALSE(Services::Ads().IsRewardedReady("p"));
    EXPECT_EQ(Services::Translation().Translate("MUSIC"), "MUSIC");

    TempDir dir;
    KeyValueStore store;
    store.Open(KeyValueStore::MEMORY);
    PlatformSettings settings;
    settings.saveDir = dir.path.string();
    settings.localizationDir = std::string(DINO_CONTENT_DIR) + "/Localization";
    settings.ads.mode = AdsMode::Instant;
    {
        LocalPlatform platform(settings, store);
        EXPECT_EQ(&Services::Ads(), &platform.ads());
        EXPECT_EQ(Services::Translation().Translate("MUSIC"), "Music");
        Services::Analytics().LogEvent("mv_level_finished");
        // Attribution must be started before its event reaches the file, which is counted at the
        // end.
        Services::Attribution().Start();
        Services::Attribution().TrackEvent("5_level_played");
        Services::Consent().SetAnswer(true);
        EXPECT_EQ(store.GetInt(ConsentService::GIVEN_KEY), 1);

        World world;
        platform.Attach(world);
        Services::Ads().LoadRewarded("p");
        world.Frame(1.f / 60.f);
        EXPECT_TRUE(Services::Ads().IsRewardedReady("p")) << "ticked by the world";
        // Detached while the world still exists: the world is declared later than the platform and
        // is destroyed first.
        platform.Detach();
    }
    EXPECT_NE(&Services::Ads(), nullptr);
    Services::Ads().LoadRewarded("q");
    EXPECT_FALSE(Services::Ads().IsRewardedReady("q")) << "back to the stand-in";
    auto lines = [&](const char* file) {
        std::ifstream in(dir.File(file));
        int n = 0;
        for (std::string l; std::getline(in, l);)
            ++n;
        return n;
    };
    EXPECT_EQ(lines(LocalPlatform::ANALYTICS_FILE), 1);
    EXPECT_EQ(lines(LocalPlatform::ATTRIBUTION_FILE), 1);
}

} // namespace
