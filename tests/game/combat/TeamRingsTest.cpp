// The rings under the fighters: the user's dinosaur and its babies on their side's colour,
// sized by their bodies (a long neck, a giant, a baby), none for the fallen, none for the
// computer's side unless asked, and nothing at all with the feedback layer off.
#include <vector>

#include "CombatFixture.h"
#include "engine/render/GroundMarks.h"
#include "game/feel/Feel.h"
#include "game/feel/TeamRings.h"
#include "game/flow/Game.h"

namespace combattest {
namespace {

using Morvane::AllyDino;
using Morvane::EnemyDino;
using Morvane::Feel;
using Morvane::Player;
using Morvane::TeamRings;

class TeamRingsTest : public CombatFixture {
protected:
    void SetUp() override {
        CombatFixture::SetUp();
        game = MakePlayingGame();
        feel = world->CreateGameObject("Feel")->AddComponent<Feel>();
    }
    void TearDown() override {
        Feel::SetEnabled(true);
        CombatFixture::TearDown();
    }
    // The user's dinosaur wearing a body template as its look, as a game starts it.
    Player* UserWearing(const char* body, engine::Vec3 at) {
        engine::GameObject* look = world->CreateGameObject("Look");
        engine::GameObject* model = engine::InstantiateTemplate(body);
        model->transform()->SetParent(look->transform(), false);
        model->SetActive(true); // a part template waits inactive for the assembly
        game->playerDino = look;
        return Spawn("Dinos/Player", at)->GetComponent<Player>(); // adopts the look
    }
    // The marks laid this frame: the rings, or a kill's shockwaves.
    std::vector<engine::GroundMark> Marks(bool waves) {
        std::vector<engine::GroundMark> out;
        if (const std::vector<engine::GroundMark>* marks = engine::GroundMarks::Of(*world))
            for (const engine::GroundMark& m : *marks)
                if (Wave(m) == waves) out.push_back(m);
        return out;
    }
    std::vector<engine::GroundMark> Rings() { return Marks(false); }
    static bool Wave(const engine::GroundMark& m) {
        return m.color.r == Morvane::KillPop::WAVE.r && m.color.g == Morvane::KillPop::WAVE.g &&
               m.color.b == Morvane::KillPop::WAVE.b;
    }
    static bool Own(const engine::GroundMark& m) {
        return m.color.b == TeamRings::OWN.b && m.color.r == TeamRings::OWN.r;
    }
    Morvane::Game* game = nullptr;
    Feel* feel = nullptr;
};

TEST_F(TeamRingsTest, EachBodyHasARingItsSizeAndAGiantsIsFiveTimesIt) {
    float raptor = 0;
    for (const char* body : {"Parts/Bodies/Raptor", "Parts/Bodies/Longneck", "Parts/Bodies/Tank"}) {
        engine::GameObject* model = engine::InstantiateTemplate(body);
        ASSERT_NE(model, nullptr) << body;
        TeamRings rings;
        const float r = rings.Radius(*model->transform());
        EXPECT_GT(r, 1.f) << body << ": the ring shows round the feet";
        EXPECT_LT(r, 3.f) << body << ": and stays near the body";
        if (!raptor)
            raptor = r;
        else
            EXPECT_NE(r, raptor) << body << ": a ring follows its body";
        model->transform()->SetLocalScale(engine::Vec3(5));
        EXPECT_NEAR(rings.Radius(*model->transform()), 5 * r, 0.01f * r) << body << ": a giant's ring";
    }
}

TEST_F(TeamRingsTest, TheUsersSideIsRingedWhereItsModelsStandAndTheFallenAreNot) {
    Player* user = UserWearing("Parts/Bodies/Raptor", {2, 0, 1});
    auto* baby = SpawnDino<AllyDino>("Dinos/AllyBaby", {5, 0, 1});
    auto* enemy = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {-4, 0, 3});
    Frames(2);
    std::vector<engine::GroundMark> rings = Rings();
    ASSERT_EQ(rings.size(), 2u) << "the user's dinosaur and its baby, not the enemy";
    const engine::GroundMark& mine = rings.back(); // the user's lies on top
    EXPECT_TRUE(Own(mine));
    EXPECT_NEAR(glm::distance(mine.at, user->_animator->transform()->position() * engine::Vec3(1, 0, 1)), 0,
                1e-3f);
    EXPECT_TRUE(Own(rings.front()));
    EXPECT_LT(rings.front().radius, mine.radius) << "a baby's ring is smaller";

    feel->showEnemyRings = true;
    Frames(1);
    rings = Rings();
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_FALSE(Own(rings.front())) << "the enemy's ring has the other colour, under the others";
    EXPECT_NEAR(rings.front().at.x, -4, 0.8f);

    for (auto* d : {static_cast<Morvane::IADino*>(baby), static_cast<Morvane::IADino*>(enemy)})
        d->TakeDamage(1e6f);
    Frames(1);
    rings = Rings();
    ASSERT_EQ(rings.size(), 1u) << "the fallen lie without a ring";
    const std::vector<engine::GroundMark> waves = Marks(true);
    ASSERT_EQ(waves.size(), 2u) << "each fall sends a shockwave from its feet";
    EXPECT_NEAR(waves.back().at.x, -4, 0.8f);
    user->TakeDamage(1e6f);
    Frames(1);
    EXPECT_TRUE(Rings().empty()) << "a beaten user's dinosaur too";
}

TEST_F(TeamRingsTest, WithTheLayerOffNoRingIsLaid) {
    UserWearing("Parts/Bodies/Raptor", {0, 0, 0});
    Frames(2);
    ASSERT_EQ(Rings().size(), 1u);
    Feel::SetEnabled(false);
    Frames(1);
    EXPECT_TRUE(Rings().empty());
    Feel::SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Rings().size(), 1u);
    engine::Destroy(feel->gameObject());
    Frames(1);
    EXPECT_TRUE(Rings().empty()) << "nor once the layer is gone";
}

// The user's side's rings point a chevron where each model faces (whichever way it turns) and
// breathe on the game clock: a stopped clock holds them still. The computer's never point.
TEST_F(TeamRingsTest, OwnRingsPointWhereTheirModelsFaceAndBreatheOnTheGameClock) {
    engine::GameObject* fighter = world->CreateGameObject("Fighter");
    engine::GameObject* model = engine::InstantiateTemplate("Parts/Bodies/Raptor");
    ASSERT_NE(model, nullptr);
    model->transform()->SetParent(fighter->transform(), false);
    TeamRings rings;
    for (float yaw : {0.f, 90.f, -135.f, 170.f}) {
        SCOPED_TRACE(yaw);
        model->transform()->SetLocalRotation(glm::angleAxis(glm::radians(yaw), engine::Vec3(0, 1, 0)));
        const engine::Vec3 facing = model->transform()->forward();
        for (TeamRings::Kind kind : {TeamRings::Kind::User, TeamRings::Kind::Ally, TeamRings::Kind::Enemy}) {
            const std::vector<engine::GroundMark> marks =
                rings.Marks({{fighter->transform(), model->transform(), kind}}, 0.3f);
            ASSERT_EQ(marks.size(), 1u);
            const bool own = kind != TeamRings::Kind::Enemy;
            EXPECT_EQ(marks[0].pointer, own);
            if (!own) continue;
            // The mark's chevron points to -z turned by `turn` about the up axis.
            const float a = glm::radians(marks[0].turn);
            EXPECT_NEAR(-std::sin(a), facing.x, 1e-4f);
            EXPECT_NEAR(-std::cos(a), facing.z, 1e-4f);
        }
    }
    const std::vector<TeamRings::Fighter> user{
        {fighter->transform(), model->transform(), TeamRings::Kind::User}};
    const float still = rings.Marks(user, 2.f)[0].radius;
    EXPECT_EQ(rings.Marks(user, 2.f)[0].radius, still) << "a stopped clock holds the ring still";
    float least = still, most = still;
    for (float t = 0; t < TeamRings::BREATH_TIME; t += 0.05f) {
        const float r = rings.Marks(user, t)[0].radius;
        least = std::min(least, r);
        most = std::max(most, r);
    }
    const float size = rings.Radius(*model->transform());
    EXPECT_GT(most - least, size * TeamRings::BREATH) << "it breathes";
    EXPECT_LT(most - least, size * 3 * TeamRings::BREATH) << "gently";
    const std::vector<TeamRings::Fighter> enemy{
        {fighter->transform(), model->transform(), TeamRings::Kind::Enemy}};
    EXPECT_EQ(rings.Marks(enemy, 0.f)[0].radius, rings.Marks(enemy, 0.35f)[0].radius)
        << "an enemy's does not";
}

} // namespace
} // namespace combattest
