// The five boss attacks, each cast by a real boss from its real template: hatching, the
// marked ground strike, the meteor rain, the marked run and the volley.
#include <map>
#include <set>
#include <vector>

#include "BossFixture.h"
#include "engine/assets/Resources.h"
#include "engine/render/Effects.h"
#include "game/combat/Egg.h"
#include "game/combat/EnemyHuman.h"
#include "game/spells/BossSpells.h"
#include "game/spells/Projectiles.h"

namespace bosstest {
namespace {

using Morvane::Boss;

// Each test starts in a playing bare level, spawns a boss that casts one spell and follows that
// spell by stepping time. Objects expected to disappear are held in engine::Ref, which turns false
// once they are destroyed. Tests that loop over cases destroy what they spawned and run a frame,
// so that nothing leaks into the next case.
class BossSpellTest : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        MakePlayingLevel();
    }
    // The boss casts on its first frame; the spell object then lives under its spell point.
    engine::GameObject* Cast(Boss* boss) {
        // BossCastingOnce gives a recovery of 1000 s, so the spell returned here isn't replaced by
        // another cast during a test.
        Frames(1);
        EXPECT_NE(boss->CurrentSpell(), nullptr);
        return boss->CurrentSpell();
    }
    // The eggs stand in a row 8 units apart, for five of them at x = -20, -12, -4, 4 and 12. They
    // are put in the level's list by hand, as the map was set up before they existed.
    void AddEggs(int n) {
        for (int i = 0; i < n; ++i) {
            engine::GameObject* egg = engine::InstantiateTemplate("Props/Egg", level->transform());
            egg->transform()->SetPosition({-20.f + 8.f * float(i), 0, -20});
            game->map->eggList.emplace_back(egg->GetComponent<Morvane::Egg>());
        }
    }
    // An opened egg leaves the level's list but stays in the world, so the count goes through the
    // world and looks at its "Open" child.
    int OpenedEggs() const {
        int n = 0;
        for (auto* egg : world->FindAllByName("Egg"))
            if (egg->transform()->Find("Open")->gameObject()->activeSelf()) ++n;
        return n;
    }
};

TEST_F(BossSpellTest, HatchingOpensUpToThreeEggsAfterTwoSecondsThenEnds) {
    struct Case {
        int eggs, opened;
    };
    // No eggs, fewer than the limit of three, and more than it: with five, three open and two stay
    // in the list.
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{5, 3}}) {
        game->map->eggList.clear();
        AddEggs(c.eggs);
        Boss* boss = BossCastingOnce("Spells/SpellBoss1");
        engine::Ref<engine::GameObject> spell(Cast(boss));
        EXPECT_EQ(boss->animator->currentStateName(), "attack1");
        // The two steps end at about 1.95 s and 2.05 s, on either side of the hatching at 2 s.
        Step(1.95f);
        EXPECT_EQ(OpenedEggs(), 0) << c.eggs << " eggs";
        EXPECT_TRUE(spell);
        Step(0.1f);
        EXPECT_EQ(OpenedEggs(), c.opened) << c.eggs << " eggs";
        EXPECT_EQ(int(game->map->eggList.size()), c.eggs - c.opened) << "opened eggs leave the level's list";
        EXPECT_FALSE(spell) << "gone after hatching, eggs or not";
        engine::Destroy(boss->gameObject());
        // Opened eggs left in the world would be counted by OpenedEggs in the next case, which
        // expects 0 before its own hatching.
        for (auto* egg : world->FindAllByName("Egg"))
            engine::Destroy(egg);
        for (auto* d : world->FindAllByName("EnemyHatchling"))
            engine::Destroy(d);
        Frames(1);
    }
}

TEST_F(BossSpellTest, GroundStrikeHurtsOnlyAUserStandingInItWhenItLands) {
    struct Case {
        bool leaveBeforeHit;
        float damage;
    };
    for (Case c : {Case{false, 25}, Case{true, 0}}) {
        Morvane::Player* player = SpawnPlayer({0, 0, 12}); // inside the strip in front of the boss
        Boss* boss = BossCastingOnce("Spells/SpellBoss2");
        engine::Ref<engine::GameObject> spell(Cast(boss));
        // The marker hangs under the level, not under the spell, so it is fetched from the spell
        // now and watched through its own reference.
        engine::Ref<engine::GameObject> marker(spell->GetComponent<Morvane::SpellBoss2>()->previsu());
        auto* shockwave = spell->GetComponentInChildren<engine::ParticleSystem>();
        Frames(1);
        EXPECT_EQ(marker->transform()->parent(), level->transform());
        EXPECT_NEAR(marker->transform()->position().y, 0.15f, 1e-4f);
        // With the two frames already run, the steps reach about 0.98, 1.08, 1.43, 1.53, 2.88 and
        // 3.08 s. They bracket the start of the strike at 1 s, the hit at 1.5 s and the end at 3
        // s. Changing one step shifts all the later checks.
        Step(0.95f);
        EXPECT_NE(boss->animator->currentStateName(), "attack3") << "not during the preview";
        Step(0.1f);
        EXPECT_EQ(boss->animator->currentStateName(), "attack3") << "the strike starts after 1 s";
        // The move comes after the strike has begun and before it lands, which shows that the
        // position at the hit decides the damage, not the one at the cast.
        if (c.leaveBeforeHit) player->transform()->SetPosition({30, 0, -30});
        Step(0.35f);
        EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp()) << "nothing before 0.5 s into the strike";
        EXPECT_TRUE(marker);
        Step(0.1f);
        EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp() - c.damage)
            << (c.leaveBeforeHit ? "left" : "stayed");
        EXPECT_TRUE(shockwave->isPlaying());
        EXPECT_FALSE(marker) << "the marker goes at the hit";
        Step(1.35f);
        EXPECT_TRUE(spell);
        Step(0.2f);
        EXPECT_FALSE(spell) << "the spell ends at 3 s";
        engine::Destroy(boss->gameObject());
        engine::Destroy(player->gameObject());
        Frames(1);
    }
}

TEST_F(BossSpellTest, WithoutAPreviewTheStrikeStartsOnTheFirstFrame) {
    for (float preview : {0.f, -1.f}) {
        Boss* boss = BossCastingOnce("Spells/SpellBoss2");
        engine::GameObject* spell = Cast(boss);
        // Written between the cast frame and the next one, so the spell already has this preview
        // time when that next frame runs. Zero and a negative value must both count as no preview.
        Write(*spell->GetComponent<Morvane::SpellBoss2>(), "_timerPrevisu", preview);
        Frames(1);
        EXPECT_FALSE(spell->GetComponent<Morvane::SpellBoss2>()->FirstTime()) << preview;
        EXPECT_EQ(boss->animator->currentStateName(), "attack3") << preview;
        engine::Destroy(boss->gameObject());
        Frames(1);
    }
}

TEST_F(BossSpellTest, MeteorRainDropsFiveSalvosOfTenWithinFortyUnitsOfTheOrigin) {
    Boss* boss = BossCastingOnce("Spells/SpellBoss3");
    // This spot is about 42 units from the origin, so a rain centred on the boss would soon break
    // the limit of 40 checked below.
    boss->transform()->SetPosition({30, 0, 30}); // the rain ignores where the boss stands
    engine::Ref<engine::GameObject> spell(Cast(boss));
    // Meteors come and go during the loop. Instance identities count each one once, on the first
    // frame it is seen.
    std::set<int> seen;
    std::map<int, int> perSalvo; // salvo time in frames -> meteors
    // Nine seconds cover the last salvo, due at 8 s and allowed up to ten frames late, which is
    // frame 490 of 540.
    for (int frame = 0; frame < 9 * 60; ++frame) {
        // The search comes before the world advances, so new meteors are measured at their drop
        // height before another frame can move them.
        for (auto* m : world->FindAllByName("Meteorite")) {
            if (!seen.insert(m->GetInstanceID()).second) continue;
            ++perSalvo[frame];
            const engine::Vec3 p = m->transform()->position();
            EXPECT_NEAR(p.y, 30, 1e-3f);
            EXPECT_LE(glm::length(engine::Vec2(p.x, p.z)), 40.001f);
        }
        world->Frame(DT);
    }
    EXPECT_EQ(seen.size(), 50u);
    // Five keys also mean that the ten meteors of a salvo appear together; a salvo spread over two
    // frames would add a sixth.
    ASSERT_EQ(perSalvo.size(), 5u);
    int i = 0;
    for (auto [frame, count] : perSalvo) {
        EXPECT_EQ(count, 10) << "salvo " << i;
        // Each wait ends on the frame after the timer runs out: a frame or two late per salvo.
        EXPECT_NEAR(float(frame) * DT, 2.f * float(i), 2 * (i + 1) * DT) << "salvo " << i;
        ++i;
    }
    EXPECT_FALSE(spell) << "gone after the fifth salvo";
    // The last salvo needs this extra time to fall from its height of 30.
    Step(2.f);
    EXPECT_EQ(CountNamed("Meteorite"), 0u) << "every meteor landed on the floor";
}

TEST_F(BossSpellTest, MarkedRunTramplesHumansOnlyAndLeavesItsMarker) {
    // The user's dinosaur stands between the human at z = 10 and the raptor at z = 16, so the run
    // has all three close together ahead of the boss.
    Morvane::Player* player = SpawnPlayer({0, 0, 14});
    Boss* boss = BossCastingOnce("Spells/SpellBoss4", "Bosses/BossTrike");
    engine::Ref<engine::GameObject> spell(Cast(boss));
    engine::Ref<engine::GameObject> marker(spell->GetComponent<Morvane::SpellBoss4>()->previsu());
    Step(1.1f);
    EXPECT_EQ(boss->animator->currentStateName(), "Run");
    // The targets appear once the run is under way and are disabled so that they stay put. The
    // short step that follows leaves time for one trample of 40, from 100 to 60.
    engine::Ref<Morvane::EnemyHuman> human(
        Spawn("Humans/Human", {0, 0, 10})->GetComponent<Morvane::EnemyHuman>());
    human->SetEnabled(false);
    std::string error;
    // Sturdy enough to survive one trample, so the hit can be read.
    ASSERT_TRUE(engine::WriteField(*human, "_hp", 100, &error)) << error;
    auto* raptor = Spawn("Dinos/EnemyRaptor", {1, 0, 16})->GetComponent<Morvane::EnemyDino>();
    raptor->SetEnabled(false);
    Step(0.1f);
    ASSERT_TRUE(human);
    EXPECT_FLOAT_EQ(human->Hp(), 100 - 40);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp());
    EXPECT_FLOAT_EQ(player->CurrentHp(), player->MaxHp());
    Step(10.f);
    EXPECT_TRUE(spell) << "it lasts as long as the boss";
    // The spell has no end of its own here, so killing the boss is what removes it; the marker, a
    // child of the level, isn't taken along.
    boss->TakeDamage(boss->MaxHp());
    Frames(1);
    EXPECT_FALSE(spell) << "the dying boss removes its current spell";
    EXPECT_TRUE(marker) << "its marker stays with the level";
    EXPECT_EQ(marker->transform()->parent(), level->transform());
}

TEST_F(BossSpellTest, VolleyFiresThreeShotsAtItsTimesCarryingTheSpellsDamage) {
    Boss* boss = BossCastingOnce("Spells/SpellBoss5");
    engine::Ref<engine::GameObject> spell(Cast(boss));
    EXPECT_EQ(boss->animator->currentStateName(), "attack1");
    auto* volley = spell->GetComponent<Morvane::SpellBoss5>();
    // Copied now because the spell is gone after its last shot, while the damage is compared at
    // the end.
    const float damage = volley->CurrentDamage();
    auto* muzzle = spell->transform()->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>();
    std::vector<float> shots;
    for (float t = DT; t < 2.f; t += DT) { // the cast frame counts as the volley's first
        world->Frame(DT);
        const size_t n = CountNamed("FireBallEnemy");
        // A rise in the number of fireballs marks a shot, which relies on the earlier ones still
        // being in flight. The muzzle belongs to the spell, so it is read at the first shot, while
        // the spell still exists.
        if (n > shots.size()) {
            if (shots.empty()) {
                EXPECT_TRUE(muzzle->isPlaying()) << "the muzzle flashes with each shot";
            }
            shots.push_back(t);
        }
    }
    ASSERT_EQ(shots.size(), 3u);
    // The shots are 0.5 s apart. A fourth at that pace would come at 1.85 s, inside the 2 s loop,
    // and fail the count.
    const float expected[] = {0.35f, 0.85f, 1.35f};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(shots[i], expected[i], DT + 1e-3f) << "shot " << i;
    EXPECT_FALSE(spell) << "ends with its last shot";
    for (auto* shot : world->FindAllByName("FireBallEnemy")) {
        auto* p = shot->GetComponent<Morvane::BaseProjectile>();
        EXPECT_FLOAT_EQ(p->Damage(), damage);
        EXPECT_TRUE(p->IsFromEnemy());
        EXPECT_GT(shot->transform()->forward().z, 0.99f) << "fired along the boss's facing";
    }
}

} // namespace
} // namespace bosstest
