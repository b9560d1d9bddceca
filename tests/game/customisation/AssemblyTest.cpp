// The assembly screen: stepping through the parts, the lock overlays and playability, the
// body change that keeps the chosen head and tail, the icon rows and the spells handed on.
#include "CustomFixture.h"
#include "engine/input/Input.h"
#include "game/customisation/IconPart.h"
#include "game/customisation/Pivot.h"
#include "game/customisation/ScrollLine.h"

namespace customtest {
namespace {

// Works on the home scene that BuildHome makes from the real catalogue, so the keys in these tests
// (2000s heads, 3000s tails, 1000s bodies) and their starting locks come from the game's content
// and change with it.
class AssemblyTest : public CustomFixture {
protected:
    // The base set-up must run first: it opens the store and creates the world that BuildHome
    // fills.
    void SetUp() override {
        CustomFixture::SetUp();
        BuildHome();
    }
    int ChosenHead() const { return custom->ChosenPart(UICustomisation::SLOT_HEAD)->Key(); }
    bool HeadLockShown() const { return custom->uiUnlock(UICustomisation::SLOT_HEAD)->activeSelf(); }
    // Every head locked and not offered, except the ones named.
    void SetHeads(std::initializer_list<int> unlocked, std::initializer_list<int> offered) {
        // Both flags are written for every head, so a head in neither list ends up locked and not
        // offered, which is what makes stepping pass over it.
        for (int key : custom->keysHead()) {
            Part(key)->SetIsUnlocked(std::find(unlocked.begin(), unlocked.end(), key) != unlocked.end());
            Part(key)->SetIsUnlockableOnMenu(std::find(offered.begin(), offered.end(), key) != offered.end());
        }
    }
    // Finds the body through its animator and looks it up on each call, because a body change
    // replaces the object. Null when the stand holds no animator.
    engine::Transform* StandBody() const {
        auto* animator = menu->GetCurrentDino()->GetComponentInChildren<engine::Animator>();
        return animator ? animator->transform() : nullptr;
    }
    // Returns the first pivot of the wanted kind below the body, or null. The body itself must not
    // be null, so callers assert it first.
    engine::Transform* PivotOf(engine::Transform* body, Pivot::TypePivot type) const {
        for (Pivot* p : body->gameObject()->GetComponentsInChildren<Pivot>())
            if (p->currentPivot == type) return p->transform();
        return nullptr;
    }
};

TEST_F(AssemblyTest, TheFirstBodyArrivesWithTheFirstHeadAndTailAttached) {
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(custom->ChosenPart(UICustomisation::SLOT_BODY)->Key(), 1000);
    engine::Transform* body = StandBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gameObject()->name, "Body1000");
    ASSERT_NE(custom->currentHeadObject(), nullptr);
    EXPECT_EQ(custom->currentHeadObject()->transform()->parent(), PivotOf(body, Pivot::TypePivot::HEAD));
    EXPECT_EQ(custom->currentTailObject()->transform()->parent(), PivotOf(body, Pivot::TypePivot::TAIL));
    EXPECT_TRUE(custom->IsPlayable());
    EXPECT_EQ(custom->GiveSpells(), (std::vector<engine::AssetPath>{{"Spells/Spell1"}, {"Spells/Spell2"}}));
}

TEST_F(AssemblyTest, SteppingPassesOverHiddenPartsAndWrapsAround) {
    // Heads in catalogue order: 2000 usable, 2001 hidden, 2002 offered, the rest hidden.
    SetHeads({2000}, {2002});
    // Only 2000 and 2002 are shown. In the step of two, counting shown parts alone would go 2002,
    // 2000, 2002; the expected 2000 means hidden parts count towards the step too.
    struct Case {
        const char* what;
        bool everything;
        int start;
        int step;
        int expected;
    } cases[] = {
        {"forwards over a hidden part", false, 2000, 1, 2002},
        {"forwards past the end wraps to the start", false, 2002, 1, 2000},
        {"backwards from the start wraps to the last shown", false, 2000, -1, 2002},
        {"a step of two", false, 2002, 2, 2000},
        {"with everything unlocked nothing is passed over", true, 2000, 1, 2001},
        {"a step of zero shows even a hidden part", false, 2001, 0, 2001},
    };
    for (const Case& c : cases) {
        // Written for every case, since one screen serves the whole table and a flag left set
        // would stop later cases passing over hidden parts.
        custom->everythingUnlocked = c.everything;
        custom->InstantiateHead(c.start);
        custom->ChangeHead(c.step);
        EXPECT_EQ(ChosenHead(), c.expected) << c.what;
        // The flag for everything lets a locked part be reached but does not unlock it: 2001 still
        // shows its overlay and blocks play. Body 1000 and tail 3000 are unlocked from the start,
        // so the head alone decides playability here.
        EXPECT_EQ(HeadLockShown(), !Part(c.expected)->IsUnlocked()) << c.what;
        EXPECT_EQ(custom->IsPlayable(), Part(c.expected)->IsUnlocked()) << c.what;
    }
    EXPECT_TRUE(engine::Debug::Contains("Not displayable : 2001"));
}

// The developer shortcut: T unlocks every part for good, so a locked part on show loses its
// overlay and Play can be pressed; stepping then passes over nothing.
TEST_F(AssemblyTest, TheTKeyUnlocksEveryPartAndStoresIt) {
    engine::InputSystem input;
    world->AddSubsystem(&input);
    SetHeads({2000}, {});
    custom->InstantiateHead(2001);
    custom->ChangeHead(0);
    ASSERT_TRUE(HeadLockShown());
    ASSERT_FALSE(custom->IsPlayable());
    std::vector<int> locked;
    for (const std::vector<int>* keys : {&custom->keysHead(), &custom->keysBody(), &custom->keysTail()})
        for (int key : *keys)
            if (!Part(key)->IsUnlocked()) locked.push_back(key);
    ASSERT_FALSE(locked.empty());
    Step();
    EXPECT_FALSE(custom->everythingUnlocked);
    engine::Input::InjectKey(engine::KeyCode::T, true);
    Step();
    engine::Input::InjectKey(engine::KeyCode::T, false);
    Step();
    world->RemoveSubsystem(&input);
    EXPECT_TRUE(custom->everythingUnlocked) << "never cleared once set";
    EXPECT_FALSE(HeadLockShown());
    EXPECT_TRUE(custom->IsPlayable());
    for (const std::vector<int>* keys : {&custom->keysHead(), &custom->keysBody(), &custom->keysTail()})
        for (int key : *keys)
            EXPECT_TRUE(Part(key)->IsUnlocked()) << key;
    const std::vector<int> stored = data->GetUnlocks();
    for (int key : locked)
        EXPECT_TRUE(std::find(stored.begin(), stored.end(), key) != stored.end()) << key << " not stored";
    custom->ChangeHead(1);
    EXPECT_EQ(ChosenHead(), 2002);
}

TEST_F(AssemblyTest, UnlockingTheChosenPartLiftsTheOverlay) {
    // Hides 2003, which the starter pack unlocked, so one step from 2000 lands on 2004.
    SetHeads({2000}, {2004});
    custom->ChangeHead(1);
    ASSERT_EQ(ChosenHead(), 2004);
    EXPECT_TRUE(HeadLockShown());
    EXPECT_FALSE(custom->IsPlayable());
    // No frame runs before the checks: the overlay and playability must change within the call
    // itself.
    custom->UnlockPart(2004);
    EXPECT_FALSE(HeadLockShown());
    EXPECT_TRUE(custom->IsPlayable());
    EXPECT_EQ(data->GetUnlocks().back(), 2004);
    custom->UnlockPart(424242); // names no part: nothing happens
    EXPECT_EQ(ChosenHead(), 2004);
}

// The chosen head, body and tail come back on the next launch while they are unlocked.
TEST_F(AssemblyTest, TheChosenPartsComeBackAfterARestart) {
    custom->ChangeBody(1);
    const int body = custom->ChosenPart(UICustomisation::SLOT_BODY)->Key();
    ASSERT_NE(body, 1000);
    custom->InstantiateHead(2003);
    custom->InstantiateTail(3003);
    // A locked part on show is only being looked at: the last unlocked head stays the choice.
    custom->ChangeHead(1);
    ASSERT_FALSE(custom->ChosenPart(UICustomisation::SLOT_HEAD)->IsUnlocked());
    Restart();
    EXPECT_EQ(custom->ChosenPart(UICustomisation::SLOT_BODY)->Key(), body);
    EXPECT_EQ(ChosenHead(), 2003);
    EXPECT_EQ(custom->ChosenPart(UICustomisation::SLOT_TAIL)->Key(), 3003);
    ASSERT_NE(StandBody(), nullptr);
    EXPECT_EQ(StandBody()->gameObject()->name, "Body" + std::to_string(body));
    ASSERT_NE(custom->currentHeadObject(), nullptr);
    EXPECT_EQ(custom->currentHeadObject()->transform()->parent(),
              PivotOf(StandBody(), Pivot::TypePivot::HEAD));
    EXPECT_TRUE(custom->IsPlayable());
    EXPECT_EQ(Errors(), "");
}

// A stored choice that is unknown or locked leaves its slot on the first part, says
// so, and is replaced by that part.
TEST_F(AssemblyTest, AStoredChoiceThatCannotBeWornFallsBackToTheFirstPart) {
    struct Case {
        const char* slotKey;
        int slot, stored, first;
        const char* message;
    };
    const Case cases[] = {
        {DataManager::CHOSENHEAD, UICustomisation::SLOT_HEAD, 2004, 2000,
         "the stored head 2004 is no longer unlocked"},
        {DataManager::CHOSENTAIL, UICustomisation::SLOT_TAIL, 424242, 3000,
         "the stored tail 424242 is not one in the catalogue"},
        {DataManager::CHOSENBODY, UICustomisation::SLOT_BODY, 2003, 1000,
         "the stored body 2003 is not one in the catalogue"},
    };
    for (const Case& c : cases) {
        data->SetChosenPart(c.slotKey, c.stored);
        engine::Debug::ClearCapture();
        Restart();
        EXPECT_EQ(custom->ChosenPart(c.slot)->Key(), c.first) << c.message;
        EXPECT_TRUE(engine::Debug::Contains(c.message)) << c.message;
        EXPECT_EQ(data->GetChosenPart(c.slotKey), c.first) << c.message;
        EXPECT_TRUE(custom->IsPlayable()) << c.message;
    }
}

TEST_F(AssemblyTest, ABodyChangeKeepsTheChosenHeadAndTail) {
    custom->ChangeHead(1); // 2003, from the starter pack
    custom->ChangeTail(1); // 3002, offered
    custom->ChangeTail(1); // 3003, from the starter pack
    const int head = custom->iHead(), tail = custom->iTail();
    engine::GameObject* oldHead = custom->currentHeadObject();
    Step();
    custom->ChangeBody(1); // 1001, from the starter pack
    // The counts below are taken after a whole frame, so they describe the settled scene rather
    // than the middle of the swap.
    Step();
    EXPECT_EQ(custom->ChosenPart(UICustomisation::SLOT_BODY)->Key(), 1001);
    EXPECT_EQ(custom->iHead(), head);
    EXPECT_EQ(custom->iTail(), tail);
    engine::Transform* body = StandBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->gameObject()->name, "Body1001");
    EXPECT_EQ(menu->GetCurrentDino()->transform()->childCount(), 1) << "the old body is gone";
    EXPECT_EQ(world->FindAllByName("Head2003").size(), 1u) << "the old head went with the old body";
    (void)oldHead;
    // Looked up on the new body, so parts still hanging from the old body's pivots would fail the
    // parent checks.
    engine::Transform* headPivot = PivotOf(body, Pivot::TypePivot::HEAD);
    engine::Transform* tailPivot = PivotOf(body, Pivot::TypePivot::TAIL);
    EXPECT_EQ(custom->currentHeadObject()->name, "Head2003");
    EXPECT_EQ(custom->currentHeadObject()->transform()->parent(), headPivot);
    EXPECT_EQ(custom->currentTailObject()->name, "Tail3003");
    EXPECT_EQ(custom->currentTailObject()->transform()->parent(), tailPivot);
    // The body's own pieces at both points are hidden while parts are attached there.
    EXPECT_EQ(headPivot->parent()->GetChild(0)->localScale(), engine::Vec3(0));
    EXPECT_EQ(tailPivot->parent()->GetChild(0)->localScale(), engine::Vec3(0));
}

TEST_F(AssemblyTest, IconRowsHoldTheShownPartsBetweenSpacers) {
    // Fresh install: heads 2000 and 2003 usable, 2004 offered; tails 3000 and 3003 usable,
    // 3002 offered.
    for (int row = 0; row < 2; ++row) {
        // Relies on the head row being found before the tail row; the argument asks for inactive
        // objects as well.
        ScrollLine* line = engine::World::Current()->FindObjectsOfType<ScrollLine>(true)[size_t(row)];
        engine::Transform* content = line->content();
        // Three icons and a spacer at each end make five. A wrong count stops the test before the
        // fixed child indices below are used.
        ASSERT_EQ(content->childCount(), 5) << row;
        EXPECT_EQ(content->GetChild(0)->gameObject()->GetComponent<IconPart>(), nullptr);
        EXPECT_EQ(content->GetChild(4)->gameObject()->GetComponent<IconPart>(), nullptr);
        const int base = row == 0 ? 2000 : 3000;
        // Gives 2000, 2003, 2004 for the heads and 3000, 3002, 3003 for the tails.
        const int keys[] = {base, base + (row == 0 ? 3 : 2), base + (row == 0 ? 4 : 3)};
        std::vector<int> shown;
        for (int i = 1; i <= 3; ++i) {
            IconPart* icon = content->GetChild(i)->gameObject()->GetComponent<IconPart>();
            ASSERT_NE(icon, nullptr);
            shown.push_back(icon->Key());
            EXPECT_EQ(icon->unlockUI()->activeSelf(), !Part(icon->Key())->IsUnlocked()) << icon->Key();
        }
        // Sorted because the test fixes which icons are shown, not their order in the row.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<int>(std::begin(keys), std::end(keys)))) << row;
        EXPECT_FLOAT_EQ(line->ScrollRatio(), 0.5f);
    }
    // Rebuilding the rows after an unlock replaces the entries instead of adding to them.
    Part(2007)->SetIsUnlockableOnMenu(true);
    custom->UpdateScrollMenu();
    ScrollLine* heads = engine::World::Current()->FindObjectsOfType<ScrollLine>(true)[0];
    // Four heads and two spacers make six; keeping the old five entries would give eleven. The
    // count is repeated after a frame to show that it holds.
    EXPECT_EQ(heads->content()->childCount(), 6);
    Step();
    EXPECT_EQ(heads->content()->childCount(), 6);
}

} // namespace
} // namespace customtest
