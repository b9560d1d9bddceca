// Pickups: who may take them, what the heal and spell effects do, and their return in game
// time; the shared effect assets and a broken one.
#include "ActorsFixture.h"
#include "game/spells/Spell.h"

namespace actorstest {
namespace {

using Morvane::PowerUp;

// Most tests here call the trigger handler directly through RunThrough and need no physics
// contact. Only the test that moves the player into the pickup depends on the physics step finding
// the overlap.
class PickupTest : public ActorsFixture {
protected:
    // A pickup from its template, past its first frame (when it becomes available).
    PowerUp* SpawnPickup(const std::string& path, int respawnTime, engine::Vec3 at = engine::Vec3(0)) {
        engine::GameObject* go = Spawn(path, at);
        auto* p = go->GetComponent<PowerUp>();
        std::string error;
        // The respawn time is written before the first frame, so the pickup already has it when it
        // becomes available.
        EXPECT_TRUE(engine::WriteField(*p, "_respawnTime", respawnTime, &error)) << error;
        Frames(1);
        return p;
    }
    // Something that runs through a pickup: a trigger contact with its collider.
    static void RunThrough(PowerUp* pickup, engine::GameObject* runner) {
        // The runner must carry a collider, because the result of the search is dereferenced at
        // once.
        pickup->OnTriggerEnter(*runner->GetComponent<engine::Collider>());
    }
    // A bare object with a tag and a collider but no Player component, which separates the check
    // of the tag from the effect on a real player.
    engine::GameObject* Runner(const std::string& tag) {
        engine::GameObject* go = world->CreateGameObject("Runner");
        go->tag = tag;
        go->AddComponent<engine::SphereCollider>();
        return go;
    }
    // A pickup without any visual counts as not shown, so the callers need no null check of their
    // own.
    static bool VisualShown(PowerUp* p) { return p->visual() && p->visual()->activeSelf(); }
};

TEST_F(PickupTest, AvailableFromItsFirstFrameWithItsIdleVisual) {
    engine::GameObject* go = Spawn("Pickups/Heal");
    auto* p = go->GetComponent<PowerUp>();
    // Spawning alone is not enough: until a frame has run, the pickup cannot be taken. This is why
    // SpawnPickup runs one before returning.
    EXPECT_FALSE(p->IsActive());
    Frames(1);
    EXPECT_TRUE(p->IsActive());
    ASSERT_NE(p->visual(), nullptr);
    EXPECT_EQ(p->visual()->transform()->parent(), go->transform());
    EXPECT_EQ(p->visual()->transform()->localScale(), engine::Vec3(1));
    EXPECT_TRUE(VisualShown(p));
}

TEST_F(PickupTest, WithoutRespawnTimeItIsTakenOnceAndDisappears) {
    Morvane::Player* player = SpawnPlayer();
    player->TakeDamage(300);
    // Held by Ref, because with a respawn time of 0 the whole object disappears after it is taken.
    engine::Ref<engine::GameObject> go = SpawnPickup("Pickups/Heal", 0)->gameObject();
    EXPECT_TRUE(SoundsNamed("Pickup").empty());
    RunThrough(go->GetComponent<PowerUp>(), player->gameObject());
    // The player starts with 800 health and the pickup heals 150, so 800 - 300 + 150 = 650.
    EXPECT_FLOAT_EQ(player->CurrentHp(), 650);
    EXPECT_EQ(SoundsNamed("Pickup").size(), 1u);
    // The effect and the sound come at once, but the object is checked for removal only after a
    // frame.
    Frames(1);
    EXPECT_FALSE(go);
}

TEST_F(PickupTest, ComesBackAfterItsRespawnTimeOfGameTimeAndIgnoresPassesMeanwhile) {
    Morvane::Player* player = SpawnPlayer();
    // The loss is large enough that two heals of 150 both count in full: 300 becomes 450, and
    // later 600, still below the maximum of 800.
    player->TakeDamage(500);
    PowerUp* p = SpawnPickup("Pickups/Heal", 10);
    RunThrough(p, player->gameObject());
    EXPECT_FLOAT_EQ(player->CurrentHp(), 450);
    EXPECT_FALSE(p->IsActive());
    EXPECT_FALSE(VisualShown(p));

    Step(5);
    RunThrough(p, player->gameObject()); // a second pass while it is away
    EXPECT_FLOAT_EQ(player->CurrentHp(), 450);

    // Stopped game time does not bring it back.
    engine::Time::SetTimeScale(0);
    // Twenty seconds is twice the respawn time, so a timer running on real time would have brought
    // the pickup back here.
    Step(20);
    EXPECT_FALSE(p->IsActive());
    engine::Time::SetTimeScale(1);
    // Only the scaled seconds add up: 5 + 4.8 = 9.8 is short of the 10 needed, and the next 0.3
    // brings the sum to 10.1.
    Step(4.8f);
    EXPECT_FALSE(p->IsActive());
    Step(0.3f);
    EXPECT_TRUE(p->IsActive());
    EXPECT_TRUE(VisualShown(p));
    RunThrough(p, player->gameObject());
    EXPECT_FLOAT_EQ(player->CurrentHp(), 600);
}

TEST_F(PickupTest, OnlyACollidersPlayerTagTakesItAndOnlyAPlayerFeelsIt) {
    struct Case {
        const char* what;
        const char* path;
        const char* tag;
        bool usedUp;
    };
    // The tag alone decides whether the pickup is used up. The last two runners are tagged Player
    // but have no Player component, so they use it up and get its visual, with nobody to heal and
    // no spell cast.
    const Case cases[] = {
        {"heal, untagged runner", "Pickups/Heal", "Untagged", false},
        {"spell, enemy-tagged runner", "Pickups/Spell", "Enemy", false},
        {"heal, tagged runner without Player", "Pickups/Heal", "Player", true},
        {"spell, tagged runner without Player", "Pickups/Spell", "Player", true},
    };
    for (const Case& c : cases) {
        // A respawn time above 0 keeps the object in the world after it is taken, so its state can
        // still be read below.
        PowerUp* p = SpawnPickup(c.path, 10);
        engine::GameObject* runner = Runner(c.tag);
        RunThrough(p, runner);
        EXPECT_EQ(p->IsActive(), !c.usedUp) << c.what;
        EXPECT_EQ(VisualShown(p), !c.usedUp) << c.what;
        // The taker shows the pickup visual 3 units above where it was made; no spell is cast.
        ASSERT_EQ(runner->transform()->childCount(), c.usedUp ? 1 : 0) << c.what;
        if (c.usedUp) {
            engine::Transform* fx = runner->transform()->GetChild(0);
            EXPECT_NEAR(fx->position().y, 3, 1e-4f) << c.what;
            EXPECT_EQ(fx->gameObject()->GetComponentInChildren<Morvane::Spell>(true), nullptr) << c.what;
        }
        world->Destroy(p->gameObject());
        world->Destroy(runner);
        Frames(1);
    }
    // A tagged runner without a Player component is an accepted case and must not be logged as an
    // error.
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

TEST_F(PickupTest, AHealOf300OnlyFillsUpTheMissingHealth) {
    Morvane::Player* player = SpawnPlayer();
    player->TakeDamage(100);
    auto effect = Morvane::PowerUpEffect::Load("Pickups/Effects/Heal");
    ASSERT_NE(effect, nullptr);
    // Load returns the general effect type, and the amount exists only on the heal, hence the
    // cast.
    auto* heal = dynamic_cast<Morvane::BuffHeal*>(effect.get());
    ASSERT_NE(heal, nullptr);
    heal->amount = 300;
    heal->Apply(player->gameObject());
    // Only 100 is missing, so 700 + 300 stops at the maximum of 800 and does not reach 1000.
    EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp());
    heal->Apply(nullptr); // nothing to heal: nothing happens
}

TEST_F(PickupTest, TheSpellPickupCastsAtOnceWithoutAnAttackAnimation) {
    Morvane::Player* player = SpawnPlayer();
    PowerUp* p = SpawnPickup("Pickups/Spell", 10);
    RunThrough(p, player->gameObject());
    auto* spell = player->gameObject()->GetComponentInChildren<Morvane::Spell>(true);
    ASSERT_NE(spell, nullptr);
    EXPECT_FALSE(spell->isEnemySpell);
    // The attack timer shows that the cast counted as an attack, while InUseSpell stays at -1 and
    // neither attack trigger is set on the animator.
    EXPECT_GT(player->CurrentTimerAttack(), 0);
    EXPECT_EQ(player->InUseSpell(), -1);
    EXPECT_FALSE(player->_animator->IsTriggerSet("attack1"));
    EXPECT_FALSE(player->_animator->IsTriggerSet("attack2"));
}

TEST_F(PickupTest, TheUsersDinosaurTakesItByRunningIntoItsVolume) {
    // The player begins 20 units away, so the first step proves that nothing is taken without
    // contact.
    Morvane::Player* player = SpawnPlayer(engine::Vec3(20, 0, 0));
    player->TakeDamage(200);
    PowerUp* p = SpawnPickup("Pickups/Heal", 10, engine::Vec3(0, 0.5f, 0));
    Step(0.1f);
    EXPECT_TRUE(p->IsActive());
    // From here the contact comes from the engine's own step, with no direct call to the handler.
    // The health ends at 800 - 200 + 150 = 750.
    player->transform()->SetPosition(engine::Vec3(0, 0, 0));
    Step(0.1f);
    EXPECT_FALSE(p->IsActive());
    EXPECT_FLOAT_EQ(player->CurrentHp(), 750);
}

TEST_F(PickupTest, PickupsShareOneEffectAndABrokenOneIsNamed) {
    PowerUp* a = SpawnPickup("Pickups/Heal", 10);
    PowerUp* b = SpawnPickup("Pickups/Heal", 10);
    EXPECT_EQ(a->effect(), b->effect());

    engine::GameObject* go = world->CreateGameObject("Broken");
    auto* broken = go->AddComponent<PowerUp>();
    std::string error;
    // Writing the field succeeds even though the path leads nowhere. The failure shows only when
    // the first frame has run, as an error that names the path and a pickup that stays inactive.
    ASSERT_TRUE(engine::WriteField(*broken, "_effect", "Pickups/Effects/Nothing", &error)) << error;
    Frames(1);
    EXPECT_FALSE(broken->IsActive());
    EXPECT_TRUE(engine::Debug::Contains("Pickups/Effects/Nothing"));
    // Taken is called directly, past the trigger handler, so the missing effect itself is put to
    // the test.
    broken->Taken(Runner("Player")); // still harmless
}

} // namespace
} // namespace actorstest
