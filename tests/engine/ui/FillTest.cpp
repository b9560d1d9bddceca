#include "UiFixture.h"

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <stb_image_write.h>

#include "engine/assets/Resources.h"

using namespace engine;
using namespace engine::test;

namespace {

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area.
// The modulo joins the last corner back to the first, and the final abs makes the result
// independent of winding. An empty outline gives 0.
float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) * 0.5f;
}

// Area covered by the triangles of a draw list.
float DrawnArea(const DrawList2D& dl) {
    // Each triangle is made positive before it is added, so mixed windings can't cancel out, but
    // overlapping triangles count twice. Writing the bound as i + 2 < size keeps an empty list
    // from wrapping the unsigned size.
    float a = 0;
    for (size_t i = 0; i + 2 < dl.indices.size(); i += 3) {
        Vec2 p = dl.vertices[dl.indices[i]].pos, q = dl.vertices[dl.indices[i + 1]].pos,
             r = dl.vertices[dl.indices[i + 2]].pos;
        a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}

// Twice as wide as high, so a mix-up of the two axes shows in the results.
const UiRect BOX{0, 0, 200, 100};

struct LinearCase {
    FillMethod method;
    // For linear fills 0 starts at the left or bottom and 1 at the right or top. Vertical, origin
    // 1, amount 0.3 keeps 0.3 * 100 = 30 units at the top, so y starts at 100 - 30 = 70.
    int origin;
    float amount;
    UiRect expected;
};

TEST(FillPolygonTest, LinearFillsCutTheRectFromTheirOrigin) {
    LinearCase cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {0, 0, 50, 100}},
        {FillMethod::Horizontal, 1, 0.25f, {150, 0, 50, 100}},
        {FillMethod::Vertical, 0, 0.3f, {0, 0, 200, 30}},
        {FillMethod::Vertical, 1, 0.3f, {0, 70, 200, 30}},
        {FillMethod::Horizontal, 0, 1.5f, {0, 0, 200, 100}}, // clamped to full
    };
    for (auto& c : cases) {
        auto p = FillPolygon(BOX, c.method, c.origin, c.amount, true);
        // Must stop the test on failure, since p[0] to p[3] are read next.
        ASSERT_EQ(p.size(), 4u);
        // Comparing the bounds rather than the corners leaves FillPolygon free to start at any
        // corner and wind either way.
        Vec2 lo = glm::min(glm::min(p[0], p[1]), glm::min(p[2], p[3]));
        Vec2 hi = glm::max(glm::max(p[0], p[1]), glm::max(p[2], p[3]));
        ExpectRect({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, c.expected.x, c.expected.y, c.expected.w,
                   c.expected.h);
    }
    // Nothing to fill means no polygon at all, for zero as well as for a negative amount.
    EXPECT_TRUE(FillPolygon(BOX, FillMethod::Horizontal, 0, 0, true).empty());
    EXPECT_TRUE(FillPolygon(BOX, FillMethod::Radial360, 0, -1, true).empty());
}

TEST(FillPolygonTest, RadialFillSweepsFromItsOriginInTheRightDirection) {
    const UiRect sq{0, 0, 100, 100};
    struct Case {
        int origin;
        bool clockwise;
        float amount;
        // The expected share equals the amount here because the shape is a square and each sweep
        // is a multiple of 45 degrees. An eighth from the right runs from (100, 50) to the corner
        // (100, 0): a triangle of 50 * 50 / 2 = 1250, or 0.125 of 10000.
        float area;           // fraction of the square
        Vec2 inside, outside; // a point in the wedge, one outside it
    } cases[] = {
        {2, true, 0.25f, 0.25f, {75, 75}, {25, 75}},   // from the top, clockwise: the top-right quarter
        {2, false, 0.25f, 0.25f, {25, 75}, {75, 75}},  // counter-clockwise: the top-left quarter
        {0, true, 0.5f, 0.5f, {25, 50}, {75, 50}},     // from the bottom, clockwise: the left half
        {1, true, 0.125f, 0.125f, {90, 45}, {90, 55}}, // from the right, clockwise: just below it
        {3, true, 0.75f, 0.75f, {75, 75}, {25, 25}},   // from the left: all but the bottom-left quarter
    };
    for (auto& c : cases) {
        auto p = FillPolygon(sq, FillMethod::Radial360, c.origin, c.amount, c.clockwise);
        ASSERT_GE(p.size(), 3u);
        // inFan below builds its triangles around p[0], so it relies on this corner being the
        // centre.
        EXPECT_EQ(p[0], Vec2(50, 50)); // a fan from the centre
        EXPECT_NEAR(PolygonArea(p), c.area * 10000, 1) << "origin " << c.origin;
        // Point-in-fan: inside one of the centre triangles.
        auto inFan = [&](Vec2 q) {
            for (size_t i = 1; i + 1 < p.size(); ++i) {
                Vec2 a = p[0], b = p[i], d = p[i + 1];
                float d1 = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
                float d2 = (d.x - b.x) * (q.y - b.y) - (d.y - b.y) * (q.x - b.x);
                float d3 = (a.x - d.x) * (q.y - d.y) - (a.y - d.y) * (q.x - d.x);
                // The three values tell on which side of each edge q lies. Equal signs mean inside
                // for either winding, so clockwise and counter-clockwise fans share the test; a
                // zero puts q on an edge, which counts as inside.
                if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
            }
            return false;
        };
        EXPECT_TRUE(inFan(c.inside)) << "origin " << c.origin;
        EXPECT_FALSE(inFan(c.outside)) << "origin " << c.origin;
    }
    // A quarter sweep on a wide rectangle still covers exactly a quarter (top-mid to right-mid).
    EXPECT_NEAR(PolygonArea(FillPolygon(BOX, FillMethod::Radial360, 2, 0.25f, true)), 5000, 1);
}

using FillTest = UiFixture;

TEST_F(FillTest, FilledImagesDrawOnlyTheirFilledPart) {
    // The element is 200 x 200 at scale 1, hence the 40000 square pixels that the shares are
    // multiplied by.
    RectTransform* rt = MakeRect("Cooldown", {200, 200});
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        float amount, area;
    } cases[] = {{FillMethod::Radial360, 0.25f, 0.25f}, {FillMethod::Radial360, 0.5f, 0.5f},
                 {FillMethod::Radial360, 1, 1},         {FillMethod::Horizontal, 0.4f, 0.4f},
                 {FillMethod::Vertical, 0.1f, 0.1f},    {FillMethod::Radial360, 0, 0}};
    // One Image serves all cases, so this also shows that a changed method or amount reaches the
    // next frame's draw list, down to an amount of 0 that draws no area.
    for (auto& c : cases) {
        img->fillMethod = c.method;
        img->fillAmount = c.amount;
        Step();
        EXPECT_NEAR(DrawnArea(ui.drawList()), c.area * 40000, 2) << int(c.method) << " " << c.amount;
    }
    // A simple image ignores the fill amount.
    img->type = ImageType::Simple;
    img->fillAmount = 0.1f;
    Step();
    EXPECT_NEAR(DrawnArea(ui.drawList()), 40000, 1);
}

TEST_F(FillTest, FillUvsFollowTheVisiblePart) {
    RectTransform* rt = MakeRect("Bar", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 10});
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.5f;
    Step();
    // Full-width texture coordinates on a half-width quad would give a maximum of 1 here.
    float maxU = 0;
    for (auto& v : ui.drawList().vertices)
        maxU = std::max(maxU, v.uv.x);
    EXPECT_NEAR(maxU, 0.5f, 1e-4); // the left half of the texture, not a squeezed whole
}

TEST_F(FillTest, RoundedBarsKeepTheirEndsAsTheyEmpty) {
    // A rounded bar 40 % full is a shorter rounded bar: its right end is the shape's corner
    // (u = 1), not the middle of a shape stretched over the whole bar.
    RectTransform* rt = MakeRect("Bar", nullptr, {0, 0}, {0, 0}, {0, 0}, {200, 20});
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->shape = UiShape::RoundedRect;
    img->cornerRadius = 10;
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.4f;
    Step();
    Vec2 lo(1e9f), hi(-1e9f);
    float uAtRight = 0;
    for (auto& v : ui.drawList().vertices) {
        lo = glm::min(lo, v.pos);
        hi = glm::max(hi, v.pos);
    }
    for (auto& v : ui.drawList().vertices)
        if (std::abs(v.pos.x - hi.x) < 1e-3f) uAtRight = std::max(uAtRight, v.uv.x);
    EXPECT_NEAR(hi.x - lo.x, 80, 1e-3);
    EXPECT_NEAR(hi.y - lo.y, 20, 1e-3);
    EXPECT_NEAR(uAtRight, 1, 1e-4);
    EXPECT_NEAR(DrawnArea(ui.drawList()), 80 * 20, 1);
}

TEST_F(FillTest, ShapesAndMissingSpritesGetTextures) {
    RectTransform* a = MakeRect("Round", {300, 100});
    auto* round = a->gameObject()->AddComponent<Image>();
    round->shape = UiShape::RoundedRect;
    round->cornerRadius = 20;
    RectTransform* b = MakeRect("Missing", {10, 10});
    b->gameObject()->AddComponent<Image>()->sprite = AssetPath{"Sprites/DoesNotExist"};
    Step();
    // A second frame gives a report made per frame the chance to appear twice, which the count at
    // the end would catch.
    Step();
    const DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.commands.size(), 2u);
    EXPECT_NE(dl.commands[0].texture, 0u);
    // Two triangles per slice make 6 indices, so 54 in total.
    EXPECT_EQ(dl.commands[0].indexCount, 9u * 6); // nine slices
    EXPECT_EQ(dl.commands[1].texture, 0u);        // drawn plain
    // The corners keep their radius: the first slice is 20 x 20 units.
    EXPECT_NEAR(dl.vertices[2].pos.x - dl.vertices[0].pos.x, 20, 1e-3);
    // Each matching line adds 1. SetUp cleared the captured log, so lines from earlier tests don't
    // count.
    int reports = 0;
    for (auto& l : Debug::Lines())
        reports += l.text.find("Sprites/DoesNotExist") != std::string::npos;
    EXPECT_EQ(reports, 1); // reported once, not every frame
}

} // namespace

namespace {

TEST_F(FillTest, PreserveAspectFitsThePictureInsideItsRectangle) {
    // A 4 x 2 picture in a 200 x 200 box: 200 x 100, centred.
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path root = fs::temp_directory_path() / ("dino_ui_" + std::to_string(::getpid()));
    fs::create_directories(root / "Sprites");
    const uint8_t red[4 * 2 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                    255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    // The last argument is the row stride in bytes: 4 pixels of 4 channels make 16.
    ASSERT_TRUE(stbi_write_png((root / "Sprites/Wide.png").string().c_str(), 4, 2, 4, red, 16));
    Resources::SetRoots({root});
    RectTransform* rt = MakeRect("Icon", {200, 200});
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->sprite = AssetPath{"Sprites/Wide"};
    img->preserveAspect = true;
    // The picture is loaded during this frame, so the roots and the file must stay in place until
    // it is over.
    Step();
    Resources::SetRoots({});
    // Cleaning up before the checks means that a failing ASSERT below leaves no files behind.
    fs::remove_all(root);
    const DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.vertices.size(), 4u);
    EXPECT_NE(dl.commands[0].texture, 0u) << "the picture loaded";
    // Starts inverted, so the first vertex replaces both bounds.
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& v : dl.vertices) {
        lo = glm::min(lo, v.pos);
        hi = glm::max(hi, v.pos);
    }
    // The width limits the scale to 200 / 4 = 50, which makes the height 2 * 50 = 100. The screen
    // centre is (624, 1344), and a box centred there has the same numbers with y up or down, so no
    // flip is needed.
    ExpectRect({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, 624 - 100, 1344 - 50, 200, 100);
}

} // namespace
