// The autoplay bot's tactics on hand-made views of a fight: what it does must follow from
// where the foes, their strikes, the heals and its own cooldowns are.
#include <gtest/gtest.h>

#include "app/Autoplay.h"

namespace {

using app::BotMove;
using app::BotView;
using engine::Vec3;

// Every foe in these tests has the same reach of 7 and radius of 1, so the distances in the tables
// read against those numbers: a foe at 4 is inside reach, one at 11 is beyond it. `needed` is
// false only for the summoned foes.
BotView::Foe Raptor(Vec3 at, bool needed = true) {
    BotView::Foe f;
    f.position = at;
    f.reach = 7;
    f.radius = 1;
    f.needed = needed;
    return f;
}

// Sets just the position, facing, cooldowns and foes. Health, heals and hazards keep the defaults
// of BotView, so a test that depends on them must assign them on the returned view.
BotView At(Vec3 self, Vec3 facing, bool ready1, bool ready2, std::vector<BotView::Foe> foes) {
    BotView v;
    v.self = self;
    v.facing = facing;
    v.spellReady[0] = ready1;
    v.spellReady[1] = ready2;
    v.foes = std::move(foes);
    return v;
}

// Which way the move points, as a sign along x and z (0: hardly at all).
int Sign(float x) {
    // The dead band of 0.2 lets a move be slightly off axis and still count as straight: (0.1,
    // 0.99) reads as 0 along x and 1 along z.
    return x > 0.2f ? 1 : (x < -0.2f ? -1 : 0);
}

// One row of the table. `what` says which behaviour is expected and is printed when a check on
// that row fails.
struct Case {
    const char* what;
    BotView view;
    int dx, dz;        // expected direction signs
    bool cast1, cast2; // expected presses
};

TEST(AutoplayTactics, ChoosesMoveAndPressesFromTheView) {
    const Vec3 o(0), north(0, 0, 1), south(0, 0, -1);
    const Case cases[] = {
        {"no foe: stands still", At(o, north, true, true, {}), 0, 0, false, false},
        {"spell ready, foe far: closes in", At(o, north, true, false, {Raptor({0, 0, 20})}), 0, 1, false,
         false},
        {"both ready, foe near and ahead: strikes standing", At(o, north, true, true, {Raptor({0, 0, 3})}), 0,
         0, true, true},
        {"only the second ready: presses only it", At(o, north, false, true, {Raptor({0, 0, 3})}), 0, 0,
         false, true},
        {"foe near but behind: turns before striking", At(o, north, true, true, {Raptor({0, 0, -3})}), 0, -1,
         false, false},
        {"cooling down inside reach: backs away", At(o, north, false, false, {Raptor({0, 0, 4})}), 0, -1,
         false, false},
        {"cooling down, foe beyond reach: waits", At(o, north, false, false, {Raptor({11, 0, 0})}), 0, 0,
         false, false},
        {"cooling down, fight far away: drifts back", At(o, north, false, false, {Raptor({-30, 0, 0})}), -1,
         0, false, false},
        {"summoned foe far, needed foe farther: goes for the needed one",
         At(o, north, true, false, {Raptor({10, 0, 0}, false), Raptor({-20, 0, 0})}), -1, 0, false, false},
        {"summoned foe within casting distance: strikes it",
         At(o, south, true, false, {Raptor({0, 0, -3}, false)}), 0, 0, true, false},
        {"caught between two foes: leaves sideways",
         At(o, north, false, false, {Raptor({0, 0, 4}), Raptor({0, 0, -4}), Raptor({-4, 0, 0})}), 1, 0, false,
         false},
    };
    // Each row is decided from its own view alone, and the checks are EXPECT rather than ASSERT,
    // so one failing row does not hide the results of the later ones.
    for (const Case& c : cases) {
        BotMove m = app::DecideMove(c.view);
        EXPECT_EQ(Sign(m.direction.x), c.dx) << c.what;
        EXPECT_EQ(Sign(m.direction.z), c.dz) << c.what;
        EXPECT_EQ(m.cast[0], c.cast1) << c.what;
        EXPECT_EQ(m.cast[1], c.cast2) << c.what;
    }
}

// The box covers x from -3.5 to 3.5 and z from 0 to 14. From (1, 6) the right side is 2.5 away and
// the left 4.5, so the way out is +x; from (-2, 10) the left side is nearest at 1.5. The point
// (30, 3) is 3 from the disc's centre, just inside its radius of 3.5.
TEST(AutoplayTactics, StepsOutOfTelegraphedStrikesBeforeFighting) {
    BotView::Hazard box; // a strike 14 long and 7 wide ahead of a boss at the origin, facing +z
    box.centre = Vec3(0, 0, 7);
    box.halfRight = 3.5f;
    box.halfForward = 7;
    BotView::Hazard disc; // a meteor's marker
    disc.centre = Vec3(30, 0, 0);
    disc.radius = 3.5f;
    struct HazardCase {
        const char* what;
        Vec3 self;
        int dx, dz;
    } cases[] = {
        {"right of the box's middle: out to the right", {1, 0, 6}, 1, 0},
        {"left of it: out to the left", {-2, 0, 10}, -1, 0},
        {"on the marker's edge: straight out", {30, 0, 3}, 0, 1},
        {"clear of both (beyond the box's girth): fights", {6, 0, 6}, -1, -1},
    };
    // Both spells are ready and a foe stands at the origin in every row, yet no press is expected.
    // In the last row the bot is outside both hazards, so the signs -1, -1 point at that foe.
    for (const HazardCase& c : cases) {
        BotView v = At(c.self, {0, 0, 1}, true, true, {Raptor({0, 0, 0})});
        v.hazards = {box, disc};
        BotMove m = app::DecideMove(v);
        EXPECT_EQ(Sign(m.direction.x), c.dx) << c.what;
        EXPECT_EQ(Sign(m.direction.z), c.dz) << c.what;
        EXPECT_FALSE(m.cast[0] || m.cast[1]) << c.what;
    }
}

TEST(AutoplayTactics, HurtBotFetchesTheNearestHealWithinReach) {
    BotView v = At(Vec3(0), {0, 0, 1}, false, false, {Raptor({0, 0, 30})});
    v.heals = {Vec3(-70, 0, 0), Vec3(20, 0, 0)};
    v.health = 0.3f;
    EXPECT_GT(app::DecideMove(v).direction.x, 0.9f) << "the nearer heal";
    v.heals = {Vec3(-70, 0, 0)};
    EXPECT_GT(app::DecideMove(v).direction.z, 0.9f) << "too far: fights on (drifts back toward the foe)";
    v.health = 0.9f;
    v.heals = {Vec3(20, 0, 0)};
    EXPECT_LT(std::abs(app::DecideMove(v).direction.x), 0.2f) << "healthy: no detour";
}

} // namespace
