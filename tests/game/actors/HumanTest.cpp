// Humans: their damage rule and death, their stroll over the navigation mesh, and the
// footstep events of human and dinosaur walks.
#include "ActorsFixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/EnemyHuman.h"
#include "game/combat/Markers.h"

namespace actorstest {
namespace {

using Morvane::EnemyHuman;

// Puts humans through damage, strolling and walk animation, and judges them by the sound requests
// the fixture records, the death effects found in the world and the agent's destination. Damage
// arrives by a direct call, through the registered links or from a cast spell. A killed human
// stays in the world until its frame ends, so tests that outlive it hold a Ref, which turns false
// once the object is gone. Strolling needs a baked mesh, from the flat ground or a real arena.
class HumanTest : public ActorsFixture {
protected:
    EnemyHuman* SpawnHuman(engine::Vec3 at = engine::Vec3(0)) {
        engine::GameObject* go = Spawn("Humans/Human", at);
        return go ? go->GetComponent<EnemyHuman>() : nullptr;
    }
    size_t DeathEffects() const { return world->FindAllByName("HumanDeath").size(); }
};

TEST_F(HumanTest, SurvivesJustUnderItsHealthSilentlyThenDiesWithAPunchAndAScream) {
    EnemyHuman* h = SpawnHuman(engine::Vec3(4, 0, -2));
    ASSERT_NE(h, nullptr);
    engine::Ref<engine::GameObject> body = h->gameObject();
    // A human starts with 20 health, so this hit leaves 0.1, and the check allows for float
    // rounding.
    h->TakeDamage(19.9f);
    EXPECT_NEAR(h->Hp(), 0.1f, 1e-5f);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(DeathEffects(), 0u);

    h->TakeDamage(0.1f);
    // The order counts: the punch is requested first and the scream second. ClipNumber gives -1
    // for another clip name, so the lower bounds check the names as well as the numbers.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_GE(ClipNumber(sounds[0].song, "Punch"), 1);
    EXPECT_LE(ClipNumber(sounds[0].song, "Punch"), 3);
    EXPECT_GE(ClipNumber(sounds[1].song, "DeathMan"), 1);
    EXPECT_LE(ClipNumber(sounds[1].song, "DeathMan"), 10);
    for (const auto& s : sounds) {
        EXPECT_FLOAT_EQ(s.volume, 1);
        EXPECT_GE(s.pitch, 0.8f);
        EXPECT_LE(s.pitch, 1.2f);
        EXPECT_EQ(s.key, "");
        EXPECT_FLOAT_EQ(s.delta, 0.03f);
        EXPECT_EQ(s.spacialParent, nullptr);
    }
    auto effects = world->FindAllByName("HumanDeath");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->transform()->position(), engine::Vec3(4, 0, -2));
    EXPECT_TRUE(body); // removed at the end of the frame, not at once
    Frames(1);
    EXPECT_FALSE(body);
}

TEST_F(HumanTest, TwoLethalHitsInOneFrameEachKill) {
    EnemyHuman* h = SpawnHuman();
    h->TakeDamage(30);
    // The first hit has already taken 20 health to -10, but the object is still there until the
    // frame ends. The second hit therefore runs the whole death again, with its own punch, scream
    // and effect.
    h->TakeDamage(5);
    EXPECT_EQ(SoundsNamed("Punch").size(), 2u);
    EXPECT_EQ(SoundsNamed("DeathMan").size(), 2u);
    EXPECT_EQ(DeathEffects(), 2u);
}

TEST_F(HumanTest, ANegativeHitHealsWithoutLimitAndSpellsReachHumansByName) {
    EnemyHuman* h = SpawnHuman();
    h->TakeDamage(-100);
    EXPECT_FLOAT_EQ(h->Hp(), 120);
    // The spells find humans and hit them through the registered entry point.
    engine::Component* found = Morvane::links::FindHuman(h->gameObject());
    ASSERT_EQ(found, h);
    // 119 of the 120 health goes, leaving 1 and no sound. The next hit of 1 brings it to exactly
    // zero, which already counts as death.
    Morvane::links::DamageHuman(found, 119);
    EXPECT_FLOAT_EQ(h->Hp(), 1);
    EXPECT_TRUE(sounds.empty());
    Morvane::links::DamageHuman(found, 1);
    EXPECT_EQ(DeathEffects(), 1u);
}

TEST_F(HumanTest, TheUsersSpellsKillHumansStandingInThem) {
    Morvane::Player* p = SpawnPlayer();
    engine::Ref<engine::GameObject> near = SpawnHuman(engine::Vec3(1.5f, 0, 1.5f))->gameObject();
    // The near human stands about 2.1 units from the caster at the origin, this one about 57, well
    // outside the strike.
    engine::Ref<engine::GameObject> far = SpawnHuman(engine::Vec3(40, 0, 40))->gameObject();
    ASSERT_NE(p->UseSpell(engine::AssetPath{"Spells/Spell7"}), nullptr);
    // The effect would be gone at 0.5 + 1.5 = 2 s, so stopping at 1.9 s finds the human dead and
    // its effect still there to count.
    Step(1.9f); // the strike lands at 0.5 s; its death effect lasts 1.5 s
    EXPECT_FALSE(near);
    EXPECT_TRUE(far);
    EXPECT_EQ(DeathEffects(), 1u);
}

TEST_F(HumanTest, StrollsToRandomMeshPointsInsideTheWanderBox) {
    // The ground comes first, so the mesh is baked before the human's agent looks for a path.
    MakeGround();
    EnemyHuman* h = SpawnHuman(engine::Vec3(0, 0, 0));
    engine::NavMeshAgent* agent = h->agent();
    ASSERT_NE(agent, nullptr);
    Frames(2);
    ASSERT_TRUE(agent->hasPath());
    engine::Vec3 first = agent->destination();
    EXPECT_GE(first.x, EnemyHuman::WANDER_MIN_X - 0.5f);
    EXPECT_LE(first.x, EnemyHuman::WANDER_MAX_X + 0.5f);
    EXPECT_GE(first.z, EnemyHuman::WANDER_MIN_Z - 0.5f);
    EXPECT_LE(first.z, EnemyHuman::WANDER_MAX_Z + 0.5f);
    // Far from its goal it keeps it; near the goal it draws a new one.
    if (agent->remainingDistance() >= EnemyHuman::NEW_DESTINATION_BELOW) {
        // The first goal is random and may lie close to the start, where it would be replaced at
        // once, so keeping it is checked only when it is far enough away.
        Frames(5);
        EXPECT_EQ(agent->destination(), first);
    }
    // Standing on the goal brings the remaining distance under the threshold, which forces a new
    // draw without waiting for the walk.
    agent->Warp(first);
    Frames(2);
    EXPECT_NE(agent->destination(), first);
}

// Humans, pickups and eggs placed in a real arena the way the arena generator places them.
TEST_F(HumanTest, ActorsLiveInARealArena) {
    engine::GameObject* arena = Spawn("Maps/Map1");
    ASSERT_NE(arena, nullptr);
    engine::Transform* actors = arena->transform()->Find("Actors");
    ASSERT_NE(actors, nullptr);
    std::vector<engine::Ref<engine::GameObject>> humans;
    const engine::Vec3 spots[] = {{-40, 0, -30}, {20, 0, 10}, {-10, 0, 30}};
    for (const engine::Vec3& at : spots) {
        engine::GameObject* h = engine::InstantiateTemplate("Humans/Human", actors);
        h->transform()->SetPosition(at);
        // Held as a Ref, so a human destroyed during the three seconds shows up as false below
        // instead of as a dangling pointer.
        humans.emplace_back(h);
    }
    engine::InstantiateTemplate("Pickups/Heal", actors)->transform()->SetPosition({0, 0.5f, -20});
    engine::InstantiateTemplate("Pickups/Spell", actors)->transform()->SetPosition({10, 0.5f, -20});
    engine::InstantiateTemplate("Props/Egg", actors)->transform()->SetPosition({-20, 0, 0});
    Step(3);
    for (size_t i = 0; i < humans.size(); ++i) {
        ASSERT_TRUE(humans[i]);
        auto* agent = humans[i]->GetComponent<EnemyHuman>()->agent();
        EXPECT_TRUE(agent->isOnNavMesh()) << i;
        // This is the straight distance from the starting spot, not the length walked, so pacing
        // back and forth near the start would not pass.
        EXPECT_GT(glm::length(humans[i]->transform()->position() - spots[i]), 3.f)
            << "human " << i << " strolls";
    }
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

TEST_F(HumanTest, WithoutAMeshAHumanStandsStillAndComplainsOfNothing) {
    EnemyHuman* h = SpawnHuman(engine::Vec3(3, 0, 3));
    // No ground was made here, so there is no mesh to walk on. The position must stay exactly
    // equal, without any tolerance.
    Step(0.5f);
    EXPECT_EQ(h->transform()->position(), engine::Vec3(3, 0, 3));
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

// Both walks call their footstep operation from animation events; the two sounds differ.
TEST_F(HumanTest, WalkEventsPlayFootstepsKeyedByTheAnimatedObject) {
    // What one kind of walker must request: a fixed volume and audible range, and the limits of
    // its random pitch. The label only names the walker in failure messages.
    struct Case {
        const char* what;
        float volume, pitchMin, pitchMax, range;
    };
    EnemyHuman* h = SpawnHuman();
    engine::GameObject* model = h->transform()->Find("Model")->gameObject();
    auto* animation = model->GetComponent<Morvane::HumanAnimation>();
    ASSERT_NE(animation, nullptr);
    Step(0.6f); // one walk cycle: two steps
    auto humanSteps = SoundsNamed("Footstep_Grass");
    ASSERT_EQ(humanSteps.size(), 2u);

    // A dinosaur look running: the same events through DinoAnimation.
    engine::GameObject* look = world->CreateGameObject("Look");
    auto* animator = look->AddComponent<engine::Animator>();
    animator->controller.path = "Animators/ExampleDino";
    auto* dino = look->AddComponent<Morvane::DinoAnimation>();
    animator->SetTrigger("run");
    // Both walkers request clips of the same name, so the human's animator is stopped and the
    // record emptied before the dinosaur is counted. The human's steps were copied out earlier and
    // are not lost.
    model->GetComponent<engine::Animator>()->SetEnabled(false); // the human stops walking
    sounds.clear();
    Step(2.5f); // two steps every half second
    auto dinoSteps = SoundsNamed("Footstep_Grass");
    // Four steps a second for 2.5 s make 10; one more or less is allowed for where the first and
    // last steps fall.
    ASSERT_GE(dinoSteps.size(), 9u);
    ASSERT_LE(dinoSteps.size(), 11u);

    // The owner is kept as a plain Component, so the two different animation classes fit in one
    // table.
    const std::vector<std::pair<Case, std::pair<std::vector<Morvane::ActorSoundRequest>, engine::Component*>>>
        cases = {
            {{"human", 0.1f, 0.8f, 1.2f, 200}, {humanSteps, animation}},
            {{"dinosaur", 0.2f, 0.5f, 0.8f, 50}, {dinoSteps, dino}},
        };
    for (const auto& [c, data] : cases) {
        const auto& [steps, owner] = data;
        for (const auto& s : steps) {
            int n = ClipNumber(s.song, "Footstep_Grass");
            EXPECT_TRUE(n >= 1 && n <= 4) << c.what << " " << s.song;
            EXPECT_FLOAT_EQ(s.volume, c.volume) << c.what;
            EXPECT_GE(s.pitch, c.pitchMin) << c.what;
            EXPECT_LE(s.pitch, c.pitchMax) << c.what;
            EXPECT_FLOAT_EQ(s.spacialMaxDistance, c.range) << c.what;
            // The sound hangs on the animated object, here the human's Model child rather than its
            // root, and the key is the id of the animation component, not of the game object.
            EXPECT_EQ(s.spacialParent, owner->transform()) << c.what;
            EXPECT_EQ(s.key, std::to_string(owner->GetInstanceID())) << c.what;
            EXPECT_FLOAT_EQ(s.delta, 0.03f) << c.what;
        }
    }
}

// With the service hub running, a footstep is a positional sound carried by the human.
TEST_F(HumanTest, FootstepsReachTheSoundServiceAttachedToTheWalker) {
    ASSERT_NE(Spawn("MVManager"), nullptr);
    ASSERT_NE(Morvane::MVManager::instance.get(), nullptr);
    EnemyHuman* h = SpawnHuman();
    engine::Transform* model = h->transform()->Find("Model");
    // A 0.6 s cycle holds two steps, so half of it is enough for the first one.
    Step(0.3f);
    bool attached = false;
    // Only direct children of the model are searched, and by the start of the name, since the clip
    // number that follows is random.
    for (engine::Transform* child : model->children())
        attached = attached || child->gameObject()->name.rfind("AudioSourceEffects-Footstep_Grass", 0) == 0;
    EXPECT_TRUE(attached);
}

} // namespace
} // namespace actorstest
