// Bonuses at the start of a real game, started from the home menu: the giant dinosaur, the
// three babies and the explosion button with its blast and cooldown.
#include "BonusFixture.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Selectable.h"
#include "game/bonus/BonusController.h"
#include "game/bonus/BonusMenu.h"
#include "game/combat/IADino.h"
#include "game/customisation/DinoPositionInCustom.h"
#include "game/customisation/UIMenuManager.h"
#include "game/flow/Cam.h"

namespace bonustest {
namespace {

class BonusGameTest : public BonusFixture {
protected:
    void SetUp() override {
        BonusFixture::SetUp();
        // Without exclusions in any arena, each bonus a test unlocks is allowed whatever the
        // level.
        WriteArenas("[]");
    }
    // Declines the bonus offer (if any), lets the assembly panel build the dinosaur, presses
    // play on the home menu and waits for the game to be set up.
    Player* StartGame() {
        Step(3);
        // The offer may be absent or closed, and then there is nothing to decline. An open one has
        // to be declined first, because that is what brings the assembly panel back.
        if (auto* offer = game->menuHome->bonusMenu.get(); offer && offer->gameObject()->activeInHierarchy())
            if (auto* menu = dynamic_cast<BonusMenu*>(offer); menu && menu->bNoThanks)
                menu->bNoThanks->Click();
        Step(3);
        auto* menu = world->FindObjectOfType<UIMenuManager>();
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        // The game is started through the menu, as a user would do it, so the dinosaur that was
        // put together is the one that plays. The change to Playing is expected within the 0.3
        // seconds that follow.
        menu->ChangeState(UIMenuManager::StateMenu::GAME);
        Seconds(0.3f);
        EXPECT_EQ(game->state(), States::Playing);
        return Player::PLAYER.get();
    }
    int Babies() const {
        int n = 0;
        // Only allies placed directly under the map count, and each match adds 1.
        for (AllyDino* a : world->FindObjectsOfType<AllyDino>())
            n += a->transform()->parent() == game->map->transform();
        return n;
    }
    // Measured relative to the player, so that two games can be compared even if the player stands
    // elsewhere.
    engine::Vec3 CameraOffset(Player* p) const {
        return game->cam()->transform()->position() - p->transform()->position();
    }
};

TEST_F(BonusGameTest, TheGiantAndTheBabiesAreInPlaceWhenTheGameStarts) {
    struct Seen {
        float maxHp, animSpeed, lookScale;
        engine::Vec3 cameraOffset;
        int babies;
    };
    // Each call launches its own game and returns plain numbers, because the objects of the first
    // game are gone once the second is launched.
    auto play = [&](bool bonuses) {
        Launch(2);
        if (bonuses) {
            // The bonuses are unlocked before the game starts, since their effects are applied at
            // the change to Playing.
            BonusModule::UnlockBonus("GIANT", 1);
            BonusModule::UnlockBonus("BABIES", 1);
        }
        Player* p = StartGame();
        Seen s{};
        if (!p) return s;
        Step(2);
        auto* look =
            game->playerDino ? game->playerDino->GetComponentInChildren<DinoPositionInCustom>() : nullptr;
        // A missing animator or look is recorded as -1, which then fails the comparisons below
        // instead of stopping the test on a null pointer.
        s = {p->MaxHp(), p->_animator ? p->_animator->speed : -1.f,
             look ? look->transform()->localScale().x : -1.f, CameraOffset(p), Babies()};
        return s;
    };
    const Seen plain = play(false);
    const Seen bonus = play(true);
    EXPECT_EQ(Errors(), "");
    EXPECT_FLOAT_EQ(bonus.maxHp, plain.maxHp * 2);
    EXPECT_FLOAT_EQ(plain.animSpeed, 1.f);
    EXPECT_FLOAT_EQ(bonus.animSpeed, 0.5f);
    EXPECT_FLOAT_EQ(plain.lookScale, 1.f);
    EXPECT_FLOAT_EQ(bonus.lookScale, 5.f);
    // Subtracting the two offsets cancels the normal camera position and leaves what the bonus
    // adds: 15 up and 15 back.
    const engine::Vec3 shift = bonus.cameraOffset - plain.cameraOffset;
    EXPECT_NEAR(shift.y, 15.f, 1e-3f);
    EXPECT_NEAR(shift.z, -15.f, 1e-3f);
    EXPECT_EQ(plain.babies, 0);
    EXPECT_EQ(bonus.babies, 3);
}

TEST_F(BonusGameTest, TheExplosionButtonHurtsNearbyEnemiesOnceAndThenCoolsDown) {
    Launch(2);
    BonusModule::UnlockBonus("EXPLOSION", 1);
    engine::Button* button = game->menuGame->bExplosion.get();
    ASSERT_NE(button, nullptr);
    // The bonus is already unlocked here, yet the button stays hidden until a game begins.
    EXPECT_FALSE(button->gameObject()->activeSelf());
    Player* p = StartGame();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(button->gameObject()->activeInHierarchy());

    engine::GameObject* near = engine::InstantiateTemplate("Dinos/EnemyRaptor", game->map->transform());
    ASSERT_NE(near, nullptr);
    // Four units away is within the blast, whereas the arena's own enemy stands at (80, 0, 80) and
    // has to stay unhurt.
    near->transform()->SetPosition(p->transform()->position() + engine::Vec3(4, 0, 0));
    // The new enemy gets two frames to start up before its health is read and the blast looks for
    // it.
    Step(2);
    auto* dino = near->GetComponent<EnemyDino>();
    auto* far = game->map->gameObject()->transform()->Find("Far")->gameObject()->GetComponent<EnemyDino>();
    ASSERT_TRUE(dino && far);
    const float nearHp = dino->CurrentHp(), farHp = far->CurrentHp(), ownHp = p->CurrentHp();
    // Click reports whether the press was accepted. This one has to be, and the next one is
    // refused by the cooldown.
    ASSERT_TRUE(button->Click());
    EXPECT_FLOAT_EQ(dino->CurrentHp(), nearHp - 150.f) << "hurt once, though it has two colliders";
    EXPECT_FLOAT_EQ(far->CurrentHp(), farHp);
    EXPECT_FLOAT_EQ(p->CurrentHp(), ownHp);
    EXPECT_FALSE(button->Click()) << "cooling down";
    // The button must be ready again within these 12.5 seconds.
    Seconds(12.5f);
    EXPECT_TRUE(button->IsInteractable());

    // The bonus was unlocked for one game, so this win takes its count from 1 to 0. The button is
    // hidden only when the next game starts, which is why the state goes through Home and back to
    // Playing.
    game->Win();
    game->SetState(States::Home);
    Step();
    game->SetState(States::Playing); // the bonus has run out
    EXPECT_FALSE(button->gameObject()->activeSelf());
}

TEST_F(BonusGameTest, TheFireSpiralTurnsAroundTheDinosaurAndBurnsTheEnemiesItTouches) {
    Launch(2);
    BonusModule::UnlockBonus("FIRE", 1);
    Player* p = StartGame();
    ASSERT_TRUE(p && p->bonusController);
    // The spiral belongs to the player's bonus controller, so it exists without the bonus too;
    // being active is what shows that the bonus is on.
    engine::GameObject* spiral = p->bonusController->spiralFire();
    ASSERT_TRUE(spiral && spiral->activeInHierarchy());
    // Places an enemy on the x axis at a signed distance from the player: 3 lies within reach of
    // the flames, and -12 lies on the other side, out of reach.
    auto spawn = [&](float distance) {
        engine::GameObject* go = engine::InstantiateTemplate("Dinos/EnemyRaptor", game->map->transform());
        go->transform()->SetPosition(p->transform()->position() + engine::Vec3(distance, 0, 0));
        return go->GetComponent<EnemyDino>();
    };
    EnemyDino* inside = spawn(3);
    EnemyDino* outside = spawn(-12);
    ASSERT_TRUE(inside && outside);
    const float insideHp = inside->CurrentHp(), outsideHp = outside->CurrentHp();
    engine::Transform* turn = spiral->transform()->Find("Turn");
    ASSERT_NE(turn, nullptr);
    // Kept as a copy, so the rotation after half a second can be compared with it.
    const engine::Quat before = turn->localRotation();
    Seconds(0.5f);
    EXPECT_LT(inside->CurrentHp(), insideHp);
    EXPECT_FLOAT_EQ(outside->CurrentHp(), outsideHp);
    EXPECT_NE(turn->localRotation(), before) << "the flames turn";
}

} // namespace
} // namespace bonustest
