// The user's dinosaur: stats, the damage of the spells it casts, its damage entry points, the
// joystick while an attack runs; and the multipliers computer dinosaurs hand their spells.
#include "CombatFixture.h"
#include "engine/render/RenderComponents.h"

namespace combattest {
namespace {

using Morvane::Player;
using Morvane::Spell;

// Calls the user's dinosaur directly, through its stats, spell casts, damage, healing, joystick
// input and summoning of babies, and checks the resulting health, animator triggers and game
// state. Tests that need a running game create one first with MakePlayingGame, and the others use
// the bare player. Animator triggers serve as the record of what a call asked for, so some tests
// reset one by hand before the next step. Stats must be set before buffs, since new stats clear
// the buffs.
class PlayerTest : public CombatFixture {};

TEST_F(PlayerTest, GiantStatsDoubleLifeButNotSpeed) {
    Player* p = SpawnPlayer();
    p->SetIsGiant(true);
    // The giant flag is set first so that it is in force when the stats are applied: life becomes
    // 1000 x 2 = 2000, while the speed stays 25.
    p->SetPlayerStats(1000, 1.5f, 25);
    EXPECT_FLOAT_EQ(p->MaxHp(), 2000);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 2000);
    EXPECT_FLOAT_EQ(p->_animator->speed, 0.5f);
    EXPECT_FLOAT_EQ(p->Speed(), 25);

    p->SetIsGiant(false);
    p->SetIsBuffedAtt(true);
    p->_isBuffedDef = true;
    p->SetPlayerStats(1000, 1.5f, 25);
    EXPECT_FLOAT_EQ(p->MaxHp(), 1000);
    EXPECT_FALSE(p->IsBuffedAtt()) << "new stats clear both buffs";
    EXPECT_FALSE(p->_isBuffedDef);
}

TEST_F(PlayerTest, CastDamageMultipliesBuffBodyAndGiant) {
    struct Case {
        bool giant, buffed;
        // The factor is the stats multiplier, doubled for the buff and doubled again for a giant:
        // 1.5 x 2 x 2 = 6 in the fourth case. The scale depends on the giant flag alone.
        float dmgMul, factor, scale;
    } cases[] = {
        {false, false, 1.f, 1, 1}, {false, true, 1.f, 2, 1},      {true, false, 1.f, 2, 5},
        {true, true, 1.5f, 6, 5},  {false, false, 0.5f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        Player* p = SpawnPlayer();
        p->SetIsGiant(c.giant);
        p->SetPlayerStats(1000, c.dmgMul, 25);
        // Comes after SetPlayerStats, which would clear the buff.
        p->SetIsBuffedAtt(c.buffed);
        engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{"Spells/Spell4"});
        ASSERT_NE(spellObject, nullptr);
        auto* spell = spellObject->GetComponent<Spell>();
        ASSERT_NE(spell, nullptr);
        EXPECT_FLOAT_EQ(spell->CurrentDamage(), spell->baseDamage * c.factor)
            << "giant " << c.giant << " buffed " << c.buffed << " mul " << c.dmgMul;
        EXPECT_FALSE(spell->isEnemySpell);
        EXPECT_FLOAT_EQ(spellObject->transform()->localScale().x, c.scale);
        EXPECT_EQ(spellObject->transform()->parent(), p->transform());
        EXPECT_FLOAT_EQ(p->CurrentTimerAttack(), spell->timerAttack);
        // The spell is a child of the player and goes with it, and the step lets the destruction
        // happen before the next case spawns its own player.
        engine::Destroy(p->gameObject());
        Step(DT);
    }
}

TEST_F(PlayerTest, DamageEntryPoints) {
    MakePlayingGame();
    Player* p = SpawnPlayer();
    p->SetPlayerStats(100, 1, 25);

    // Negative damage isn't clamped for the player: 100 - (-1) gives 101. The Heal that follows
    // does clamp, so it lowers health from 101 to 100. Computer dinosaurs behave differently and
    // stop at their maximum in both cases.
    p->TakeDamage(-1);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 101) << "a negative hit heals past the maximum";
    p->Heal(50);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 100) << "healing clamps to the maximum";

    p->isTargetable = false;
    p->TakeDamage(30);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 100);
    p->isTargetable = true;

    p->_isBuffedDef = true;
    p->TakeDamage(30);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 100) << "the defence buff blocks";
    p->_isBuffedDef = false;

    p->TakeDamage(30);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 70);
    p->Heal(10);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 80);
}

TEST_F(PlayerTest, DeathLosesTheGameAndFurtherHitsRepeatTheDeath) {
    Morvane::Game* game = MakePlayingGame();
    Player* p = SpawnPlayer();
    p->SetPlayerStats(50, 1, 25);
    // Leaves exactly 1 health, so the next hit of 1 tests that death comes at 0 and not below it.
    p->TakeDamage(49);
    EXPECT_EQ(game->state(), Morvane::Game::States::Playing);
    p->TakeDamage(1);
    EXPECT_FLOAT_EQ(p->CurrentHp(), 0);
    EXPECT_EQ(game->state(), Morvane::Game::States::Lose);
    EXPECT_TRUE(p->_animator->IsTriggerSet("dying"));

    // Cleared by hand so that the trigger checked below can only have been set by the next hit.
    p->_animator->ResetTrigger("dying");
    p->_isBuffedDef = true;
    p->TakeDamage(10);
    EXPECT_TRUE(p->_animator->IsTriggerSet("dying")) << "no dead flag: a blocked hit at 0 health dies again";
    EXPECT_EQ(game->state(), Morvane::Game::States::Lose);
}

TEST_F(PlayerTest, JoystickIsIgnoredWhileAnAttackRuns) {
    Player* p = SpawnPlayer();
    p->SetSpells({{"Spells/Spell4"}, {"Spells/Spell2"}});
    engine::Animator* anim = p->_animator.get();

    p->OnMoveJoystick({0, 0}, Player::JoystickAction::EXECUTING);
    EXPECT_FALSE(anim->IsTriggerSet("run")) << "a zero vector changes no trigger";
    p->OnMoveJoystick({2.5f, 0}, Player::JoystickAction::EXECUTING);
    EXPECT_TRUE(anim->IsTriggerSet("run"));

    // The argument is an index into the granted spells, so 1 casts Spell2. The animator trigger
    // carries the same index, hence attack1.
    p->UseSpell(1);
    EXPECT_EQ(p->InUseSpell(), 1);
    EXPECT_TRUE(anim->IsTriggerSet("attack1"));
    EXPECT_FALSE(anim->IsTriggerSet("run")) << "a cast resets run";
    const float attackTime = p->CurrentTimerAttack();
    // Guarantees that the step to 0.1 s before the end of the attack is positive and stays inside
    // the attack.
    ASSERT_GT(attackTime, 0.2f);

    Step(attackTime - 0.1f);
    p->OnMoveJoystick({1, 0}, Player::JoystickAction::EXECUTING);
    // The release is dropped like the movement, so neither run nor iddle may be set while the
    // attack lasts.
    p->OnMoveJoystick({0, 0}, Player::JoystickAction::ENDED);
    EXPECT_FALSE(anim->IsTriggerSet("run")) << "dropped during the attack";
    EXPECT_FALSE(anim->IsTriggerSet("iddle"));

    // Ends 0.05 s after the attack, when the spell index is back to -1 and the dinosaur has
    // returned to iddle by itself.
    Step(0.15f);
    EXPECT_EQ(p->InUseSpell(), -1);
    EXPECT_FALSE(anim->IsTriggerSet("attack1")) << "the attack trigger is reset when it ends";
    EXPECT_TRUE(anim->IsTriggerSet("iddle"));
    // Even a tiny vector is enough to run; only the zero vector is ignored.
    p->OnMoveJoystick({0.01f, 0}, Player::JoystickAction::EXECUTING);
    EXPECT_TRUE(anim->IsTriggerSet("run")) << "the first update after the attack moves again";
    EXPECT_FALSE(anim->IsTriggerSet("iddle"));
}

TEST_F(PlayerTest, UseSpellNeedsAGrantedSpell) {
    Player* p = SpawnPlayer();
    p->SetSpells({{"Spells/Spell1"}, {"Spells/Spell14"}});
    ASSERT_EQ(p->CurrentSpells().size(), 2u);
    EXPECT_EQ(p->CurrentSpells()[1].path, "Spells/Spell14");
    // Two spells are granted, so the valid indexes are 0 and 1. A wrong index is logged and leaves
    // the player free to cast, with InUseSpell() still at -1.
    p->UseSpell(3);
    EXPECT_TRUE(engine::Debug::Contains("no spell 3"));
    EXPECT_EQ(p->InUseSpell(), -1);
}

TEST_F(PlayerTest, BabiesCopyTheLookAndCastOnlyTheFirstSpell) {
    Morvane::Game* game = MakePlayingGame();
    engine::GameObject* look = world->CreateGameObject("Look");
    // The babies take this child of the look, with its animator, and not the look object itself.
    engine::GameObject* model = world->CreateGameObject("Model", look->transform());
    model->AddComponent<engine::Animator>();
    game->playerDino = look;
    Player* p = SpawnPlayer({10, 0, 10});
    p->SetSpells({{"Spells/Spell9"}, {"Spells/Spell2"}});
    p->PopBabies();
    auto allies = world->FindObjectsOfType<Morvane::AllyDino>();
    ASSERT_EQ(allies.size(), 3u);
    // Paired with the allies by index, so the check depends on the babies being found in the order
    // left, right, behind.
    const engine::Vec3 offsets[] = {{-3, 0, 0}, {3, 0, 0}, {0, 0, -3}};
    for (size_t i = 0; i < 3; ++i) {
        Morvane::AllyDino* a = allies[i];
        EXPECT_NEAR(glm::length(a->transform()->position() - (engine::Vec3(10, 0, 10) + offsets[i])), 0,
                    1e-3f);
        ASSERT_NE(a->Dino(), nullptr);
        EXPECT_EQ(a->Dino()->name, "Model");
        EXPECT_EQ(a->Dino()->transform()->parent(), a->transform());
        EXPECT_EQ(a->animator(), a->Dino()->GetComponent<engine::Animator>());
        EXPECT_EQ(a->transform()->Find("Model"), a->Dino()->transform()) << "the template's own look is gone";
    }
    Frames(1);
    // Four children in all leave no room for a second look next to the copied one.
    for (Morvane::AllyDino* a : allies)
        EXPECT_EQ(a->transform()->childCount(), 4) << "look, sight, spell point, bar";
}

TEST_F(PlayerTest, HitsFlashTheLookAndPopABurst) {
    Player* p = SpawnPlayer();
    auto* body = world->CreateGameObject("Body", p->transform())->AddComponent<engine::MeshRenderer>();
    const engine::Color skin{0.2f, 0.5f, 0.2f, 1};
    body->SetColor(skin);
    p->TakeDamage(5);
    EXPECT_NE(body->color(), skin);
    // If the flash took the current colour as the one to restore, this second hit would record the
    // tint and the body would never get its skin colour back.
    p->TakeDamage(5); // a second hit during the flash
    EXPECT_EQ(world->FindAllByName("HitBurst").size(), 1u) << "one burst per short interval";
    Step(0.2f);
    EXPECT_EQ(body->color(), skin) << "the original colour comes back";
    Step(1.f);
    EXPECT_TRUE(world->FindAllByName("HitBurst").empty());
}

} // namespace
} // namespace combattest
