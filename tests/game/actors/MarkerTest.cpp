// The small level helpers: the rising feedback marker, the reward picture chosen by level,
// the icon detector; and every actor template loading cleanly.
#include "ActorsFixture.h"
#include "engine/assets/Template.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "game/combat/Markers.h"
#include "game/customisation/IconPart.h"
#include "game/flow/DataManager.h"

namespace actorstest {
namespace {

class MarkerTest : public ActorsFixture {};

TEST_F(MarkerTest, EveryActorTemplateLoadsWithoutComplaint) {
    const char* paths[] = {"Humans/Human",     "Humans/HumanDeath", "Pickups/Heal",      "Pickups/Spell",
                           "Pickups/HealIdle", "Pickups/SpellIdle", "Pickups/HealTaken", "Pickups/SpellTaken",
                           "Props/Egg",        "UI/LifeBar",        "UI/LifeBarEnemy"};
    for (const char* path : paths)
        EXPECT_NE(Spawn(path), nullptr) << path;
    // Running on for half a second gives complaints that come only from later frames time to reach
    // the log before the errors are counted.
    Step(0.5f);
    // The effects go through PowerUpEffect::Load instead of Spawn, because they are assets read by
    // path and not objects placed in the world.
    for (const char* effect : {"Pickups/Effects/Heal", "Pickups/Effects/Spell"})
        EXPECT_NE(Morvane::PowerUpEffect::Load(effect), nullptr) << effect;
    // A template can yield an object and still log an error for one of its parts, so non-null
    // results alone would not be enough.
    EXPECT_EQ(engine::Debug::ErrorCount(), 0);
}

TEST_F(MarkerTest, AFeedbackMarkerRisesForOneAndAHalfSecondsThenGoes) {
    engine::GameObject* go = Spawn("Pickups/HealTaken", engine::Vec3(0, 2, 0));
    // The Ref turns false once the object is gone, which a raw pointer could not show. The pointer
    // first must not be used after the marker's end for the same reason.
    engine::Ref<engine::GameObject> marker = go;
    engine::Transform* first = go->transform()->GetChild(0);
    const float y0 = first->position().y;
    Step(1.0f);
    // One second of rising covers about 5 units, and the tolerance of 0.1 leaves room for the
    // frame steps.
    EXPECT_NEAR(first->position().y - y0, 5.f, 0.1f);
    // The two steps bracket the lifetime: 1.0 + 0.45 = 1.45 seconds is still before the end, and
    // another 0.1 makes 1.55, just past it.
    Step(0.45f);
    EXPECT_TRUE(marker);
    Step(0.1f);
    EXPECT_FALSE(marker);
}

TEST_F(MarkerTest, TheRewardPictureIsChosenByTheLevelJustWon) {
    struct Case {
        int level, textures;
        int shown; // index of the texture shown; -1 none; -2 the picture removes itself
    };
    // The index shown is the level minus 2: level 3 gives 1 and level 6 gives 4, the last of five.
    // Level 7 would need index 5, so the picture goes. Level 1 has no picture of its own: with two
    // textures nothing is shown, yet the object stays, while an empty list removes it at any level
    // tried here.
    const Case cases[] = {{3, 5, 1}, {2, 5, 0}, {6, 5, 4}, {7, 5, -2}, {1, 0, -2}, {1, 2, -1}, {2, 0, -2}};
    auto* data = world->CreateGameObject("DataManager")->AddComponent<Morvane::DataManager>();
    for (const Case& c : cases) {
        const std::string what =
            "level " + std::to_string(c.level) + ", " + std::to_string(c.textures) + " textures";
        // NextLevel only moves upwards and the cases do not, going from level 7 to level 1 for
        // instance. Wiping the store is what brings the level back down before the loop climbs
        // again.
        store.DeleteAll();
        while (data->GetLevel() < c.level)
            data->NextLevel();
        // The win screen's picture, hidden until the screen shows it.
        engine::Json shots = engine::Json::array(), refs = engine::Json::array();
        // Each shot becomes a child of Shots, and its reference is the path from the root, such as
        // Shots/Shot0. The order of refs is the order the expected index counts in.
        for (int i = 0; i < c.textures; ++i) {
            std::string name = "Shot" + std::to_string(i);
            shots.push_back(
                {{"name", name}, {"components", {{{"type", "Camera"}}, {{"type", "RenderTexture"}}}}});
            refs.push_back("Shots/" + name);
        }
        engine::Template t;
        t.path = t.file = "ObjectWonTest";
        t.root = {{"name", "ObjectWon"},
                  {"active", false},
                  {"components", {{{"type", "ObjectWon"}, {"_textureObjects", refs}}}},
                  {"children",
                   {{{"name", "Picture"}, {"components", {{{"type", "RawImage"}}}}},
                    {{"name", "Shots"}, {"children", shots}}}}};
        t.text = t.root.dump();
        engine::GameObject* root = engine::InstantiateTemplate(t);
        ASSERT_NE(root, nullptr) << what;
        // Taken before the root is activated, since in the -2 cases the object removes itself and
        // root is then left dangling.
        engine::Ref<engine::GameObject> alive = root;
        root->SetActive(true);
        auto* won = root->GetComponent<Morvane::ObjectWon>();
        ASSERT_NE(won->image(), nullptr) << what;
        // One frame lets a removal be carried out and the chosen texture be set before either is
        // checked.
        Frames(1);
        if (c.shown == -2) {
            EXPECT_FALSE(alive) << what;
            continue;
        }
        ASSERT_TRUE(alive) << what;
        // It stays null for -1, so the same comparison below also proves that no texture is shown.
        engine::RenderTexture* expected = nullptr;
        if (c.shown >= 0)
            expected = root->transform()
                           ->Find("Shots/Shot" + std::to_string(c.shown))
                           ->gameObject()
                           ->GetComponent<engine::RenderTexture>();
        EXPECT_EQ(won->Shown(), expected) << what;
        world->Destroy(root);
        Frames(1);
    }
}

TEST_F(MarkerTest, TheIconDetectorReportsPartIconsOnly) {
    auto* detector = world->CreateGameObject("Detector")->AddComponent<Morvane::DetectIcon>();
    engine::GameObject* icon = world->CreateGameObject("Icon");
    auto* part = icon->AddComponent<Morvane::IconPart>();
    std::string error;
    // The key is written by its field name, and 42 is the number that has to come out of OnDetect
    // below.
    ASSERT_TRUE(engine::WriteField(*part, "_key", 42, &error)) << error;
    auto* iconCollider = icon->AddComponent<engine::SphereCollider>();
    auto* other = world->CreateGameObject("Rock")->AddComponent<engine::SphereCollider>();
    detector->OnTriggerEnter(*iconCollider); // nobody listens: nothing happens

    std::vector<int> seen;
    detector->OnDetect.AddListener([&](int key) { seen.push_back(key); });
    // The rock has a collider but no IconPart. It goes first, and the final list must hold exactly
    // one 42, so a report for the rock or a double report for the icon would both fail.
    detector->OnTriggerEnter(*other);
    detector->OnTriggerEnter(*iconCollider);
    EXPECT_EQ(seen, std::vector<int>{42});
}

} // namespace
} // namespace actorstest
