// The boss: its attack pattern and recovery times, when it turns toward the user's
// dinosaur, the damage it hands its spells, healing, damage over time and its death.
#include <utility>
#include <vector>

#include "BossFixture.h"
#include "engine/assets/Registry.h"
#include "game/combat/CombatLinks.h"

namespace bosstest {
namespace {

using Morvane::Boss;

class BossTest : public BossFixture {
protected:
    // (time, spell name) of every cast over `seconds`.
    std::vector<std::pair<float, std::string>> CastsOver(Boss* boss, float seconds) {
        std::vector<std::pair<float, std::string>> casts;
        int last = 0; // instance identities: a new spell may reuse a destroyed one's memory
        for (float t = 0; t < seconds; t += DT) {
            world->Frame(DT);
            engine::GameObject* spell = boss->CurrentSpell();
            if (spell && spell->GetInstanceID() != last) {
                last = spell->GetInstanceID();
                casts.emplace_back(t, spell->name);
            }
        }
        return casts;
    }
};

TEST_F(BossTest, PatternPicksSpellsAndRecoveryTimesByEntry) {
    // Three cheap spells told apart by name; pattern [0, 2, 1] with recoveries [4, 6, 3].
    Boss* boss =
        SpawnBoss({"Spells/SpellBoss1", "Spells/SpellBoss3", "Spells/SpellBoss5"}, {4, 6, 3}, {0, 2, 1});
    auto casts = CastsOver(boss, 27.5f);
    const std::vector<std::pair<float, std::string>> expected = {
        {0, "SpellBoss1"},  {4, "SpellBoss5"},  {7, "SpellBoss3"}, {13, "SpellBoss1"},
        {17, "SpellBoss5"}, {20, "SpellBoss3"}, {26, "SpellBoss1"}};
    ASSERT_EQ(casts.size(), expected.size());
    for (size_t i = 0; i < casts.size(); ++i) {
        EXPECT_EQ(casts[i].second, expected[i].second) << "cast " << i;
        // Each recovery ends on the frame after the timer runs out: a frame or two late per cast.
        EXPECT_NEAR(casts[i].first, expected[i].first, 2 * (i + 1) * DT) << "cast " << i;
    }
}

TEST_F(BossTest, TurnsTowardTheUserOnlyDuringTheLastTwoSecondsOfARecovery) {
    struct Case {
        float recovery;
        float firstTurn; // seconds after the cast
    };
    for (Case c : {Case{1.5f, 0.f}, Case{10.f, 8.f}}) {
        Morvane::MVBehaviour::ResetSharedReferences();
        Morvane::Player* player = SpawnPlayer({30, 0, 0});
        Boss* boss = SpawnBoss({"Spells/SpellBoss1"}, {c.recovery}, {0});
        Frames(1); // the cast
        engine::Quat start = boss->transform()->rotation();
        float turnedAt = -1;
        for (float t = 0; t < c.recovery - 0.1f; t += DT) {
            world->Frame(DT);
            if (turnedAt < 0 && std::abs(glm::dot(boss->transform()->rotation(), start)) < 1 - 1e-6f)
                turnedAt = t;
        }
        EXPECT_NEAR(turnedAt, c.firstTurn, 2 * DT) << "recovery " << c.recovery;
        const engine::Vec3 f = boss->transform()->forward();
        EXPECT_GT(f.x, 0.5f) << "recovery " << c.recovery << ": it turned toward the user's dinosaur";
        engine::Destroy(boss->gameObject());
        engine::Destroy(player->gameObject());
        Frames(1);
    }
}

TEST_F(BossTest, SpellsGetAQuarterOfTheirBaseDamageAndTheEnemySide) {
    Boss* boss = BossCastingOnce("Spells/SpellBoss5");
    Frames(1);
    auto* spell = boss->CurrentSpell()->GetComponent<Morvane::Spell>();
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->transform()->parent(), boss->transform()->Find("SpellPoint"));
    EXPECT_TRUE(spell->isEnemySpell);
    EXPECT_FLOAT_EQ(spell->CurrentDamage(), spell->baseDamage * 0.25f);
    EXPECT_EQ(spell->EnemyDinoName(), "--ThisIsNotADinoName--");
    Write(*spell, "baseDamage", 10);
    spell->SetDamageMul(Boss::SPELL_DAMAGE_MUL);
    EXPECT_FLOAT_EQ(spell->CurrentDamage(), 2.5f);
}

TEST_F(BossTest, HealingStopsAtFullHealthAndDamageOverTimeStopsAtDeath) {
    Boss* boss = BossCastingOnce("Spells/SpellBoss1");
    boss->SetEnabled(false);
    boss->TakeDamage(-50);
    EXPECT_FLOAT_EQ(boss->CurrentHp(), boss->MaxHp());
    boss->TakeDamage(boss->MaxHp() - 30);
    // Through the registered entry point, as the user's spells reach bosses.
    Morvane::links::DamageBossOverTime(boss, 5, 10);
    // The dead boss removes its component at the end of that frame: watch it through a ref.
    engine::Ref<Boss> alive(boss);
    float lastHp = boss->CurrentHp();
    for (int i = 0; i < 30 && alive; ++i) {
        Step(1.f / 60.f);
        if (alive) lastHp = alive->CurrentHp();
    }
    EXPECT_FALSE(alive) << "six ticks of 5 killed it";
    EXPECT_FLOAT_EQ(lastHp, 5) << "five ticks left 5; the sixth killed it and the boss went";
}

TEST_F(BossTest, DeathCountsTheKillAndRemovesTheBodyAfterItsDeathTime) {
    MakePlayingLevel();
    engine::Ref<engine::GameObject> body(Spawn("Bosses/BossRex"));
    Boss* boss = body->GetComponent<Boss>();
    Frames(2);
    EXPECT_EQ(game->maxEnemy(), 1) << "counted on its first frame";
    engine::Ref<engine::GameObject> spell(boss->CurrentSpell());
    ASSERT_TRUE(spell);
    const float deathTime = Read(*boss, "_deathTime").get<float>();
    engine::Animator* animator = boss->animator.get();
    const engine::Json hp =
        (*engine::ComponentRegistry::FindMethod("Boss", "TakeDamage"))(*boss, engine::Json::array({10000}));
    EXPECT_LE(hp.get<float>(), 0);
    Frames(1);
    EXPECT_EQ(game->killNumber(), 1);
    EXPECT_FALSE(spell) << "its current spell goes with it";
    EXPECT_EQ(body->GetComponent<Boss>(), nullptr);
    EXPECT_EQ(body->GetComponentByTypeName("NavMeshAgent"), nullptr);
    EXPECT_EQ(animator->currentStateName(), "dying");
    Step(deathTime - 0.1f);
    EXPECT_TRUE(body) << "the body stays while it plays dying";
    Step(0.2f);
    EXPECT_FALSE(body);
}

TEST_F(BossTest, ABossDyingMidRunFallsWhereItsModelIsNotBackAtTheStart) {
    MakePlayingLevel();
    Morvane::Boss* boss = BossCastingOnce("Spells/SpellBoss1", "Bosses/BossTrike");
    Frames(2);
    engine::Transform* model = boss->animator->transform();
    const engine::Vec3 start = boss->transform()->position();
    boss->animator->Play("Run", 0.55f); // near the far end of the run
    Frames(1);
    const engine::Vec3 reached = model->position();
    ASSERT_GT(glm::distance(reached, start), 5.f) << "the run carries the model ahead";
    boss->TakeDamage(boss->MaxHp() * 2);
    engine::Transform* body = boss->transform();
    Frames(30);
    EXPECT_LT(
        glm::distance(glm::vec2(model->position().x, model->position().z), glm::vec2(reached.x, reached.z)),
        1.f)
        << "the dying boss stays where it fell";
    EXPECT_LT(glm::distance(body->position(), model->position()), 1.5f);
}

} // namespace
} // namespace bosstest
