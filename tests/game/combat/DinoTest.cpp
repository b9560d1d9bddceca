// Computer dinosaurs from their real templates: attack patterns and recovery times, the
// multipliers they hand their spells, damage over time, kill counting and the sight volume.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CombatFixture.h"
#include "engine/assets/Resources.h"
#include "engine/core/DetailFocus.h"
#include "engine/render/RenderComponents.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/LifeBarUi.h"

namespace combattest {
namespace {

using Morvane::AllyDino;
using Morvane::EnemyDino;
using Morvane::IADino;
using Morvane::Spell;

// Puts computer dinosaurs from their templates into a chosen situation and follows them frame by
// frame through attacks, damage, death and sight. To test attacks without depending on sight, a
// test runs one frame so the dinosaur starts, then sets its target and its ATTACK state by hand;
// the sight tests instead move fighters around and let the dinosaur choose. Dying removes the
// dinosaur component before the body, so tests that go past a death hold a Ref and check it again
// after every frame. Kill and enemy counts are compared with values taken beforehand, because one
// game serves several cases.
class DinoTest : public CombatFixture {
protected:
    // A foe that never fights back: an empty object the dinosaur is pointed at.
    engine::GameObject* Dummy(engine::Vec3 at) {
        engine::GameObject* go = world->CreateGameObject("Dummy");
        go->transform()->SetPosition(at);
        return go;
    }
};

TEST_F(DinoTest, EveryFighterSpellAndEffectTemplateLoadsCleanly) {
    // The area, contact and dinosaur spells (the bosses' spells need a boss to cast them).
    std::vector<std::string> paths;
    for (const char* n : {"1", "2", "4", "7", "8", "9", "11", "13", "14", "15", "Enemy1", "Enemy2"})
        paths.push_back(std::string("Spells/Spell") + n);
    for (const char* folder : {"Dinos", "Effects"}) {
        auto found = engine::Resources::ListFolder(folder, {".json"});
        // An empty folder would leave nothing to check and the test would pass without loading a
        // template.
        EXPECT_FALSE(found.empty()) << folder;
        paths.insert(paths.end(), found.begin(), found.end());
    }
    for (const std::string& path : paths) {
        // Cleared for each template so that an error or an unknown name is blamed on the path that
        // caused it.
        engine::Debug::ClearCapture();
        engine::GameObject* go = engine::InstantiateTemplate(path);
        EXPECT_NE(go, nullptr) << path;
        // Runs the first updates as well, to catch errors that appear only after loading.
        Frames(2);
        EXPECT_EQ(engine::Debug::ErrorCount(), 0) << path;
        EXPECT_FALSE(engine::Debug::Contains("unknown")) << path;
        if (go) engine::Destroy(go);
        Frames(1);
    }
}

TEST_F(DinoTest, PatternZeroOneOneUsesBothRecoveryTimesInOrder) {
    auto* trex = SpawnDino<EnemyDino>("Dinos/EnemyTrex", {0, 0, 0});
    ASSERT_NE(trex, nullptr);
    engine::GameObject* foe = Dummy({0, 0, 3});
    Frames(1);
    // The dummy isn't a fighter that sight would pick, so the target and the state are set
    // directly. The frame before lets the dinosaur start first.
    trex->_target = foe;
    trex->currentState = IADino::StateIA::ATTACK;

    struct Cast {
        int frame;
        std::string spell;
        bool attack2;
    };
    std::vector<Cast> casts;
    int last = 0; // instance identity: a new spell may reuse a freed one's address
    // Watches 14 s. The fifth cast is due 2 + 3 + 3 + 2 = 10 s after the first, which leaves room
    // for a late start.
    for (int f = 0; f < 60 * 14; ++f) {
        Frames(1);
        engine::GameObject* s = trex->CurrentSpell();
        // A spell lives for many frames, so only a new instance is recorded as a cast.
        if (s && s->GetInstanceID() != last) {
            casts.push_back(
                {f, s->GetComponent<Spell>()->TypeName(), trex->animator()->IsInState("attack2")});
            last = s->GetInstanceID();
        }
    }
    // Pattern [0, 1, 1], recovery times [2, 3]: 0 at t, 1 at t+2, 1 at t+5, 0 at t+8, 1 at t+10.
    ASSERT_GE(casts.size(), 5u);
    const char* spells[] = {"SpellEnemy1", "SpellEnemy2", "SpellEnemy2", "SpellEnemy1", "SpellEnemy2"};
    // The wait belongs to the attack just made: 2 s after attack 0 and 3 s after attack 1. If the
    // recovery times simply took turns, the gaps would be 2, 3, 2, 3 instead.
    const float gaps[] = {2, 3, 3, 2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(casts[i].spell, spells[i]) << "cast " << i;
        // The pattern has three entries and only its first is attack 0, so casts 0 and 3 use the
        // first animation and casts 1, 2 and 4 use attack2.
        EXPECT_EQ(casts[i].attack2, i % 3 != 0) << "cast " << i;
    }
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR((casts[i + 1].frame - casts[i].frame) * DT, gaps[i], 2.5f * DT) << "gap " << i;
}

// A level keeps its enemies in a spawn group that is revealed when play starts: each enemy
// wakes inside a hierarchy being switched on. Wandering, chasing and striking must show on
// the look's animator for every enemy kind.
TEST_F(DinoTest, EveryEnemyKindAnimatesItsWalkRunAndAttacks) {
    for (const std::string& path : engine::Resources::ListFolder("Dinos", {".json"})) {
        if (path.find("Dinos/Enemy") != 0) continue;
        SCOPED_TRACE(path);
        engine::GameObject* group = world->CreateGameObject("ToSpawn");
        group->SetActive(false);
        engine::GameObject* go = engine::InstantiateTemplate(path, group->transform());
        ASSERT_NE(go, nullptr);
        group->SetActive(true);
        auto* dino = go->GetComponent<EnemyDino>();
        ASSERT_NE(dino, nullptr);
        ASSERT_NE(dino->animator(), nullptr) << "no animator found at wake";
        auto states = [&](int frames) {
            std::set<std::string> seen;
            for (int f = 0; f < frames; ++f) {
                Frames(1);
                seen.insert(dino->animator()->currentStateName());
            }
            return seen;
        };
        EXPECT_TRUE(states(10).count("walk")) << "wandering";

        engine::GameObject* foe = Dummy({0, 0, 30});
        dino->_target = foe;
        dino->currentState = IADino::StateIA::ATTACK;
        EXPECT_TRUE(states(10).count("run")) << "chasing";

        foe->transform()->SetPosition(go->transform()->position() + engine::Vec3(0, 0, 2));
        std::set<std::string> striking = states(60 * 12);
        EXPECT_TRUE(striking.count("attack1")) << "striking";
        const nlohmann::json pattern = Read(*dino, "_pattern");
        const bool second = std::any_of(pattern.begin(), pattern.end(), [](const auto& p) { return p != 0; });
        EXPECT_EQ(striking.count("attack2") > 0, second) << "striking, pattern " << pattern.dump();
        engine::Destroy(group);
        engine::Destroy(foe);
        Frames(1);
    }
}

TEST_F(DinoTest, SpellsGetTheSideAndMultiplierOfTheirCaster) {
    struct Case {
        const char* path;
        bool enemySpell;
        // Share of the spell's base damage that this caster deals: a base of 100 would become 25
        // for the raptor and 5 for the hatchling.
        float mul;
    } cases[] = {
        {"Dinos/EnemyRaptor", true, 0.25f},
        {"Dinos/EnemyHatchling", true, 0.05f},
        {"Dinos/AllyBaby", false, 0.5f},
    };
    for (const Case& c : cases) {
        engine::GameObject* go = Spawn(c.path, {0, 0, 0});
        auto* dino = go->GetComponent<IADino>();
        Frames(1);
        dino->_target = Dummy({0, 0, 2});
        dino->currentState = IADino::StateIA::ATTACK;
        // One frame in ATTACK with a target is enough for the first cast; no recovery time comes
        // before it.
        Frames(1);
        ASSERT_NE(dino->CurrentSpell(), nullptr) << c.path;
        auto* spell = dino->CurrentSpell()->GetComponent<Spell>();
        EXPECT_EQ(spell->isEnemySpell, c.enemySpell) << c.path;
        EXPECT_FLOAT_EQ(spell->CurrentDamage(), spell->baseDamage * c.mul) << c.path;
        EXPECT_EQ(spell->EnemyDinoName(), dino->dinoName) << c.path;
        EXPECT_EQ(dino->CurrentSpell()->transform()->parent()->gameObject()->name, "SpellPoint");
        engine::Destroy(go);
        Frames(1);
    }
}

TEST_F(DinoTest, NegativeDamageHealsOnlyUpToTheMaximum) {
    auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    // At full health the healing has no effect. After the loss of 30 below, healing 50 gives back
    // just those 30 and the other 20 are lost.
    raptor->TakeDamage(-50);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp());
    raptor->TakeDamage(30);
    raptor->TakeDamage(-50);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp());
}

TEST_F(DinoTest, LifeBarsShowTheHealthFraction) {
    auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    Morvane::Player* p = SpawnPlayer({10, 0, 0});
    p->SetPlayerStats(400, 1, 25);
    auto* dinoBar = raptor->gameObject()->GetComponentInChildren<Morvane::LifeBarUi>();
    auto* playerBar = p->gameObject()->GetComponentInChildren<Morvane::LifeBarUi>();
    ASSERT_NE(dinoBar, nullptr);
    ASSERT_NE(playerBar, nullptr);
    // A quarter of the raptor's life and 100 of the player's 400 both leave three quarters, so the
    // two bars must show the same fraction.
    raptor->TakeDamage(raptor->MaxHp() / 4);
    p->TakeDamage(100);
    EXPECT_NEAR(dinoBar->fillAmount(), 0.75f, 1e-4f);
    EXPECT_NEAR(playerBar->fillAmount(), 0.75f, 1e-4f);
    const engine::Color fill = playerBar->image()->color();
    Frames(1);
    EXPECT_EQ(playerBar->image()->color(), fill) << "the bar does not flash with the body";
    // Far more than the missing 100, so the bar must stop at full.
    p->Heal(1000);
    EXPECT_NEAR(playerBar->fillAmount(), 1.f, 1e-4f);
}

// Bars face the camera every frame near the detail focus, and on their turns far from it.
TEST_F(DinoTest, LifeBarsTurnToTheCameraEveryFrameNearTheFocusAndInTurnsFarAway) {
    engine::GameObject* eye = world->CreateGameObject("Eye");
    eye->AddComponent<engine::Camera>();
    engine::DetailFocus::Set({0, 0, 0}, 30);
    struct Case {
        // The first place is at the focus and the second lies well outside its radius of 30. Near
        // the focus all 8 frames must turn the bar; far away only a few may.
        engine::Vec3 at;
        int minTurns, maxTurns; // over 8 frames, the camera moving each frame
    } cases[] = {{{0, 0, 0}, 8, 8}, {{100, 0, 0}, 1, 3}};
    for (const Case& c : cases) {
        auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", c.at);
        auto* bar = raptor->gameObject()->GetComponentInChildren<Morvane::LifeBarUi>();
        ASSERT_NE(bar, nullptr);
        // The facing is applied two levels above the bar's image, so this is the transform whose
        // rotation is measured.
        engine::Transform* pivot = bar->transform()->parent()->parent();
        Frames(1);
        int turns = 0;
        for (int i = 0; i < 8; ++i) {
            // The sine shifts the camera sideways by a different amount each frame, so a bar that
            // faces it has to turn every time.
            eye->transform()->SetPosition(c.at + engine::Vec3(std::sin(float(i)) * 20, 10, -20));
            const engine::Quat before = pivot->rotation();
            Frames(1);
            // The dot product of two unit quaternions is the cosine of half the angle between
            // them, so this counts turns of more than about half a degree.
            if (glm::dot(before, pivot->rotation()) < 0.99999f) ++turns;
        }
        EXPECT_GE(turns, c.minTurns) << c.at.x;
        EXPECT_LE(turns, c.maxTurns) << c.at.x;
        engine::Destroy(raptor->gameObject());
        Frames(1);
    }
    // The focus is static and would stay in force for the tests that follow.
    engine::DetailFocus::Set({0, 0, 0}, 0);
}

// A hit tints the body (never the life bar) for a moment; a hit during the flash pushes its
// end back, and the body gets its own colours back, not the tint.
TEST_F(DinoTest, HitsFlashTheBodyAndAHitDuringTheFlashExtendsIt) {
    auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    auto* fb = raptor->gameObject()->GetComponent<Morvane::HitFeedback>();
    ASSERT_NE(fb, nullptr);
    auto* torso = raptor->gameObject()
                      ->transform()
                      ->Find("Model/Body/Torso")
                      ->gameObject()
                      ->GetComponent<engine::MeshRenderer>();
    auto* bar = raptor->gameObject()->GetComponentInChildren<Morvane::LifeBarUi>();
    ASSERT_NE(torso, nullptr);
    const engine::Color body = torso->color(), barColour = bar->image()->color();
    raptor->TakeDamage(1);
    EXPECT_TRUE(fb->IsFlashing());
    EXPECT_EQ(torso->color(), fb->Flashed(body)) << "a white added over its own colour";
    EXPECT_EQ(bar->image()->color(), barColour) << "the life bar never flashes";
    Step(Morvane::HitFeedback::FLASH_TIME * 0.75f);
    raptor->TakeDamage(1); // pushes the end to 0.75 + 1 flash from the first hit
    Step(Morvane::HitFeedback::FLASH_TIME * 0.75f);
    EXPECT_TRUE(fb->IsFlashing());
    EXPECT_EQ(torso->color(), fb->Flashed(body));
    Step(Morvane::HitFeedback::FLASH_TIME * 0.5f);
    EXPECT_FALSE(fb->IsFlashing());
    EXPECT_EQ(torso->color(), body);
}

TEST_F(DinoTest, DamageOverTimeTicksEveryStepAndStopsAtDeath) {
    Morvane::Game* game = MakePlayingGame();
    struct Case {
        float startHp, damage;
        int ticks;
        // The first tick falls within the call itself, so the list starts with health already
        // reduced, even when 0 ticks are asked for. In the first case the sixth tick brings 30
        // down to 0 and the remaining four never happen; that 0 isn't listed because the dinosaur
        // is gone by then.
        std::vector<float> seen; // health after each tick while alive
        bool dies;
    } cases[] = {
        {30, 5, 10, {25, 20, 15, 10, 5}, true},
        {100, 5, 3, {95, 90, 85}, false},
        {100, 5, 1, {95}, false},
        {100, 5, 0, {95}, false},
    };
    for (const Case& c : cases) {
        auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
        Frames(1);
        engine::Ref<EnemyDino> ref(raptor);
        // Brings the raptor down to the case's starting health, whatever maximum its template
        // gives.
        raptor->TakeDamage(raptor->MaxHp() - c.startHp);
        const int killsBefore = game->killNumber();
        raptor->TakeDamageOverTime(c.damage, c.ticks);
        std::vector<float> seen{raptor->CurrentHp()};
        for (int f = 0; f < 120 && ref; ++f) {
            Frames(1);
            // Tested again after the frame, since the tick may just have killed the dinosaur and
            // removed its component.
            if (ref && ref->CurrentHp() != seen.back()) seen.push_back(ref->CurrentHp());
        }
        EXPECT_EQ(seen, c.seen) << "start " << c.startHp << " ticks " << c.ticks;
        EXPECT_EQ(!ref, c.dies);
        EXPECT_EQ(game->killNumber() - killsBefore, c.dies ? 1 : 0);
        if (ref) engine::Destroy(ref->gameObject());
        Frames(1);
    }
}

TEST_F(DinoTest, InvocationsAreNeitherEnemiesNorKills) {
    Morvane::Game* game = MakePlayingGame();
    struct Case {
        const char* path;
        bool invocation;
        int enemies, kills;
    } cases[] = {
        {"Dinos/EnemyRaptor", false, 1, 1},
        {"Dinos/EnemyHatchling", true, 0, 0},
        {"Dinos/AllyBaby", true, 0, 0},
        {"Dinos/AllyBaby", false, 0, 1}, // an ally that was not summoned still counts as a kill
    };
    for (const Case& c : cases) {
        engine::GameObject* go = Spawn(c.path, {0, 0, 0});
        auto* dino = go->GetComponent<IADino>();
        ASSERT_NE(dino, nullptr) << c.path;
        std::string error;
        // Written before the first frame because the dinosaur is counted as an enemy when it
        // starts; setting the flag later would come too late for maxEnemy().
        ASSERT_TRUE(engine::WriteField(*dino, "isAnInvocation", c.invocation, &error)) << error;
        // One game serves all the cases, so the counts are compared with these values and not with
        // zero.
        const int enemies = game->maxEnemy(), kills = game->killNumber();
        Frames(1);
        EXPECT_EQ(game->maxEnemy() - enemies, c.enemies) << c.path;
        dino->TakeDamage(dino->MaxHp());
        EXPECT_EQ(game->killNumber() - kills, c.kills) << c.path;
        EXPECT_TRUE(go->GetComponentInChildren<engine::Animator>()->IsTriggerSet("dying"));
        Frames(1);
        EXPECT_EQ(go->GetComponent<IADino>(), nullptr) << "the dinosaur component goes at once";
        EXPECT_TRUE(go->transform() != nullptr);
        // The object outlives its dinosaur component, so the body is followed through a Ref on the
        // object until the death delay has passed.
        engine::Ref<engine::GameObject> body(go);
        Step(2.1f);
        EXPECT_FALSE(body) << "the body goes after the death delay";
    }
}

TEST_F(DinoTest, InvocationsVanishWhenPlayEnds) {
    Morvane::Game* game = MakePlayingGame();
    engine::Ref<engine::GameObject> hatchling(Spawn("Dinos/EnemyHatchling", {0, 0, 0}));
    // The control: a raptor that wasn't summoned stays when the game is lost.
    engine::Ref<engine::GameObject> raptor(Spawn("Dinos/EnemyRaptor", {20, 0, 0}));
    Frames(3);
    EXPECT_TRUE(hatchling);
    game->Lose();
    Frames(2);
    EXPECT_FALSE(hatchling);
    EXPECT_TRUE(raptor);
}

TEST_F(DinoTest, AllySwitchesToANearEnemyWhenItsTargetLeavesSight) {
    auto* ally = SpawnDino<AllyDino>("Dinos/AllyBaby", {0, 0, 0});
    auto* near = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 4});
    auto* far = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {60, 0, 0});
    Frames(3);
    EXPECT_EQ(ally->_target.get(), near->gameObject());
    EXPECT_EQ(ally->currentState, IADino::StateIA::ATTACK);

    // The ally still sees its first target at 4 units, yet the enemy that has just entered its
    // sight takes over, even though it is further away.
    far->transform()->SetPosition({6, 0, 0});
    Frames(3);
    EXPECT_EQ(ally->_target.get(), far->gameObject()) << "a newcomer replaces the target";

    // The current target leaves sight while the other raptor still stands 4 units away, within the
    // 5 units searched for a replacement, so the ally goes on attacking without a break.
    far->transform()->SetPosition({60, 0, 0});
    Frames(3);
    EXPECT_EQ(ally->_target.get(), near->gameObject()) << "the enemy within 5 units is taken at once";
    EXPECT_EQ(ally->currentState, IADino::StateIA::ATTACK);

    near->transform()->SetPosition({0, 0, 60});
    Frames(3);
    EXPECT_FALSE(ally->_target) << "nothing near: the target is cleared";
}

TEST_F(DinoTest, SightIgnoresOwnSideAndEnemiesSeeTheUser) {
    auto* ally = SpawnDino<AllyDino>("Dinos/AllyBaby", {0, 0, 0});
    // With an ally on one side and the user's dinosaur on the other, both well within sight, the
    // ally must still keep wandering.
    SpawnDino<AllyDino>("Dinos/AllyBaby", {2, 0, 0});
    Morvane::Player* p = SpawnPlayer({-2, 0, 0});
    Frames(3);
    EXPECT_FALSE(ally->_target) << "neither an ally nor the user's dinosaur is an ally's foe";
    EXPECT_EQ(ally->currentState, IADino::StateIA::WANDER);

    auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {-2, 0, 6});
    Frames(3);
    ASSERT_TRUE(raptor->_target);
    // The user's dinosaur and the allies are all foes to a raptor and stand close together, so
    // whichever it picked is accepted.
    EXPECT_TRUE(raptor->_target.get() == p->gameObject() || raptor->_target->GetComponent<AllyDino>());
}

} // namespace
} // namespace combattest
