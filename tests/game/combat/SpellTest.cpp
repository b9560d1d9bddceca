// The area, contact and melee spells from their real templates: whom they hit, when, and
// that neither side's spells ever hurt their own side.
#include <vector>

#include "CombatFixture.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "game/combat/Boss.h"
#include "game/combat/EnemyHuman.h"
#include "game/feel/Feel.h"
#include "game/spells/AreaSpells.h"

namespace combattest {
namespace {

using Morvane::AllyDino;
using Morvane::EnemyDino;
using Morvane::IADino;
using Morvane::Player;
using Morvane::Spell;

// Casts spells in a headless world and checks health after a measured stretch of game time. The
// usual path is to spawn caster and targets, cast, read CurrentDamage while the spell object is
// known to exist, advance with Step, then compare the health lost with that figure. Step runs
// whole frames of 1/60 s, so the waits are chosen to fall clearly before or after a spell's
// moment, such as 0.4 s and 0.55 s around a strike at 0.5 s. Targets are moved or destroyed
// between steps to separate being collected from being struck.
class SpellTest : public CombatFixture {
protected:
    // A computer dinosaur that stands still and never attacks: only spells touch it.
    template <class T> T* Bystander(const char* path, engine::Vec3 at) {
        T* d = SpawnDino<T>(path, at);
        // With the component disabled the dinosaur makes no moves of its own, but spells still
        // find it and lower its health, which the tests below depend on.
        d->SetEnabled(false);
        return d;
    }
};

TEST_F(SpellTest, CollectThenStrikeHitsTargetsThatLeftTheVolume) {
    // (The poison spell is left out: its ticks follow the strike at once.)
    const char* spells[] = {"Spells/Spell1", "Spells/Spell4", "Spells/Spell13"};
    for (const char* path : spells) {
        Player* p = SpawnPlayer();
        auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
        engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{path});
        ASSERT_NE(spellObject, nullptr) << path;
        // Taken at the cast, because the spell object may be gone by the time the health is
        // compared.
        const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
        ASSERT_GT(damage, 0) << path;
        // Six frames give physics time to register the raptor inside the volume before it is moved
        // away. Moved sooner, it might never be collected.
        Step(0.1f);
        raptor->transform()->SetPosition({200, 0, 0});
        // Brings the clock to 0.4 s. The 0.15 s step further down takes it to 0.55 s, just past
        // the strike.
        Step(0.3f);
        EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp()) << path << ": nothing before 0.5 s";
        Step(0.15f);
        EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - damage) << path << ": struck after leaving";
        engine::Destroy(p->gameObject());
        engine::Destroy(raptor->gameObject());
        // Lets the destroyed objects go and the spell run out, so that nothing from this round can
        // strike the raptor of the next.
        Step(1.5f);
    }
}

TEST_F(SpellTest, StrikeEffectPlaysOnTimeAndDestroyedTargetsAreSkipped) {
    Player* p = SpawnPlayer();
    auto* gone = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
    auto* stays = Bystander<EnemyDino>("Dinos/EnemyRaptor", {2, 0, 0});
    // The Ref turns false once the object is destroyed, which is how the end of the spell is
    // checked below. A plain pointer would be left dangling.
    engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{"Spells/Spell1"}));
    EXPECT_EQ(spellObject->transform()->parent(), nullptr) << "left at the spot (there is no level here)";
    auto particles = spellObject->GetComponentsInChildren<engine::ParticleSystem>();
    ASSERT_FALSE(particles.empty());
    const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
    Step(0.2f);
    // By now the target has been collected but not struck, so at 0.5 s the spell meets an entry
    // whose object no longer exists. It has to pass over it and still hurt the other raptor.
    engine::Destroy(gone->gameObject());
    Step(0.2f);
    for (auto* ps : particles)
        EXPECT_FALSE(ps->isPlaying()) << "nothing before the strike";
    // Moves the caster at 0.4 s, before the strike. A spell that followed its caster would end up
    // 30 units away, failing the position check below.
    p->transform()->SetPosition({30, 0, 0});
    Step(0.15f);
    for (auto* ps : particles)
        EXPECT_TRUE(ps->isPlaying()) << "every effect plays at the strike";
    EXPECT_FLOAT_EQ(stays->CurrentHp(), stays->MaxHp() - damage);
    EXPECT_NEAR(glm::length(spellObject->transform()->position()), 0, 1e-3f) << "it stayed where it was cast";
    // Total time is now 1.55 s, past the spell's 1.4 s life.
    Step(1.f);
    EXPECT_FALSE(spellObject) << "gone after 1.4 s";
}

TEST_F(SpellTest, StartSoundsWaitTheirDelayAndDieWithTheSpell) {
    engine::AudioSystem audio(true); // no sound service here: spells play through the engine
    world->AddSubsystem(&audio);
    auto& plays = audio.nullBackend()->plays;
    // Counts over the whole test, since the play list is not cleared between casts. Later checks
    // therefore expect running totals, not plays per spell.
    auto count = [&](const std::string& clip) {
        int n = 0;
        for (const auto& r : plays)
            n += r.clip == "Sounds/Effects/" + clip;
        return n;
    };
    Player* p = SpawnPlayer();
    p->UseSpell(engine::AssetPath{"Spells/Spell1"}); // "Slam" after 0.4 s
    Step(0.3f);
    EXPECT_EQ(count("Slam"), 0);
    Step(0.2f);
    EXPECT_EQ(count("Slam"), 1);

    engine::GameObject* early = p->UseSpell(engine::AssetPath{"Spells/Spell1"});
    // Destroyed at 0.2 s, half way to its 0.4 s delay. The next step reaches 0.7 s, so a sound
    // that outlived its spell would have raised the total to 2.
    Step(0.2f);
    engine::Destroy(early);
    Step(0.5f);
    EXPECT_EQ(count("Slam"), 1) << "a spell gone before its delay stays silent";

    p->UseSpell(engine::AssetPath{"Spells/Spell2"}); // "Bite" at 0.1 s and again at 0.5 s
    Step(0.3f);
    EXPECT_EQ(count("Bite"), 1);
    Step(0.3f);
    EXPECT_EQ(count("Bite"), 2);
    // The audio system is a local that dies with this test body, while the world lives on until
    // TearDown. The scene is emptied and given a frame first, so that no object still uses the
    // audio when it is removed.
    world->UnloadScene();
    Frames(1);
    world->RemoveSubsystem(&audio);
}

TEST_F(SpellTest, RearmingSpellStrikesTwice) {
    Player* p = SpawnPlayer();
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
    engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{"Spells/Spell2"}));
    const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
    // Checks fall between the events: one strike by 0.25 s, the second by 0.75 s, and the object
    // gone by 1.15 s.
    Step(0.25f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - damage);
    Step(0.5f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - 2 * damage);
    Step(0.4f);
    EXPECT_FALSE(spellObject) << "gone after 1 s";
}

TEST_F(SpellTest, PoisonFollowsTheStrikeUnscaled) {
    Player* p = SpawnPlayer();
    // The second argument multiplies spell damage. Setting it to 2 makes scaled and unscaled
    // amounts differ, so poison ticks wrongly multiplied would show in the final sum.
    p->SetPlayerStats(800, 2, 25);
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
    engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{"Spells/Spell15"});
    auto* spell = static_cast<Morvane::Spell15*>(spellObject->GetComponent<Spell>());
    const float hit = spell->CurrentDamage();
    EXPECT_FLOAT_EQ(hit, spell->baseDamage * 2);
    // Long enough for the strike and all the ticks, yet the spell object must still exist
    // afterwards because its fields are read in the check.
    Step(1.2f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(),
                    raptor->MaxHp() - hit - spell->PoisonDamage * float(spell->TickNumber));
}

TEST_F(SpellTest, RapidHitsRepeatWhileTheEnemyStays) {
    Player* p = SpawnPlayer();
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
    engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{"Spells/Spell14"});
    const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
    Step(0.05f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), raptor->MaxHp() - damage) << "a hit on entry";
    // At 0.55 s the count is the entry hit plus about five repeats, hence 6. The tolerance of 1
    // absorbs a repeat landing on either side of a frame edge.
    Step(0.5f);
    const float lost = raptor->MaxHp() - raptor->CurrentHp();
    EXPECT_NEAR(lost / damage, 6, 1) << "then about one every 0.1 s";
    raptor->transform()->SetPosition({200, 0, 0});
    // A short wait lets physics notice the exit before the baseline is read. A last hit in this
    // window is allowed, but none after it.
    Step(0.1f);
    const float afterLeaving = raptor->CurrentHp();
    Step(0.2f);
    EXPECT_FLOAT_EQ(raptor->CurrentHp(), afterLeaving) << "leaving stops the hits";
}

TEST_F(SpellTest, BurningHurtsOnEveryPhysicsStep) {
    Player* p = SpawnPlayer();
    auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 4});
    engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{"Spells/Spell8"}));
    const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
    Step(0.5f);
    // Dividing the health lost by the damage of one hit gives the number of physics steps that
    // hurt. The margin of 2 covers steps at the start and end of the stay.
    const float steps = (raptor->MaxHp() - raptor->CurrentHp()) / damage;
    EXPECT_NEAR(steps, 0.5f / engine::Time::FIXED_DELTA, 2);
    Step(0.45f);
    EXPECT_FALSE(spellObject) << "a timed burn ends after its duration";
}

// A bite's snap goes off at the body it bit, not where the spell's volume starts; with the
// feedback layer off it stays where the template puts it.
TEST_F(SpellTest, ABitesSnapLandsOnTheBittenBody) {
    for (const char* path : {"Spells/Spell2", "Spells/Spell14", "Spells/Spell9"}) {
        for (bool feel : {true, false}) {
            Morvane::Feel::SetEnabled(feel);
            Player* p = SpawnPlayer();
            auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {1.2f, 0, 2.5f});
            Spell* spell = p->UseSpell(engine::AssetPath{path})->GetComponent<Spell>();
            ASSERT_TRUE(spell->landingEffect) << path;
            Step(0.3f);
            ASSERT_LT(raptor->CurrentHp(), raptor->MaxHp()) << path << ": the bite hit";
            const engine::Vec3 snap = spell->landingEffect->transform()->position();
            const engine::Vec3 chest = raptor->transform()->position() + engine::Vec3(0, 1.5f, 0);
            const std::string what = std::string(path) + (feel ? " with" : " without") + " the layer";
            if (feel)
                EXPECT_LT(glm::distance(snap, chest), 0.05f) << what;
            else
                EXPECT_GT(glm::distance(snap, chest), 0.5f) << what << ": the snap stays in the volume";
            world->UnloadScene();
            Frames(1);
            Morvane::MVBehaviour::ResetSharedReferences();
        }
    }
    Morvane::Feel::SetEnabled(true);
}

// The user's dinosaur turns its model to what it bit or butted, then back, with the feedback
// layer on; off, the model never turns. The dinosaur's own facing never does. A bite riding on
// the model (the duckbill's, the feathers) turns too, while its volume stays exactly where it
// is without the layer: the same place, the same hits.
TEST_F(SpellTest, TheModelTurnsToWhatItBitesAndBackWhileTheDinosaurKeepsItsFacing) {
    struct Case {
        const char* spell;
        float after; // seconds: past the bite's first hit
        bool rides;  // the spell rides on the model
    };
    const Case cases[] = {{"Spells/Spell2", 0.45f, false},
                          {"Spells/Spell14", 0.3f, false},
                          {"Spells/Spell9", 0.3f, true},
                          {"Spells/Spell11", 0.3f, true},
                          {"Spells/Spell3", 0.3f, false}};
    for (const Case& c : cases) {
        engine::Vec3 volumeAt[2][2]; // with and without the layer: at the check, and later
        float hpLeft[2] = {0, 0};
        for (bool feel : {true, false}) {
            Morvane::Feel::SetEnabled(feel);
            Morvane::Game* game = MakePlayingGame();
            Player* p = Spawn("Dinos/Player", engine::Vec3(0))->GetComponent<Player>();
            engine::GameObject* look = world->CreateGameObject("Look");
            look->transform()->SetParent(p->transform(), false);
            engine::GameObject* body = world->CreateGameObject("Body");
            body->transform()->SetParent(look->transform(), false);
            p->_animator = body->AddComponent<engine::Animator>();
            game->playerDino = look;
            auto* raptor = Bystander<EnemyDino>("Dinos/EnemyRaptor", {1.2f, 0, 2.5f});
            engine::Ref<engine::GameObject> spellObject(p->UseSpell(engine::AssetPath{c.spell}));
            ASSERT_TRUE(spellObject) << c.spell;
            EXPECT_EQ(spellObject->transform()->parent() == body->transform(), c.rides) << c.spell;
            engine::Collider* volume = spellObject->GetComponent<engine::Collider>();
            ASSERT_NE(volume, nullptr) << c.spell;
            Step(c.after);
            ASSERT_LT(raptor->CurrentHp(), raptor->MaxHp()) << c.spell << ": the bite hit";
            const std::string what = std::string(c.spell) + (feel ? " with" : " without") + " the layer";
            const engine::Vec3 seen = look->transform()->rotation() * engine::Vec3(0, 0, 1);
            const engine::Vec3 toRaptor = glm::normalize(engine::Vec3(1.2f, 0, 2.5f));
            if (feel)
                EXPECT_GT(glm::dot(seen, toRaptor), 0.999f) << what << ": the model faces the bitten body";
            else
                EXPECT_GT(seen.z, 0.9999f) << what << ": the model looks straight ahead";
            EXPECT_GT((p->transform()->rotation() * engine::Vec3(0, 0, 1)).z, 0.9999f)
                << what << ": the dinosaur's own facing never turns";
            volumeAt[feel][0] = spellObject->transform()->TransformPoint(engine::Vec3(0, 0, 1));
            p->transform()->SetPosition({0.5f, 0, 0.3f}); // the volume follows the dinosaur, not the look
            Step(0.1f);
            if (spellObject)
                volumeAt[feel][1] = spellObject->transform()->TransformPoint(engine::Vec3(0, 0, 1));
            hpLeft[feel] = raptor->CurrentHp();
            Step(1.6f); // the bites are over, and the model's hold on its target
            EXPECT_GT((look->transform()->rotation() * engine::Vec3(0, 0, 1)).z, 0.999f)
                << what << ": the model looks ahead again";
            world->UnloadScene();
            Frames(1);
            Morvane::MVBehaviour::ResetSharedReferences();
            Morvane::Game::ResetInstance();
        }
        for (int i : {0, 1})
            EXPECT_LT(glm::distance(volumeAt[true][i], volumeAt[false][i]), 1e-4f)
                << c.spell << ": the volume stands where it would without the layer";
        EXPECT_FLOAT_EQ(hpLeft[true], hpLeft[false]) << c.spell << ": the same hits";
    }
    Morvane::Feel::SetEnabled(true);
}

// Every spell, cast by the user's dinosaur and by an ally, with the user's dinosaur, an ally
// and an enemy dinosaur inside its volume: only the enemy is hurt.
TEST_F(SpellTest, NoSpellEverHurtsItsOwnSide) {
    const char* spells[] = {"Spells/Spell1",  "Spells/Spell2",  "Spells/Spell4",     "Spells/Spell7",
                            "Spells/Spell8",  "Spells/Spell9",  "Spells/Spell11",    "Spells/Spell13",
                            "Spells/Spell14", "Spells/Spell15", "Spells/SpellEnemy1"};
    for (const char* path : spells) {
        for (bool byAlly : {false, true}) {
            // Each pairing of spell and caster gets a game of its own, so a leftover spell or
            // wounded target cannot affect the next result.
            MakePlayingGame();
            Player* p = SpawnPlayer();
            p->SetPlayerStats(800, 1, 25);
            auto* ally = Bystander<AllyDino>("Dinos/AllyBaby", {1, 0, 2});
            auto* enemy = Bystander<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 3});
            if (byAlly) {
                engine::Destroy(ally->gameObject());
                ally = Bystander<AllyDino>("Dinos/AllyBaby", {1, 0, 2});
                // The spell list is given while the component is still disabled, so it is in place
                // before the ally's first active frame.
                ally->SetDino({engine::AssetPath{path}}, nullptr);
                ally->SetEnabled(true);
                Frames(1);
                ally->_target = enemy->gameObject();
                // Target and state are forced by hand after that first frame, so the cast comes on
                // the next one without waiting for the ally to pick a fight.
                ally->currentState = IADino::StateIA::ATTACK;
                ally->transform()->SetPosition({0, 0, 1});
            } else {
                p->UseSpell(engine::AssetPath{path});
            }
            Frames(1);
            if (byAlly) ally->SetEnabled(false); // one cast only
            Step(1.6f);
            const char* caster = byAlly ? " cast by an ally" : " cast by the user";
            // Without this check, a spell that never fired would pass the two checks on the user's
            // side.
            EXPECT_LT(enemy->CurrentHp(), enemy->MaxHp()) << path << caster << ": the enemy is hurt";
            EXPECT_FLOAT_EQ(p->CurrentHp(), p->MaxHp()) << path << caster;
            EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp()) << path << caster;
            // SetUp runs once for the test, not for each round, so the shared references and game
            // instance are reset here, after a frame has let the old objects go.
            world->UnloadScene();
            Frames(1);
            Morvane::MVBehaviour::ResetSharedReferences();
            Morvane::Game::ResetInstance();
        }
    }
}

TEST_F(SpellTest, EnemyMeleeHurtsOnlyTheUsersSideAndStrikesThoseThatLeft) {
    Player* p = SpawnPlayer({0, 0, 3});
    p->SetPlayerStats(800, 1, 25);
    auto* ally = Bystander<AllyDino>("Dinos/AllyBaby", {1, 0, 2});
    auto* other = Bystander<EnemyDino>("Dinos/EnemyRaptor", {-1, 0, 3});
    auto* caster = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    Frames(1);
    caster->_target = p->gameObject();
    caster->currentState = IADino::StateIA::ATTACK;
    Frames(1);
    // Proves that the attack really began. The caster is then disabled so that no second attack
    // adds damage, while the spell already cast carries on to its strike.
    ASSERT_NE(caster->CurrentSpell(), nullptr);
    caster->SetEnabled(false);
    const float damage = caster->CurrentSpell()->GetComponent<Spell>()->CurrentDamage();
    Step(0.2f);
    p->transform()->SetPosition({0, 0, 100});
    Step(0.4f);
    EXPECT_FLOAT_EQ(p->CurrentHp(), p->MaxHp() - damage) << "struck although it left before 0.5 s";
    EXPECT_FLOAT_EQ(ally->CurrentHp(), ally->MaxHp() - damage);
    EXPECT_FLOAT_EQ(other->CurrentHp(), other->MaxHp()) << "never its own side";
}

TEST_F(SpellTest, HumansAreHurtByTheUsersSpellsAndNotByEnemyMelee) {
    // Spell14 lands about six hits on a dinosaur in a similar time, but a human is expected to
    // lose exactly one hit from it.
    const char* spells[] = {"Spells/Spell1", "Spells/Spell9", "Spells/Spell14", "Spells/SpellEnemy1"};
    for (const char* path : spells) {
        Player* p = SpawnPlayer();
        p->SetPlayerStats(800, 0.1f, 25); // weak enough that the human survives the first hit
        auto* human = Spawn("Humans/Human", {0, 0, 3})->GetComponent<Morvane::EnemyHuman>();
        ASSERT_NE(human, nullptr);
        const float hp = human->Hp();
        engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{path});
        const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
        Step(0.6f);
        EXPECT_FLOAT_EQ(human->Hp(), hp - damage) << path << ": one hit";
        world->UnloadScene();
        Frames(1);
    }

    auto* human = Spawn("Humans/Human", {0, 0, 3})->GetComponent<Morvane::EnemyHuman>();
    auto* caster = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {0, 0, 0});
    Frames(1);
    caster->_target = human->gameObject();
    caster->currentState = IADino::StateIA::ATTACK;
    Frames(1);
    ASSERT_NE(caster->CurrentSpell(), nullptr);
    caster->SetEnabled(false);
    // Read after the cast but well before a melee strike is due at 0.5 s. The 0.7 s wait then
    // passes that moment.
    const float hp = human->Hp();
    Step(0.7f);
    EXPECT_FLOAT_EQ(human->Hp(), hp) << "an enemy's melee never hurts humans";
}

// A boss that never attacks: a body and its damage entry points.
Morvane::Boss* StillBoss(engine::World& world, engine::Vec3 at) {
    engine::GameObject* go = world.CreateGameObject("Boss");
    go->transform()->SetPosition(at);
    // Gives the spell volumes something to touch. The boss component is disabled, yet its damage
    // methods still work when a spell calls them.
    go->AddComponent<engine::CapsuleCollider>();
    auto* boss = go->AddComponent<Morvane::Boss>();
    boss->SetEnabled(false);
    return boss;
}

TEST_F(SpellTest, OnlyTheLastBossInACollectVolumeIsStruck) {
    Player* p = SpawnPlayer();
    Morvane::Boss* first = StillBoss(*world, {0, 0, 3});
    // Starts far outside the volume and is moved in at 0.2 s, which fixes the order of entry: the
    // first boss is already collected when this one arrives.
    Morvane::Boss* last = StillBoss(*world, {100, 0, 0});
    engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{"Spells/Spell1"});
    const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
    Step(0.2f);
    last->transform()->SetPosition({2, 0, 0});
    Step(0.4f);
    EXPECT_FLOAT_EQ(first->CurrentHp(), first->MaxHp()) << "replaced by the later boss";
    EXPECT_FLOAT_EQ(last->CurrentHp(), last->MaxHp() - damage);
}

TEST_F(SpellTest, BossesTakeRapidHitsBurnsAndPoison) {
    // For Spell14, a hit at the start and repeats from 0.1 s to 0.8 s make 1 + 8 = 9, and the
    // lower bound of 8 allows for one lost to frame timing.
    struct Case {
        const char* spell;
        float minHits, maxHits; // in units of the spell's damage, over the time below
        float seconds;
    } cases[] = {
        {"Spells/Spell14", 8, 9, 0.85f},  // a hit on the first frame, then every 0.1 s
        {"Spells/Spell8", 40, 44, 0.85f}, // every physics step
    };
    for (const Case& c : cases) {
        Player* p = SpawnPlayer();
        Morvane::Boss* boss = StillBoss(*world, {0, 0, 3});
        engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{c.spell});
        const float damage = spellObject->GetComponent<Spell>()->CurrentDamage();
        // The extra 0.1 s runs past the listed time, so the upper bounds also show that the hits
        // stop when the spell ends.
        Step(c.seconds + 0.1f);
        const float hits = (boss->MaxHp() - boss->CurrentHp()) / damage;
        EXPECT_GE(hits, c.minHits) << c.spell;
        EXPECT_LE(hits, c.maxHits) << c.spell;
        world->UnloadScene();
        Frames(1);
    }

    Player* p = SpawnPlayer();
    Morvane::Boss* boss = StillBoss(*world, {0, 0, 3});
    engine::GameObject* spellObject = p->UseSpell(engine::AssetPath{"Spells/Spell15"});
    auto* poison = static_cast<Morvane::Spell15*>(spellObject->GetComponent<Spell>());
    Step(1.2f);
    EXPECT_FLOAT_EQ(boss->CurrentHp(), boss->MaxHp() - poison->CurrentDamage() -
                                           poison->PoisonDamage * float(poison->TickNumber));
}

TEST_F(SpellTest, GrowthBuffScalesAndBuffsItsCasterUntilItEnds) {
    Player* p = SpawnPlayer();
    engine::Ref<engine::GameObject> buff(p->UseSpell(engine::AssetPath{"Spells/SpellEnemy2"}));
    EXPECT_TRUE(p->IsBuffedAtt());
    Step(0.6f);
    EXPECT_NEAR(p->transform()->localScale().x, 1.2f, 1e-3f);
    // Cast while the buff is active. This test sets no stats itself, so the doubled damage checked
    // here is the buff's doing.
    engine::GameObject* second = p->UseSpell(engine::AssetPath{"Spells/Spell4"});
    EXPECT_FLOAT_EQ(second->GetComponent<Spell>()->CurrentDamage(),
                    second->GetComponent<Spell>()->baseDamage * 2);
    Step(5.f);
    EXPECT_FALSE(buff);
    EXPECT_FALSE(p->IsBuffedAtt());
    EXPECT_NEAR(p->transform()->localScale().x, 1.f, 1e-3f);

    auto* raptor = SpawnDino<EnemyDino>("Dinos/EnemyRaptor", {20, 0, 0});
    // Parenting the buff to a dinosaur is enough to apply it, without UseSpell. Destroying it
    // early must also lift the buff, not just letting its time run out as above.
    engine::GameObject* onEnemy = engine::InstantiateTemplate("Spells/SpellEnemy2", raptor->transform());
    EXPECT_TRUE(raptor->IsBuffed());
    engine::Destroy(onEnemy);
    Frames(1);
    EXPECT_FALSE(raptor->IsBuffed());
}

} // namespace
} // namespace combattest
