// The boss's bar at the top of the screen: shown while a live boss is in play, named by the
// boss's key, its fill following the boss's health, the health just lost trailing behind.
#include "game/feel/BossBar.h"
#include "BossFixture.h"
#include "engine/assets/Template.h"
#include "engine/ui/Graphic.h"
#include "game/services/MvTranslatedText.h"

namespace bosstest {
namespace {

// The bar as the game scene lays it out, reduced to what it works with.
const char* BAR = R"({"name": "BossBar", "components": [{"type": "BossBar", "panel": "Panel",
    "fill": "Panel/Fill", "lost": "Panel/Lost", "label": "Panel/Name"}],
  "children": [{"name": "Panel", "active": false, "children": [
    {"name": "Name", "components": [{"type": "Text"}, {"type": "MvTranslatedText"}]},
    {"name": "Lost", "components": [{"type": "Image", "imageType": "Filled"}]},
    {"name": "Fill", "components": [{"type": "Image", "imageType": "Filled"}]}]}]})";

class BossBarTest : public BossFixture {
protected:
    void SetUp() override {
        BossFixture::SetUp();
        engine::Template t;
        t.path = "Test/BossBar";
        t.file = t.path + ".json";
        t.text = BAR;
        t.root = nlohmann::json::parse(BAR);
        engine::GameObject* go = engine::InstantiateTemplate(t);
        ASSERT_NE(go, nullptr);
        bar = go->GetComponent<Morvane::BossBar>();
        fill = go->transform()->Find("Panel/Fill")->gameObject()->GetComponent<engine::Image>();
        name = go->transform()->Find("Panel/Name")->gameObject()->GetComponent<Morvane::MvTranslatedText>();
    }
    Morvane::BossBar* bar = nullptr;
    engine::Image* fill = nullptr;
    Morvane::MvTranslatedText* name = nullptr;
};

TEST_F(BossBarTest, ShowsTheLiveBossHealthUnderItsNameAndGoesWithIt) {
    MakePlayingLevel();
    Frames(Morvane::BossBar::LOOK_INTERVAL + 1);
    EXPECT_FALSE(bar->shown()) << "no boss, no bar";
    Morvane::Boss* boss = BossCastingOnce("Spells/SpellBoss1", "Bosses/BossStego");
    Frames(Morvane::BossBar::LOOK_INTERVAL + 1);
    ASSERT_TRUE(bar->shown());
    EXPECT_EQ(name->key, "BOSS_STEGO");
    boss->TakeDamage(boss->MaxHp() * 0.25f);
    Frames(1);
    EXPECT_NEAR(fill->fillAmount, 0.75f, 1e-4f);
    EXPECT_NEAR(bar->lostAmount(), 1.f, 1e-4f) << "the health just lost shows a moment";
    Frames(90);
    EXPECT_NEAR(bar->lostAmount(), 0.75f, 1e-4f) << "then runs down to the fill";
    boss->TakeDamage(boss->MaxHp());
    Frames(1);
    EXPECT_FALSE(bar->shown()) << "a dead boss has no bar";
}

} // namespace
} // namespace bosstest
