// The charge, the shield and the volley from their real templates: where the charge runs and
// where it stops, whom it hits, whom the shield protects and for how long, and the volley's
// exact number of shots, their rhythm and their damage.
#include <vector>

#include "SpellsFixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Effects.h"
#include "game/spells/Projectiles.h"
#include "game/spells/Spell3.h"
#include "game/spells/Spell6.h"

namespace spelltest {
namespace {

using Morvane::Player;
using Morvane::Spell;

// Spells cast from their templates act on live fighters while the clock is stepped, and the tests
// read positions, health and flags between steps. ChargeTest adds ground because the charge looks
// for a reachable point on the nav mesh; the contact, shield and volley tests add none. Where
// damage matters it is set right after the cast, before a frame runs, so the first hit already
// carries it. Spells end on their own, so they are held in references that turn false once the
// object is gone.
class ChargeTest : public SpellsFixture {
protected:
    void SetUp() override {
        SpellsFixture::SetUp();
        // Walkable ground from -100 to 100 on both axes (baked once, cached by its name).
        world->BeginBatch();
        engine::GameObject* ground = world->CreateGameObject("SpellTestGround");
        auto* mesh = ground->AddComponent<engine::MeshCollider>();
        mesh->primitive = "Plane";
        mesh->primitiveSize = {200, 1, 200};
        ground->AddComponent<engine::NavMeshSurface>()->cellSize = 0.5f;
        world->EndBatch();
        ASSERT_NE(engine::NavMesh::Active(), nullptr);
    }
    static engine::Vec2 Xz(engine::Vec3 v) { return {v.x, v.z}; }
};

TEST_F(ChargeTest, RunsToTheFarPointElseTheNearOneElseNowhere) {
    // The far point lies 50 units ahead and the near one 10. From z = 70 the far point would be
    // 120, past the edge at 100, so the charge settles for 80. From 95 even the near point, 105,
    // is off the ground and the caster stays put.
    struct Case {
        const char* what;
        float startZ;
        bool moves;
        float targetZ;
    } cases[] = {
        {"open ground ahead: 50 units", 0, true, 50},
        {"the ground ends 30 units ahead: 10 units", 70, true, 80},
        {"facing the edge of the ground: no charge", 95, false, 95},
    };
    for (const Case& c : cases) {
        Player* p = SpawnPlayer({0, 0, c.startZ});
        auto* agent = p->gameObject()->GetComponent<engine::NavMeshAgent>();
        Frames(2);
        // Read after two frames, so that a shift of the newly spawned caster is not counted as
        // part of the charge.
        const engine::Vec3 start = p->transform()->position();
        engine::Ref<engine::GameObject> spell(p->UseSpell(engine::AssetPath{"Spells/Spell3"}));
        auto* charge = spell->GetComponent<Morvane::Spell3>();
        // A null agent is how the spell shows that it found nowhere to run.
        EXPECT_EQ(charge->ChargingAgent() != nullptr, c.moves) << c.what;
        if (c.moves) {
            EXPECT_NEAR(agent->destination().z, c.targetZ, 0.6f) << c.what;
        }
        Step(0.5f);
        const float run = p->transform()->position().z - start.z;
        if (c.moves) {
            EXPECT_GT(run, 3.f) << c.what << ": the caster runs at its agent's speed";
        } else {
            // Height is left out of the distance, so a small vertical correction does not pass for
            // a charge.
            EXPECT_NEAR(glm::length(Xz(p->transform()->position() - start)), 0, 0.05f) << c.what;
        }
        // The caster is removed and a frame run before the next case spawns its own, so that two
        // players do not share the ground.
        engine::Destroy(p->gameObject());
        Frames(1);
    }
}

TEST_F(ChargeTest, TheChargeStopsWhereTheCasterStandsWhenTheSpellEnds) {
    Player* p = SpawnPlayer();
    auto* agent = p->gameObject()->GetComponent<engine::NavMeshAgent>();
    Frames(2);
    const float cast = engine::Time::time();
    engine::Ref<engine::GameObject> spell(p->UseSpell(engine::AssetPath{"Spells/Spell3"}));
    while (spell)
        Frames(1);
    // The end is noticed at a frame boundary, hence the tolerance of one frame.
    EXPECT_NEAR(engine::Time::time() - cast, Morvane::Spell3::LIFETIME, DT);
    const engine::Vec3 stop = p->transform()->position();
    EXPECT_GT(stop.z, 10.f) << "it was running";
    // Had the spell left the destination at the far point, the agent would go on running after the
    // spell is gone.
    EXPECT_NEAR(glm::length(Xz(agent->destination() - stop)), 0, 0.5f)
        << "the destination is where it stands";
    Step(1.f);
    EXPECT_LT(p->transform()->position().z, 45.f) << "the far point is never reached";
    // The agent may still coast while it brakes, so up to 4 units past the stopping point are
    // accepted.
    EXPECT_NEAR(glm::length(Xz(p->transform()->position() - stop)), 0, 4.f) << "it comes to a halt";
}

class ContactTest : public SpellsFixture {};

TEST_F(ContactTest, TheChargeHitsEachEnemyOnceAndNeverTheUsersSide) {
    Player* p = SpawnPlayer();
    auto* human = Bystander<Morvane::EnemyHuman>("Humans/Human", {1.2f, 0, 1.5f});
    auto* raptor = Bystander<Morvane::EnemyDino>("Dinos/EnemyRaptor", {0, 0, 2.5f});
    // The ally mirrors the human across the charge's path, at the same distance from the caster,
    // so its untouched health comes from its side and not from its place.
    auto* ally = Bystander<Morvane::AllyDino>("Dinos/AllyBaby", {-1.2f, 0, 1.5f});
    auto* boss = Bystander<Morvane::Boss>("Bosses/BossRex", {0, 0, 3.2f});
    const float humanHp = human->Hp(), playerHp = p->CurrentHp();
    engine::Ref<engine::GameObject> spell(p->UseSpell(engine::AssetPath{"Spells/Spell3"}));
    spell->GetComponent<Spell>()->SetCurrentDamage(7);
    Step(1.4f); // everyone stays inside the volume: one hit per entry, not per step
    EXPECT_FLOAT_EQ(human->Hp(), humanHp - 7);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - 7);
    EXPECT_FLOAT_EQ(boss->CurrentHp(), boss->MaxHp() - 7);
    EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp());
    EXPECT_FLOAT_EQ(p->CurrentHp(), playerHp);
    // 1.4 s and 0.2 s make 1.6 s, just past the spell's lifetime.
    Step(0.2f);
    EXPECT_FALSE(spell) << "gone after 1.5 s";

    // The same charge from an enemy's spell point leaves the enemy side alone.
    engine::Transform* point = raptor->transform()->Find("SpellPoint");
    ASSERT_NE(point, nullptr);
    // The last argument marks the spell as an enemy's. Raptor and boss have already lost 7 to the
    // first charge, so the checks below expect that same loss and no more.
    CastFrom(point, "Spells/Spell3", 0.25f, true);
    Step(1.f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - 7);
    EXPECT_FLOAT_EQ(boss->CurrentHp(), boss->MaxHp() - 7);
}

class ShieldTest : public SpellsFixture {};

TEST_F(ShieldTest, AnAllysShieldProtectsTheUsersDinosaurNotTheAlly) {
    // The user's dinosaur stands 20 units from the ally that casts, which shows that the
    // protection does not depend on being near the shield.
    Player* p = SpawnPlayer({20, 0, 0});
    auto* ally = Bystander<Morvane::AllyDino>("Dinos/AllyBaby", {0, 0, 0});
    engine::Transform* point = ally->transform()->Find("SpellPoint");
    ASSERT_NE(point, nullptr);
    CastFrom(point, "Spells/Spell5", 0.5f);
    // No frame has run since the cast: the protection must already be on when the spell is
    // created.
    EXPECT_TRUE(p->_isBuffedDef);
    const float hp = p->CurrentHp();
    p->TakeDamage(50);
    EXPECT_FLOAT_EQ(p->CurrentHp(), hp);
    ally->TakeDamage(10);
    EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp() - 10);
    // Together with the next step this brackets the end of the shield: still on at 2.9 s, off at
    // 3.05 s.
    Step(2.9f);
    EXPECT_TRUE(p->_isBuffedDef);
    Step(0.15f);
    EXPECT_FALSE(p->_isBuffedDef) << "off after 3 s";
    // The same 50 that did nothing before now lands in full, so it was the shield that held it
    // back.
    p->TakeDamage(50);
    EXPECT_FLOAT_EQ(p->CurrentHp(), hp - 50);
}

TEST_F(ShieldTest, OverlappingShieldsEndWithTheFirst) {
    Player* p = SpawnPlayer();
    engine::Ref<engine::GameObject> first(p->UseSpell(engine::AssetPath{"Spells/Spell5"}));
    Step(1.f);
    engine::Ref<engine::GameObject> second(p->UseSpell(engine::AssetPath{"Spells/Spell5"}));
    // The first shield ends 3 s after its cast, the second at 4 s. At 3.05 s the first one's end
    // has cleared the flag they share, though the second has almost a second left.
    Step(2.05f);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second) << "the second shield is still there";
    EXPECT_FALSE(p->_isBuffedDef) << "but the protection went with the first";
    Step(1.f);
    EXPECT_FALSE(second);
    EXPECT_FALSE(p->_isBuffedDef);
}

class VolleyTest : public SpellsFixture {};

TEST_F(VolleyTest, FiresExactlyItsShotsOnTimeWithItsDamageAndEndsWithTheLast) {
    // Three comes first and is not written below, so that round checks the count stored in the
    // template. The start positions, 200 units apart per shot, keep the rounds well away from each
    // other.
    for (int shots : {3, 1, 5}) {
        Player* p = SpawnPlayer({0, 0, -200.f * float(shots)});
        engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{"Spells/Spell6"}));
        auto* spell = spellObject->GetComponent<Morvane::Spell6>();
        if (shots != 3) Write(*spell, "_nbProjectiles", shots);
        spell->SetCurrentDamage(77);
        ASSERT_NE(spell->MuzzleFlash(), nullptr);
        // Held by reference because the spell may take the flash with it when it ends.
        engine::Ref<engine::ParticleSystem> muzzle(spell->MuzzleFlash());
        const engine::Vec3 muzzleAt = spellObject->transform()->position();
        const float castAt = engine::Time::time();

        std::vector<float> fired;
        size_t seen = 0;
        float endedAt = -1;
        for (int f = 0; f < 60 * 4; ++f) {
            Frames(1);
            // Bolts already handled are skipped by index. This works as long as earlier bolts stay
            // in the list and new ones come after them.
            auto bolts = world->FindAllByName("Spell6Bolt");
            for (; seen < bolts.size(); ++seen) {
                fired.push_back(engine::Time::time() - castAt);
                auto* bolt = bolts[seen]->GetComponent<Morvane::BaseProjectile>();
                EXPECT_FLOAT_EQ(bolt->Damage(), 77) << shots;
                EXPECT_EQ(bolts[seen]->transform()->parent(), nullptr) << "a top-level object";
                EXPECT_GT(bolts[seen]->transform()->forward().z, 0.99f) << "facing the spell's forward";
                EXPECT_NEAR(glm::length(bolts[seen]->transform()->position() - muzzleAt), 0, 1.f)
                    << "leaves from the spell";
                // The last shot ends the spell in the same frame, so there is no flash left to
                // check for it.
                if (spellObject) {
                    EXPECT_TRUE(muzzle && muzzle->isPlaying()) << "the muzzle flashes";
                }
            }
            if (!spellObject && endedAt < 0) endedAt = engine::Time::time() - castAt;
        }
        ASSERT_EQ(fired.size(), size_t(shots));
        // Shots are due at 0.35 s and then every 0.5 s: 0.35, 0.85 and 1.35 for three. Five shots
        // end at 2.35 s, well inside the 4 s loop.
        for (int i = 0; i < shots; ++i)
            EXPECT_NEAR(fired[size_t(i)], 0.35f + 0.5f * float(i), 1.5f * DT) << shots << " shot " << i;
        EXPECT_NEAR(endedAt, fired.back(), 1e-4f) << "the spell ends with its last shot";
        // Leftover bolts would be counted as shots of the next round, whose index starts again at
        // 0.
        for (auto* bolt : world->FindAllByName("Spell6Bolt"))
            engine::Destroy(bolt);
        Frames(1);
    }
}

} // namespace
} // namespace spelltest
