// The special spells' templates, their effects and projectile load without a complaint, and
// every spell the user can have is granted by a part the user can get.
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "SpellsFixture.h"
#include "game/spells/Projectiles.h"

namespace spelltest {
namespace {

using Json = nlohmann::json;

// Content is checked in two ways: templates are cast or spawned and the errors they log are
// counted, and the data files are followed from part to spell. For the second, keys from the
// unlock tracks and the packs are gathered first; then the parts list is walked and the obtainable
// parts are spawned to read the spell they carry.
class TemplateTest : public SpellsFixture {
protected:
    static Json ReadContent(const std::string& path) {
        std::ifstream in(std::string(DINO_CONTENT_DIR) + "/" + path);
        EXPECT_TRUE(in.good()) << path;
        // A file that cannot be opened gives null JSON along with the failed expectation.
        // Malformed text gives a discarded value, because exceptions are turned off for the
        // parser.
        return in.good() ? Json::parse(in, nullptr, false) : Json();
    }
};

TEST_F(TemplateTest, EverySpecialSpellAndItsContentLoadsCleanly) {
    const std::map<std::string, std::string> spells = {
        {"Spells/Spell3", "Spell3"},   {"Spells/Spell5", "Spell5"},   {"Spells/Spell6", "Spell6"},
        {"Spells/Spell17", "Spell17"}, {"Spells/Spell18", "Spell18"}, {"Spells/Spell19", "Spell19"}};
    Morvane::Player* p = SpawnPlayer();
    Spawn("Parts/Bodies/Raptor")->transform()->SetParent(p->transform(), false); // the dash needs a model
    for (const auto& [path, type] : spells) {
        // Cleared before each spell, so that a complaint is reported under the path that caused
        // it.
        engine::Debug::ClearCapture();
        engine::GameObject* go = p->UseSpell(engine::AssetPath{path});
        ASSERT_NE(go, nullptr) << path;
        auto* spell = go->GetComponent<Morvane::Spell>();
        ASSERT_NE(spell, nullptr) << path;
        EXPECT_STREQ(spell->TypeName(), type.c_str());
        EXPECT_EQ(spell->sprite.path, "Icons/" + type) << "the icon generator draws it by this name";
        // The spell is left to run, so that complaints from its later behaviour count and not just
        // those from loading.
        Step(2.5f);
        EXPECT_EQ(engine::Debug::ErrorCount(), 0) << path << Complaints();
        EXPECT_EQ(Warnings(), 0) << path << Complaints();
    }
    for (const char* path : {"Effects/Spell17Tornado", "Effects/Spell17GroundExplo",
                             "Effects/Spell18Explosion", "Effects/Spell19Drain", "Projectiles/Spell6Bolt"}) {
        // These are spawned alone, without the spell that normally creates them, so a fault in
        // their own template shows up under their own path.
        engine::Debug::ClearCapture();
        engine::GameObject* go = Spawn(path);
        Frames(2);
        EXPECT_EQ(engine::Debug::ErrorCount(), 0) << path << Complaints();
        if (go) engine::Destroy(go);
    }
    auto* bolt = Spawn("Projectiles/Spell6Bolt")->GetComponent<Morvane::BaseProjectile>();
    ASSERT_NE(bolt, nullptr);
    EXPECT_FALSE(bolt->IsFromEnemy()) << "the volley's bolt is of the user's side";
}

TEST_F(TemplateTest, EveryUserSpellIsGrantedByAPartTheUserCanGet) {
    // A part can be had when it starts unlocked, is offered on the menu, sits on an unlock
    // track or comes in a pack.
    std::set<int> obtainable;
    for (const char* track : {"Data/Unlock.json", "Data/UnlockAB.json"}) {
        const Json steps = ReadContent(track)["_lockedFeatures"];
        for (const Json& step : steps)
            for (const Json& f : step["features"])
                obtainable.insert(f.value("_key", -1));
    }
    const Json packs = ReadContent("Data/Packs.json")["_datas"];
    for (const Json& pack : packs)
        for (const Json& part : pack["_containedParts"])
            obtainable.insert(part.value("_key", -1));

    std::set<std::string> granted;
    const Json parts = ReadContent("Data/CustomParts.json")["_datas"];
    ASSERT_FALSE(parts.empty());
    for (const Json& part : parts) {
        const int key = part.value("_key", -1);
        if (part.value("_isUnlocked", false) || part.value("_isUnlockableOnMenu", false))
            obtainable.insert(key);
        // The tracks and packs must be read before this point, since a part whose key is not yet
        // in the set is skipped for good.
        if (!obtainable.count(key)) continue;
        engine::GameObject* go = Spawn(part.value("_prefab", std::string()));
        if (!go) continue;
        // A part without this component grants no spell and adds nothing. Several parts may grant
        // the same spell; the set keeps one entry.
        if (auto* b = go->GetComponent<Morvane::BodyPartSpell>()) granted.insert(b->currentSpell.path);
        engine::Destroy(go);
    }
    // The numbers are listed one by one because they have gaps: 10, 12 and 16 are not expected.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 17, 18, 19})
        EXPECT_TRUE(granted.count("Spells/Spell" + std::to_string(n))) << "Spell" << n;
}

} // namespace
} // namespace spelltest
