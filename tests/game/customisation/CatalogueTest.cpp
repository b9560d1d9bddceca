// The part and pack catalogues and the lockable parts: what a fresh install holds, what a
// pack gives, and what the store keeps across a restart.
#include <fstream>

#include "CustomFixture.h"
#include "engine/platform/Services.h"
#include "engine/ui/Selectable.h"
#include "game/customisation/IconPart.h"
#include "game/customisation/LockedFeature.h"
#include "game/frame/MVConfig.h"
#include "game/services/GameServices.h"

namespace customtest {
namespace {

class CatalogueTest : public CustomFixture {
protected:
    std::vector<int> Stored() const { return data->GetUnlocks(); }
    long StoredCount(int key) const {
        std::vector<int> s = Stored();
        return std::count(s.begin(), s.end(), key);
    }
    // A pack read from data, as the editor would write it.
    PackData LoadPack(const std::string& json) {
        auto dir = std::filesystem::temp_directory_path() / ("dino_pack_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "T");
        std::ofstream(dir / "T" / "Pack.json") << json;
        engine::Resources::SetRoots({DINO_CONTENT_DIR, dir});
        PackData pack;
        EXPECT_TRUE(engine::Resources::LoadData("T/Pack", pack)) << Errors();
        std::filesystem::remove_all(dir);
        return pack;
    }
};

TEST_F(CatalogueTest, AFreshInstallHoldsTheFirstPartsAndThePackParts) {
    BuildHome();
    EXPECT_EQ(Errors(), "");
    auto& all = CustomPartDatas::Get()->GetAllDatas();
    int bodies = 0;
    for (const CustomPartData& p : all)
        bodies += p.Part() == PartType::Body;
    EXPECT_EQ(bodies, 7);
    for (int key = 1000; key <= 1006; ++key)
        ASSERT_NE(Part(key), nullptr) << key;
    // The first head, body and tail of the catalogue, and the starter pack's three parts.
    for (int key : {1000, 2000, 3000, 1001, 2003, 3003})
        EXPECT_TRUE(Part(key)->IsUnlocked()) << key;
    for (int key : {1002, 1006, 2004, 3002})
        EXPECT_FALSE(Part(key)->IsUnlocked()) << key;
    // Only the pack's parts are stored one by one; the catalogue's own grants are not.
    EXPECT_EQ(Stored(), (std::vector<int>{1001, 2003, 3003}));
    EXPECT_EQ(CustomPartDatas::Get()->GetData(424242), nullptr);
    EXPECT_TRUE(PackDatas::Get()->GetAllDatas().front().IsEverythingUnlocked());
}

TEST_F(CatalogueTest, LockedPartsActOnTheCatalogueAndTheStoredList) {
    BuildHome();
    const std::vector<int> before = Stored();
    LockedPart missing(424242);
    missing.Unlock();
    missing.Display();
    EXPECT_FALSE(missing.IsUnlocked());
    EXPECT_TRUE(missing.GetSprite().empty());
    EXPECT_EQ(Stored(), before);

    LockedPart jaws(2004);
    jaws.Unlock();
    jaws.Unlock();
    EXPECT_TRUE(Part(2004)->IsUnlocked());
    EXPECT_EQ(StoredCount(2004), 1);
    jaws.Lock();
    EXPECT_FALSE(jaws.IsUnlocked());
    EXPECT_EQ(StoredCount(2004), 1) << "a lock is in memory only";

    LockedPart venom(2007);
    EXPECT_FALSE(Part(2007)->IsDisplayable());
    venom.Display();
    EXPECT_TRUE(Part(2007)->IsDisplayable());
    venom.Hide();
    EXPECT_FALSE(Part(2007)->IsDisplayable());
    EXPECT_EQ(venom.GetSprite(), Part(2007)->Sprite());

    Restart();
    EXPECT_TRUE(Part(2004)->IsUnlocked()) << "the stored list restores a part locked during the last run";
    EXPECT_FALSE(Part(2007)->IsUnlocked());
}

TEST_F(CatalogueTest, FeatureSlotsReadAnyKindAndDefaultToParts) {
    struct Holder {
        std::vector<LockedFeatureSlot> features;
        void Describe(engine::FieldVisitor& v) { v.Field("features", features); }
    };
    auto dir = std::filesystem::temp_directory_path() / ("dino_slots_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "T");
    std::ofstream(dir / "T" / "Step.json")
        << R"({"features": [{"type": "LockedPart", "_key": 2004}, {"_key": 3002}, {"type": "Hat", "_key": 1}]})";
    engine::Resources::SetRoots({dir});
    Holder h;
    // The unknown kind is a fault of the file, reported; the other entries still load.
    EXPECT_FALSE(engine::Resources::LoadData("T/Step", h));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(h.features.size(), 3u);
    ASSERT_TRUE(h.features[0] && h.features[1]);
    EXPECT_EQ(static_cast<LockedPart*>(h.features[1].get())->Key(), 3002);
    EXPECT_FALSE(h.features[2]) << "an unknown kind is dropped";
    EXPECT_TRUE(engine::Debug::Contains("Hat"));
    Holder copy = h;
    EXPECT_EQ(static_cast<LockedPart*>(copy.features[0].get())->Key(), 2004);
}

TEST_F(CatalogueTest, APackAppliedTwiceAddsNothingTheSecondTime) {
    BuildHome();
    PackData pack = LoadPack(R"({"_key": 9, "_containedParts": [{"_key": 1004}, {"_key": 424242}],
                                 "_unlockAllHeads": true})");
    EXPECT_EQ(pack.AlreadyUnlockedNb(), 0);
    EXPECT_FALSE(pack.CheckAllUnlocks());
    pack.UnlockAllParts();
    const std::vector<int> once = Stored();
    EXPECT_TRUE(Part(1004)->IsUnlocked());
    EXPECT_TRUE(data->AllHeadsUnlocked());
    EXPECT_FALSE(data->AllTailsUnlocked());
    for (const CustomPartData& p : CustomPartDatas::Get()->GetAllDatas())
        if (p.Part() == PartType::Head) {
            EXPECT_TRUE(p.IsUnlocked()) << p.Key();
        }
    EXPECT_EQ(pack.AlreadyUnlockedNb(), 1) << "a key naming no part counts as locked";
    EXPECT_FALSE(pack.IsEverythingUnlocked());

    pack.UnlockAllParts();
    EXPECT_EQ(Stored(), once);
    EXPECT_TRUE(data->AllHeadsUnlocked());
    EXPECT_FALSE(data->AllBodiesUnlocked());

    // A grant is never taken back by a pack without it.
    LoadPack(R"({"_key": 10})").UnlockAllParts();
    EXPECT_TRUE(data->AllHeadsUnlocked());

    // Heads granted to all come back at the next launch without being stored one by one.
    Restart();
    EXPECT_TRUE(Part(2007)->IsUnlocked());
    EXPECT_EQ(StoredCount(2007), 0);
}

TEST_F(CatalogueTest, ARewardedUnlockSurvivesARestart) {
    BuildHome();
    ASSERT_FALSE(Part(2004)->IsUnlocked());
    // Without an advertising service no placement is ready: asking changes nothing.
    custom->UnlockPartRewarded(2004);
    Step();
    EXPECT_FALSE(Part(2004)->IsUnlocked());

    // The local mediation filling at once, behind the frame's hub and its ads manager.
    engine::PlatformSettings settings;
    settings.saveDir = std::filesystem::temp_directory_path().string();
    auto platform = std::make_unique<engine::LocalPlatform>(settings, store);
    platform->Attach(*world);
    MVConfig::Current().adsMode = "instant";
    ASSERT_NE(engine::InstantiateTemplate("MVManager"), nullptr) << Errors();
    Step(2);
    ASSERT_TRUE(services::IsRewardBasedVideo());

    // The offered head's icon: its unlock button takes presses once a placement is ready.
    IconPart* icon = nullptr;
    for (IconPart* i : world->FindObjectsOfType<IconPart>(true))
        if (i->Key() == 2004) icon = i;
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->unlockUI()->activeSelf());
    custom->gameObject()->transform()->Find("MenuScroll")->gameObject()->SetActive(true);
    Step();
    engine::Button* unlock =
        icon->unlockUI()->transform()->Find("bUnlock")->gameObject()->GetComponent<engine::Button>();
    ASSERT_TRUE(unlock->Click());
    Step(3);
    EXPECT_TRUE(Part(2004)->IsUnlocked());
    EXPECT_FALSE(icon->unlockUI()->activeSelf());
    // The overlay button of the chosen slot goes the same way.
    custom->InstantiateTail(3002);
    custom->UnlockTail();
    Step(3);
    EXPECT_TRUE(Part(3002)->IsUnlocked());
    platform.reset();

    Restart();
    EXPECT_TRUE(Part(2004)->IsUnlocked());
    EXPECT_TRUE(Part(3002)->IsUnlocked());
    EXPECT_FALSE(Part(1002)->IsUnlocked());
    EXPECT_EQ(Stored(), (std::vector<int>{1001, 2003, 3003, 2004, 3002}));
}

} // namespace
} // namespace customtest
