// The tornadoes, the dash and the drain from their real templates: who is lifted and for how
// long, the landing after the spell is gone, the dash's legs, hits and untargetable window,
// and the drain's rhythm and its heal through the ordinary damage path.
#include <functional>
#include <vector>

#include "SpellsFixture.h"
#include "engine/core/Tween.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Effects.h"
#include "game/spells/Spell18.h"
#include "game/spells/Spell19.h"

namespace spelltest {
namespace {

using Morvane::EnemyDino;
using Morvane::Player;
using Morvane::Spell;

// Timed spells are cast next to fighters, and the clock is stepped to just before and just after
// each moment that matters. The tornado and drain tests watch the targets, while the dash tests
// watch the caster and the model under it, which does the moving. Damage is set right after the
// cast, before a frame runs. The drain is measured in physics steps rather than frames, through a
// probe component that records what changed since the step before.
class TornadoTest : public SpellsFixture {
protected:
    // True when the behaviour, the agent and the animator are all off. A false result therefore
    // says that at least one of them runs, not that all three do.
    static bool Frozen(EnemyDino* d) {
        auto* agent = d->gameObject()->GetComponent<engine::NavMeshAgent>();
        auto* animator = d->gameObject()->GetComponentInChildren<engine::Animator>();
        return !d->enabled() && !agent->enabled() && !animator->enabled();
    }
};

TEST_F(TornadoTest, LiftsEnemyDinosaursForThreeSecondsAndHitsBossesAtOnce) {
    Player* p = SpawnPlayer();
    // StillEnemy and not Bystander: the latter switches the behaviour off, and the checks with
    // Frozen need it to be on before the lift and after the landing.
    EnemyDino* raptor = StillEnemy({4, 0, 0});
    auto* ally = Bystander<Morvane::AllyDino>("Dinos/AllyBaby", {-4, 0, 0});
    auto* human = Bystander<Morvane::EnemyHuman>("Humans/Human", {0, 0, -4});
    auto* boss = Bystander<Morvane::Boss>("Bosses/BossRex", {0, 0, 7});
    EnemyDino* far = StillEnemy({25, 0, 0});
    const float humanHp = human->Hp(), bossY = boss->transform()->position().y;
    Spell* spell = p->UseSpell(engine::AssetPath{"Spells/Spell17"})->GetComponent<Spell>();
    // The boss is to lose 20 * 1.5 = 30 in the first frame, the raptor the plain 20 when it lands.
    spell->SetCurrentDamage(20);
    Frames(1);
    EXPECT_FLOAT_EQ(boss->CurrentHp(), boss->MaxHp() - 30) << "1.5 times the damage, at once";
    EXPECT_FLOAT_EQ(boss->transform()->position().y, bossY);
    // Kill serves as a probe here: a false result is taken to mean that no tween was moving the
    // transform.
    EXPECT_FALSE(engine::tween::Kill(boss->transform())) << "the boss is not lifted";
    // The ally and the human stand 4 units away like the raptor, so they are spared for what they
    // are; the last one stands 25 units away and is spared for its distance.
    for (auto* untouched : {static_cast<engine::Component*>(ally), static_cast<engine::Component*>(human),
                            static_cast<engine::Component*>(p), static_cast<engine::Component*>(far)})
        EXPECT_FALSE(engine::tween::Kill(untouched->transform())) << untouched->gameObject()->name;
    EXPECT_FLOAT_EQ(human->Hp(), humanHp);
    EXPECT_EQ(CountNamed("Spell17Tornado"), 1u);

    const engine::Vec3 start = raptor->transform()->position();
    EXPECT_TRUE(Frozen(raptor));
    // 0.3 s before the landing the raptor must hang at full height, 6 units above its start.
    Step(2.7f);
    EXPECT_TRUE(Frozen(raptor)) << "no walking, attacking or animation in the air";
    EXPECT_NEAR(raptor->transform()->position().y, start.y + 6, 0.1f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp()) << "no damage before the landing";
    // This brings the time to just over 3.1 s, so the landing has happened: control is given back,
    // the damage falls and the ground effect appears.
    Step(0.4f);
    EXPECT_FALSE(Frozen(raptor));
    EXPECT_NEAR(raptor->transform()->position().y, start.y, 1e-3f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - 20);
    EXPECT_EQ(CountNamed("Spell17GroundExplo"), 1u);
    EXPECT_FLOAT_EQ(far->CurrentHp(), far->MaxHp()) << "out of range";
    EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp());
}

// Both dinosaurs are in the air when the spell and one of them are destroyed after 1 s. The
// landing of the other must not need the spell object, so its damage has to be kept elsewhere.
TEST_F(TornadoTest, ALandingOutlivesTheSpellButNotTheDinosaur) {
    Player* p = SpawnPlayer();
    EnemyDino* kept = StillEnemy({3, 0, 0});
    EnemyDino* gone = StillEnemy({-3, 0, 0});
    engine::Ref<engine::GameObject> spell(p->UseSpell(engine::AssetPath{"Spells/Spell17"}));
    spell->GetComponent<Spell>()->SetCurrentDamage(15);
    Step(1.f);
    engine::Destroy(spell.get());
    engine::Destroy(gone->gameObject());
    // 1 s and 2.2 s make 3.2 s, past the 3 s lift.
    Step(2.2f);
    EXPECT_FALSE(spell);
    EXPECT_FALSE(Frozen(kept));
    EXPECT_FLOAT_EQ(kept->CurrentHp(), kept->MaxHp() - 15) << "the damage the spell had when it was cast";
    EXPECT_EQ(CountNamed("Spell17GroundExplo"), 1u) << "only the dinosaur still there lands";
}

class DashTest : public SpellsFixture {
protected:
    // The user's dinosaur with an assembled look: its body carries the model anchor.
    Player* PlayerWithModel() {
        Player* p = SpawnPlayer();
        model = Spawn("Parts/Bodies/Raptor")->transform();
        model->SetParent(p->transform(), false);
        return p;
    }
    // Null until PlayerWithModel has run. It points at the body placed under the player and does
    // not own it.
    engine::Transform* model = nullptr;
};

TEST_F(DashTest, ThreeWaypointsMakeFourLegsFourHitsAndAnUntargetableWindow) {
    Player* p = PlayerWithModel();
    EnemyDino* raptor = StillEnemy({0, 0, 2});
    engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{"Spells/Spell18"}));
    // The new path is written before a frame runs, so the dash has not yet set off along the
    // template's own waypoints.
    auto* dash = spellObject->GetComponent<Morvane::Spell18>();
    // A tight path: every mid-leg point is within reach of the raptor.
    Write(*dash, "_listPos", nlohmann::json::array({{1, 0, 1}, {-1, 0, 2}, {0, 0, 3}}));
    dash->SetCurrentDamage(10);

    // These are plain clock readings, later compared with times counted from the cast, so the test
    // needs the clock to stand at about zero when the spell is used.
    float firstUntargetable = -1, lastUntargetable = -1, endedAt = -1;
    std::vector<float> hits;
    float hp = raptor->CurrentHp();
    const float playerHp = p->CurrentHp();
    for (int f = 0; f < 60 * 2; ++f) {
        Frames(1);
        const float now = engine::Time::time();
        if (!p->isTargetable) {
            if (firstUntargetable < 0) firstUntargetable = now;
            lastUntargetable = now;
            // Hurts the dinosaur in each frame of the window; the unchanged health at the end
            // proves that none of it landed.
            p->TakeDamage(5);
        }
        // A hit is seen as a drop in health since the last one. Two hits in one frame would count
        // once, which the total of 40 below would not reveal but the count of four would.
        if (raptor->CurrentHp() < hp) hits.push_back(now), hp = raptor->CurrentHp();
        if (!spellObject && endedAt < 0) endedAt = now;
        if (f == 0) {
            EXPECT_EQ(dash->Trail()->transform()->parent(), model) << "the trail follows the model";
        }
    }
    // One leg takes 0.4 s. The window runs from the middle of the second leg, 0.6 s, to the end of
    // the third, 1.2 s; hits fall in mid-leg at 0.2, 0.6, 1.0 and 1.4 s; the fourth leg ends at
    // 1.6 s.
    const float d = 0.4f;
    EXPECT_NEAR(firstUntargetable, 1.5f * d, 1.5f * DT);
    EXPECT_NEAR(lastUntargetable, 3 * d, 1.5f * DT);
    EXPECT_FLOAT_EQ(p->CurrentHp(), playerHp) << "nothing hurts it meanwhile";
    ASSERT_EQ(hits.size(), 4u);
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_NEAR(hits[i], d * (float(i) + 0.5f), 3 * DT) << "leg " << i;
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - 40);
    EXPECT_NEAR(endedAt, 4 * d, 4 * DT);
    EXPECT_EQ(CountNamed("Spell18Explosion"), 8u) << "two explosions per leg";
    EXPECT_TRUE(p->isTargetable);
    EXPECT_NEAR(glm::length(model->localPosition()), 0, 1e-3f) << "settled back on the anchor";
    EXPECT_TRUE(world->FindAllByName("Trail").empty()) << "the trail is gone";
}

TEST_F(DashTest, TheModelRunsThroughTheWaypointsAndBack) {
    Player* p = PlayerWithModel();
    p->UseSpell(engine::AssetPath{"Spells/Spell18"})->GetComponent<Morvane::Spell18>();
    // The template's three waypoints, then the way back to the anchor. They are compared with the
    // model's local position, so they are relative to the player.
    const std::vector<engine::Vec3> path = {{3, 0, 7}, {-3, 0, 12}, {0, 0, 17}, {0, 0, 0}};
    for (size_t leg = 0; leg < path.size(); ++leg) {
        // One step is one leg, so the model is sampled as it reaches each point.
        Step(0.4f);
        EXPECT_NEAR(glm::length(model->localPosition() - path[leg]), 0, 0.6f) << "end of leg " << leg;
    }
}

TEST_F(DashTest, ACasterWithoutAModelAnchorDoesNotDash) {
    // No body is attached here, unlike in PlayerWithModel, so the spell finds nothing to move. It
    // must give up within two frames and leave the caster targetable.
    Player* p = SpawnPlayer();
    engine::Ref<engine::GameObject> spell(p->UseSpell(engine::AssetPath{"Spells/Spell18"}));
    Frames(2);
    EXPECT_FALSE(spell);
    EXPECT_TRUE(p->isTargetable);
    EXPECT_TRUE(engine::Debug::Contains("no model anchor"));
}

// Runs first in every physics step and so sees what the previous step's trigger calls did.
class StepProbe final : public engine::Component {
public:
    DINO_COMPONENT(StepProbe, engine::Component)
    void FixedUpdate() override { onStep(step++); }
    // Does nothing by default, so a step that runs before a test sets its own callback is
    // harmless.
    std::function<void(int)> onStep = [](int) {};
    int step = 0;
};

class DrainTest : public SpellsFixture {};

TEST_F(DrainTest, DrainsOneStepAfterListingThenEveryPointThreeSecondsAndHealsByOne) {
    Player* p = SpawnPlayer();
    // Health is taken off first, so that the heal has room to show.
    p->TakeDamage(100);
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
    auto* ally = Bystander<Morvane::AllyDino>("Dinos/AllyBaby", {-3, 0, 0});
    engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{"Spells/Spell19"}));
    engine::Ref<Morvane::Spell19> drain(spellObject->GetComponent<Morvane::Spell19>());
    drain->SetCurrentDamage(4);

    int listedStep = -1;
    std::vector<int> drainSteps;
    float hp = raptor->CurrentHp(), playerHp = p->CurrentHp();
    auto* probe = world->CreateGameObject("Probe")->AddComponent<StepProbe>();
    // The callback holds the test's locals by reference, so they must outlive the steps in which
    // it is called.
    probe->onStep = [&](int step) {
        const int previous = step - 1; // the step whose trigger calls are now done
        // The spell ends after 2 s while the probe runs on, so the reference is tested before the
        // target count is read.
        if (listedStep < 0 && drain && drain->TargetCount() > 0) listedStep = previous;
        if (raptor->CurrentHp() >= hp) return;
        drainSteps.push_back(previous);
        EXPECT_FLOAT_EQ(raptor->CurrentHp(), hp - 4);
        EXPECT_FLOAT_EQ(p->CurrentHp(), playerHp + 1) << "one health per drain";
        EXPECT_EQ(CountNamed("Spell19Drain"), drainSteps.size()) << "a burst on the target per drain";
        // The marks move on after each drain, so the next one is measured on its own: 4 off the
        // raptor and 1 onto the player.
        hp = raptor->CurrentHp(), playerHp = p->CurrentHp();
    };
    Step(2.2f);
    EXPECT_FALSE(spellObject) << "gone after 2 s";
    ASSERT_GE(listedStep, 0);
    // Even with gaps of 16 steps, or 0.32 s, five gaps take 1.6 s, so six drains fit into the 2 s.
    ASSERT_GE(drainSteps.size(), 6u);
    EXPECT_EQ(drainSteps[0], listedStep + 1) << "the first drain on the step after the listing";
    // 0.3 s counted down in physics steps of 0.02 s: 15 steps, or 16 when the float sum falls short.
    for (size_t i = 1; i < drainSteps.size(); ++i) {
        const int gap = drainSteps[i] - drainSteps[i - 1];
        EXPECT_TRUE(gap == 15 || gap == 16) << "drain " << i << " after " << gap << " steps";
    }
    EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp());
}

TEST_F(DrainTest, AShieldedDinosaurGainsNothingButTheTargetsAreStillDrained) {
    Player* p = SpawnPlayer();
    p->TakeDamage(100);
    auto* boss = Bystander<Morvane::Boss>("Bosses/BossRex", {0, 0, 4});
    // The shield goes up before the drain, and its 3 s cover the whole second that is measured.
    p->UseSpell(engine::AssetPath{"Spells/Spell5"});
    p->UseSpell(engine::AssetPath{"Spells/Spell19"})->GetComponent<Spell>()->SetCurrentDamage(4);
    const float hp = p->CurrentHp();
    Step(1.f);
    // Strictly more than two drains of 4 must have landed, so at least three, which agrees with
    // the number of bursts below.
    EXPECT_LT(boss->CurrentHp(), boss->MaxHp() - 4 * 2) << "the boss is drained";
    EXPECT_FLOAT_EQ(p->CurrentHp(), hp) << "no health while shielded";
    EXPECT_GE(CountNamed("Spell19Drain"), 3u) << "a burst on each drained target";
}

} // namespace
} // namespace spelltest
