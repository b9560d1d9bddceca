// Projectiles and the meteorite, from their real templates: which side each one hurts, what
// ends it, the exploding glide, and the meteor's fall, impact and marker.
#include "BossFixture.h"
#include "engine/render/Effects.h"
#include "game/combat/EnemyHuman.h"
#include "game/spells/BossSpellWithPrevisu.h"
#include "game/spells/Projectiles.h"

namespace bosstest {
namespace {

using Morvane::BaseProjectile;
using Morvane::EnemyDino;
using Morvane::ExploProjectile;
using Morvane::MeteoriteProjectile;

// Fires the real projectile templates at hand-placed fighters, lets game time run with Step, and
// judges the result by health lost and by which objects still exist. Targets have their component
// disabled, so they neither move nor attack and a change in health can be put down to the
// projectile. Damage is read from the live object instead of being written into the test, but
// positions and step lengths rely on the templates' speeds. Objects expected to disappear are held
// in an engine::Ref, which tests false once its object is destroyed.
class ProjectileTest : public BossFixture {
protected:
    // A computer dinosaur that stands still and never attacks.
    template <class T> T* Bystander(const char* path, engine::Vec3 at) {
        T* d = Spawn(path, at)->GetComponent<T>();
        d->SetEnabled(false);
        return d;
    }
    // A projectile at (0, 1, 0) flying along +z.
    BaseProjectile* Launch(const char* path) {
        engine::GameObject* go = Spawn(path, {0, 1, 0});
        return go->GetComponent<BaseProjectile>();
    }
};

TEST_F(ProjectileTest, EnemyProjectilePassesThroughItsOwnSideAndHitsTheUser) {
    MakePlayingLevel();
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 6});
    auto* human = Spawn("Humans/Human", {0, 0, 12})->GetComponent<Morvane::EnemyHuman>();
    human->SetEnabled(false);
    Morvane::Player* player = SpawnPlayer({0, 0, 20});
    const float humanHp = human->Hp();
    engine::Ref<engine::GameObject> shot(Launch("Projectiles/FireBallEnemy")->gameObject());
    const float damage = shot->GetComponent<BaseProjectile>()->Damage();
    // The shot has covered 14.4 units here, beyond the human at z 12 but still short of the player
    // at z 20, so it must be alive and have hurt nobody.
    Step(0.6f); // 24 units/s: well past the raptor and the human
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp());
    EXPECT_FLOAT_EQ(human->Hp(), humanHp);
    ASSERT_TRUE(shot);
    // After 0.9 s in all it would have flown 21.6 units, enough to reach the player.
    Step(0.3f);
    EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp() - damage);
    Step(0.12f);
    EXPECT_FALSE(shot) << "gone 0.1 s after its hit";
}

TEST_F(ProjectileTest, UserProjectileHitsEveryEnemyItTouchesUntilItEnds) {
    struct Case {
        bool destroyOnImpact;
        float secondTargetAt; // z of the second enemy dinosaur
        bool secondHit;
    };
    // 30 units/s: 2 units further is within the 0.1 s after the first hit; 10 units is not.
    for (Case c : {Case{true, 3.5f, true}, Case{true, 11.5f, false}, Case{false, 40.f, true}}) {
        MakePlayingLevel();
        Morvane::Player* player = SpawnPlayer({0, 0, 0.5f});
        auto* ally = Bystander<Morvane::AllyDino>("Dinos/AllyBaby", {0, 0, 0.5f});
        auto* first = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 1.5f});
        auto* second = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, c.secondTargetAt});
        BaseProjectile* shot = Launch("Projectiles/FireBall");
        // Written after the spawn so that it overrides the template's value. With false, the shot
        // must outlive its first hit to reach the target at z 40.
        Write(*shot, "_destroyOnImpact", c.destroyOnImpact);
        const float damage = shot->Damage();
        // Two seconds at 30 units/s cover 60 units, so even the target at z 40 is reached, after
        // about 1.3 s.
        Step(2.f);
        EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp()) << "never the user's dinosaur";
        EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp()) << "never an ally";
        EXPECT_FLOAT_EQ(first->CurrentHp(), first->MaxHp() - damage);
        EXPECT_FLOAT_EQ(second->CurrentHp(), c.secondHit ? second->MaxHp() - damage : second->MaxHp())
            << "second target at " << c.secondTargetAt;
        // Each case builds its own level. The scene, the shared references and the Game instance
        // are cleared here so that the next case doesn't start with fighters or state left over
        // from this one.
        world->UnloadScene();
        Frames(1);
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Game::ResetInstance();
    }
}

TEST_F(ProjectileTest, ProjectileEndsAfterTenSecondsWhateverItMeets) {
    engine::Ref<engine::GameObject> shot(Launch("Projectiles/FireBallEnemy")->gameObject());
    // Nothing is placed in the way, so only the lifetime can end the shot. The two steps bracket
    // it: alive at 9.9 s, gone at 10.1 s.
    Step(9.9f);
    EXPECT_TRUE(shot);
    Step(0.2f);
    EXPECT_FALSE(shot);
}

TEST_F(ProjectileTest, ExplodingProjectileGlidesThenHurtsEnemiesAndBossesInRange) {
    MakePlayingLevel();
    ExploProjectile* bomb = Spawn("Projectiles/Explo", {0, 1, 0})->GetComponent<ExploProjectile>();
    const float distance = Read(*bomb, "_distance").get<float>();
    const float delay = Read(*bomb, "_delayExplosion").get<float>();
    const float radius = Read(*bomb, "_radius").get<float>();
    // The bomb starts at (0, 1, 0) and glides along +z, so it should stop and explode exactly
    // _distance further on. Everyone else is placed relative to this point, so the layout follows
    // the template's values.
    const engine::Vec3 blast{0, 1, distance};
    // Placed out of the glide's way, around the point where it will explode.
    Morvane::Player* player = SpawnPlayer(blast + engine::Vec3(2, -1, 0));
    auto* near = Bystander<EnemyDino>("Dinos/EnemyTrex", blast + engine::Vec3(-3, -1, 0));
    // Four units beyond the radius, so that the width of its body doesn't bring it back into
    // range.
    auto* far = Bystander<EnemyDino>("Dinos/EnemyTrex", blast + engine::Vec3(0, -1, radius + 4));
    Morvane::Boss* boss =
        Spawn("Bosses/BossRex", blast + engine::Vec3(4.5f, -1, 0))->GetComponent<Morvane::Boss>();
    boss->SetEnabled(false);
    // Damage is dealt per collider, not per fighter. This second collider makes the boss take 2 x
    // 200 = 400, where the trex with one collider in range takes 200.
    auto* extra = boss->gameObject()->AddComponent<engine::SphereCollider>();
    extra->radius = 1;
    extra->center = {0, 1, -3};
    // The steps end 0.1 s before the delay and 0.05 s after it, which pins the explosion to the
    // delay itself.
    Step(delay - 0.1f);
    EXPECT_FALSE(bomb->HasExploded());
    Step(0.15f);
    ASSERT_TRUE(bomb->HasExploded());
    EXPECT_NEAR(glm::length(bomb->transform()->position() - blast), 0, 1e-3f);
    EXPECT_FLOAT_EQ(near->CurrentHp(), near->MaxHp() - 200) << "200 to each collider";
    EXPECT_FLOAT_EQ(far->CurrentHp(), far->MaxHp());
    EXPECT_FLOAT_EQ(boss->CurrentHp(), boss->MaxHp() - 400)
        << "a boss with two colliders in range is hurt twice";
    EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp()) << "the user's dinosaur is not hurt";
}

TEST_F(ProjectileTest, ExplodingProjectileThatHitsOnItsWayNeverExplodes) {
    MakePlayingLevel();
    auto* inTheWay = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 4});
    auto* aside = Bystander<EnemyDino>("Dinos/EnemyRaptor", {-3.5f, 0, 6});
    engine::Ref<engine::GameObject> bomb(Spawn("Projectiles/Explo", {0, 1, 0}));
    const float damage = bomb->GetComponent<BaseProjectile>()->Damage();
    // The direct hit ends the bomb before its timer can fire. The raptor in the way therefore
    // loses the projectile's own Damage() and not the explosion's 200, and the one standing aside
    // loses nothing.
    Step(3.5f);
    EXPECT_FALSE(bomb) << "ended 0.1 s after its direct hit";
    EXPECT_FLOAT_EQ(inTheWay->CurrentHp(), inTheWay->MaxHp() - damage) << "the direct hit only";
    EXPECT_FLOAT_EQ(aside->CurrentHp(), aside->MaxHp()) << "no explosion";
}

TEST_F(ProjectileTest, MeteorFallsAfterItsPreviewAndOnlyTheGroundStopsIt) {
    MakePlayingLevel();
    Morvane::Player* player = SpawnPlayer({2, 0, 0});
    // A non-ground obstacle on the way down: the meteor passes through it.
    engine::GameObject* roof = world->CreateGameObject("Roof");
    roof->transform()->SetPosition({0, 10, 0});
    roof->AddComponent<engine::BoxCollider>()->size = engine::Vec3(10, 1, 10);
    engine::Ref<engine::GameObject> meteor(Spawn("Projectiles/Meteorite", {0, 30, 0}));
    auto* m = meteor->GetComponent<MeteoriteProjectile>();
    engine::Ref<engine::GameObject> marker(m->previsu());
    // Fetched while it is still a child of the meteor. On landing the effect is detached and
    // outlives the meteor, which is why this pointer can still be used after the meteor is gone.
    auto* impact = meteor->transform()->Find("Impact")->gameObject()->GetComponent<engine::ParticleSystem>();
    Frames(1);
    EXPECT_EQ(marker->transform()->parent(), level->transform()) << "the marker waits under the level";
    EXPECT_NEAR(marker->transform()->position().y, 0.15f, 1e-4f);
    // With the frame above, nearly one second has passed and the meteor must still be at its
    // starting height.
    Step(0.95f);
    EXPECT_NEAR(meteor->transform()->position().y, 30, 1e-3f) << "hovering during the preview";
    Step(0.5f);
    ASSERT_TRUE(meteor) << "through the roof";
    EXPECT_LT(meteor->transform()->position().y, 10);
    Step(0.3f);
    EXPECT_FALSE(meteor) << "landed";
    EXPECT_FALSE(marker);
    EXPECT_TRUE(impact->isPlaying());
    EXPECT_EQ(impact->transform()->parent(), nullptr);
    EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp() - MeteoriteProjectile::IMPACT_DAMAGE);
}

TEST_F(ProjectileTest, MeteorLandingFarFromTheUserHurtsNobody) {
    MakePlayingLevel();
    Morvane::Player* player = SpawnPlayer({5, 0, 0}); // the capsule reaches 1 unit: 4 from the impact
    // Directly under the impact, so it is spared because of its side and not because of its
    // distance.
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    engine::Ref<engine::GameObject> meteor(Spawn("Projectiles/Meteorite", {0, 30, 0}));
    engine::Ref<engine::GameObject> marker(meteor->GetComponent<MeteoriteProjectile>()->previsu());
    auto* impact = meteor->transform()->Find("Impact")->gameObject()->GetComponent<engine::ParticleSystem>();
    Step(2.f);
    EXPECT_FALSE(meteor);
    EXPECT_FALSE(marker);
    EXPECT_TRUE(impact->isPlaying());
    EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp());
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp()) << "meteors hurt only the user's dinosaur";
}

} // namespace
} // namespace bosstest
