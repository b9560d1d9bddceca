// The real game scene: only the slower track runs, the win screen is the one with unlocks and
// its claim leads home, and the boss track sits on the home screen.
#include "UnlockFixture.h"

#include "engine/nav/NavMesh.h"

namespace unlocktest {
namespace {

class SceneTest : public UnlockFixture {
protected:
    // Error lines that name this feature's files or types.
    static std::string OwnErrors() {
        std::string out;
        for (const auto& l : engine::Debug::Lines()) {
            if (l.level != engine::LogLevel::Error) continue;
            for (const char* name : {"Unlock", "BossProgress", "ABTest", "DestroyOnAB", "DestroyIfNotAB"})
                if (l.text.find(name) != std::string::npos) {
                    out += l.text + "\n";
                    break;
                }
        }
        return out;
    }
};

TEST_F(SceneTest, ANewUserClaimsTheFirstStepAfterOneWin) {
    engine::RegisterNavComponents();
    engine::GameObject* scene = engine::InstantiateTemplate("Scenes/Game");
    ASSERT_NE(scene, nullptr) << Errors();
    Step(2);
    EXPECT_EQ(OwnErrors(), "");
    game = Game::Instance();
    ASSERT_NE(game, nullptr);
    auto tracks = world->FindObjectsOfType<FeaturesUnlock>(true);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->gameObject()->name, "SlowerUnlocks");
    track = game->GetFeaturesUnlock<FeaturesUnlock>();
    EXPECT_EQ(track, tracks[0]);
    win = dynamic_cast<MenuWinUnlock*>(game->menuWin.get());
    ASSERT_NE(win, nullptr);

    UI_BossProgress* boss = UI_BossProgress::Instance();
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(boss->gameObject()->activeInHierarchy());
    EXPECT_EQ(boss->points().size(), 5u);

    EXPECT_EQ(track->nextStepLevel(), 2);
    WinGame();
    Seconds(1.1f);
    ASSERT_TRUE(Shown(win->bClaim.get()));
    ASSERT_TRUE(win->bClaim->Click());
    EXPECT_EQ(game->state(), Game::States::Home);
    for (const LockedFeatureSlot& f : track->steps()[1].features)
        EXPECT_TRUE(Part(static_cast<LockedPart*>(f.get())->Key())->IsUnlocked());
    Step();
    EXPECT_EQ(OwnErrors(), "");
}

} // namespace
} // namespace unlocktest
