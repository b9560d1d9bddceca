#include "UiFixture.h"

#include "engine/ui/Font.h"

using namespace engine;
using namespace engine::test;

namespace {

using TextTest = UiFixture;

Vec2 Extent(const DrawList2D& dl, Vec2* loOut) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& v : dl.vertices) {
        lo = glm::min(lo, v.pos);
        hi = glm::max(hi, v.pos);
    }
    *loOut = lo;
    return hi - lo;
}

TEST_F(TextTest, GlyphsAreQuadsOverTheAtlasAlignedInTheRect) {
    RectTransform* rt = MakeRect("Label", nullptr, {0, 1}, {0, 1}, {0, 1}, {1000, 200});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = "Héllo wörld";
    t->fontSize = 60;
    Step();
    const DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.commands.size(), 1u);
    EXPECT_EQ(dl.vertices.size(), 10u * 4); // eleven codepoints, one blank
    EXPECT_NE(dl.commands[0].texture, 0u);
    Vec2 lo, size = Extent(dl, &lo);
    EXPECT_GT(lo.x, -1);
    EXPECT_LT(lo.x, 10); // starts at the left edge
    EXPECT_LT(lo.y, 30); // near the top edge (window y down)
    float width = size.x;
    t->alignment = TextAnchor::MiddleRight;
    Step();
    size = Extent(ui.drawList(), &lo);
    EXPECT_NEAR(size.x, width, 0.5f);
    EXPECT_NEAR(lo.x + size.x, 1000, 8); // right-aligned, within the last glyph's bearing
    EXPECT_NEAR(lo.y + size.y * 0.5f, 100, 15);
}

TEST_F(TextTest, LongTextWrapsAtWordsAndNewlines) {
    Font* f = ui.fonts().Get(false);
    ASSERT_NE(f, nullptr) << "DejaVuSans is part of the setup";
    auto lines = Text::BreakLines("one two three\nfour", *f, 40, 200);
    ASSERT_GE(lines.size(), 3u);
    for (auto& l : lines)
        EXPECT_LE(l.width, 200.5f);
    EXPECT_EQ(lines.back().glyphs, DecodeUtf8("four"));
    auto one = Text::BreakLines("one two three", *f, 40, 0);
    EXPECT_EQ(one.size(), 1u);
    // A word longer than the line is cut where it overflows.
    auto cut = Text::BreakLines("WWWWWWWWWWWW", *f, 40, 100);
    EXPECT_GT(cut.size(), 2u);
}

TEST_F(TextTest, TextScalesWithTheCanvas) {
    RectTransform* rt = MakeRect("Label", {1000, 200});
    rt->gameObject()->AddComponent<Text>()->text = "Kills";
    Step();
    Vec2 lo, big = Extent(ui.drawList(), &lo);
    ui.SetScreenSize(624, 1344);
    Step();
    Vec2 small = Extent(ui.drawList(), &lo);
    EXPECT_NEAR(small.x, big.x * 0.5f, 2);
    EXPECT_NEAR(small.y, big.y * 0.5f, 2);
}

// A text takes the largest size that fits its rectangle on its own lines; below the floor it
// wraps instead; and when even that cannot fit it stays at the floor and says it overflows.
TEST_F(TextTest, TextShrinksToItsFloorThenWraps) {
    Font* f = ui.fonts().Get(false);
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* text;
        Vec2 box;
        bool wrap;
        bool shrinks, wraps, overflows;
    };
    const Case cases[] = {
        {"Play", {400, 100}, true, false, false, false},                   // fits as it is
        {"Sound effects and music", {700, 100}, true, true, false, false}, // one line, smaller
        {"A setting that is far too long for one line", {400, 600}, true, false, true, false},
        {"A setting that is far too long for one line", {400, 60}, true, true, true, true},
        {"A setting that is far too long for one line", {400, 300}, false, true, false, true},
        {"Unbreakablewordthatcannotfitanywhere", {300, 300}, true, true, true, true},
        {"\u8fd9\u662f\u4e00\u6bb5\u5f88\u957f\u7684\u4e2d\u6587\u6587\u5b57\u8bf4\u660e",
         {300, 300},
         true,
         false,
         true,
         false}, // Chinese breaks between any two characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text t;
        t.text = c.text;
        t.fontSize = 60;
        t.minFontSize = 40;
        t.wrap = c.wrap;
        Text::Fit fit = t.FitTo(*f, c.box.x, c.box.y, 1);
        EXPECT_EQ(fit.fontSize < 60, c.shrinks) << fit.fontSize;
        EXPECT_GE(fit.fontSize, 40);
        EXPECT_EQ(fit.lines.size() > 1, c.wraps);
        EXPECT_EQ(fit.overflows, c.overflows);
        if (!c.overflows) {
            EXPECT_LE(fit.extent.x, c.box.x + 0.5f);
            EXPECT_LE(fit.extent.y, c.box.y + 0.5f);
        }
        if (c.shrinks && !c.wraps) { // the largest size: one unit larger is too wide
            EXPECT_GT(Text::BreakLines(c.text, *f, int(fit.fontSize) + 1, 0)[0].width, c.box.x);
        }
    }
}

// On screen the fit works in canvas units whatever the window's size, and the drawn glyphs
// stay inside the rectangle.
TEST_F(TextTest, AFittedTextIsDrawnInsideItsRectangleAtAnyWindowSize) {
    RectTransform* rt = MakeRect("Label", {500, 120});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = "Effets sonores et musique";
    t->fontSize = 90;
    t->alignment = TextAnchor::MiddleCenter;
    for (Vec2 screen : {Vec2(1248, 2688), Vec2(390, 844), Vec2(360, 640)}) {
        SCOPED_TRACE(screen.x);
        ui.SetScreenSize(int(screen.x), int(screen.y));
        Step();
        EXPECT_LT(t->fittedFontSize(), 90);
        EXPECT_FALSE(t->overflows());
        EXPECT_LE(t->measuredSize().x, 500.5f);
        UiRect r = rt->ScreenRect();
        Vec2 lo, size = Extent(ui.drawList(), &lo);
        float slack = 2 + r.w * 0.02f; // glyph bearings reach a little past the advances
        EXPECT_GE(lo.x, r.x - slack);
        EXPECT_LE(lo.x + size.x, r.x + r.w + slack);
        EXPECT_LE(size.y, r.h + slack);
    }
}

// Glyphs the Latin face lacks come from the language's own face, measured on the same em;
// another language drops it again.
TEST_F(TextTest, TheLanguagesOwnFaceDrawsWhatTheLatinFaceLacks) {
    FontLibrary fonts;
    Font* latin = fonts.Get(true);
    ASSERT_NE(latin, nullptr);
    const uint32_t sun = 0x65E5, a = 'a';
    EXPECT_FALSE(latin->Covers(sun));
    ASSERT_TRUE(fonts.CanShow("JA")) << "fonts-noto-cjk is part of the setup";
    EXPECT_TRUE(fonts.CanShow("FR")); // the Latin faces cover it
    EXPECT_TRUE(FontLibrary::ScriptFaceFiles("FR", false).empty());
    float latinA = latin->Advance(a, 40);
    fonts.SetLanguage("JA");
    EXPECT_TRUE(latin->Covers(sun));
    EXPECT_NEAR(latin->Advance(sun, 40), 40, 1); // a full-width character is one em
    EXPECT_EQ(latin->Advance(a, 40), latinA);    // Latin letters stay the Latin face's
    EXPECT_TRUE(latin->GetGlyph(sun, 40, fonts.atlas()).visible);
    fonts.SetLanguage("DE");
    EXPECT_FALSE(latin->Covers(sun));
}

// The rounded display face draws Latin and Cyrillic itself; what it lacks comes from the bold
// face, and through it from the language's own face (a Japanese title in the display face).
TEST_F(TextTest, TheDisplayFaceFallsBackGlyphByGlyph) {
    FontLibrary fonts;
    Font* display = fonts.GetDisplay();
    Font* bold = fonts.Get(true);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display, bold) << "fonts-comfortaa is part of the setup";
    const uint32_t zhe = 0x0416, arrow = 0x25B6, sun = 0x65E5;
    EXPECT_TRUE(display->Has('A'));
    EXPECT_TRUE(display->Has(zhe));
    EXPECT_FALSE(display->Has(arrow));
    EXPECT_TRUE(display->Covers(arrow)); // the bold face's
    EXPECT_NEAR(display->Advance(arrow, 40), bold->Advance(arrow, 40), 0.01f);
    EXPECT_FALSE(display->Covers(sun));
    fonts.SetLanguage("JA");
    EXPECT_TRUE(display->Covers(sun)); // two faces down
    EXPECT_TRUE(display->GetGlyph(sun, 40, fonts.atlas()).visible);
}

// An outline is eight more copies of every glyph around it and a shadow one more, under the
// text; a clear colour draws neither.
TEST_F(TextTest, OutlineAndShadowAreCopiesUnderTheText) {
    RectTransform* rt = MakeRect("Title", {1000, 200});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = "WIN";
    t->fontSize = 80;
    t->display = true;
    Step();
    size_t plain = ui.drawList().vertices.size();
    ASSERT_EQ(plain, 3u * 4);
    t->outlineColor = Color{0, 0, 0, 1};
    t->shadowColor = Color{0, 0, 0, 0.5f};
    t->shadowOffset = {0, -10};
    Step();
    const auto& v = ui.drawList().vertices;
    ASSERT_EQ(v.size(), plain * 10);
    // The shadow comes first (under everything), moved down by its offset (window y down).
    EXPECT_NEAR(v[0].pos.y - v[v.size() - plain].pos.y, 10, 0.01f);
    EXPECT_EQ(v.back().color.a, 1.f); // the text itself, on top
    EXPECT_NEAR(v[0].color.a, 0.5f, 1e-4f);
}

// A regular cut standing in for bold is drawn thicker, and measured as it is drawn.
TEST_F(TextTest, AThickenedFaceGrowsItsGlyphsAndAdvances) {
    auto files = FontLibrary::ScriptFaceFiles("KO", false);
    ASSERT_FALSE(files.empty());
    Font plain, thick;
    ASSERT_TRUE(plain.Load(files[0].file, files[0].index));
    ASSERT_TRUE(thick.Load(files[0].file, files[0].index));
    thick.SetEmbolden(true);
    GlyphAtlas atlas;
    for (int px : {20, 50, 100}) {
        SCOPED_TRACE(px);
        const Glyph g = plain.GetGlyph(0xD55C, px, atlas), t = thick.GetGlyph(0xD55C, px, atlas);
        float grow = float(Font::EmboldenPixels(float(px)));
        EXPECT_GE(grow, 1);
        EXPECT_FLOAT_EQ(t.advance, g.advance + grow);
        EXPECT_FLOAT_EQ(t.x1 - t.x0, g.x1 - g.x0 + grow);
        EXPECT_FLOAT_EQ(thick.Advance(0xD55C, float(px)), t.advance);
    }
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_EQ(DecodeUtf8("\xC3"), std::vector<uint32_t>{0xFFFD});
    EXPECT_EQ(DecodeUtf8("\x80z"), (std::vector<uint32_t>{0xFFFD, 'z'}));
}

} // namespace

namespace {

// Every glyph quad must sample real glyph pixels, even when the atlas filled up and started
// over while the draw list was being built.
TEST_F(TextTest, GlyphsStayValidWhenTheAtlasStartsOver) {
    // A small label drawn first, with glyphs already in the atlas...
    RectTransform* small = MakeRect("Small", {400, 100}, {0, 1000});
    auto* label = small->gameObject()->AddComponent<Text>();
    label->text = "xy";
    RectTransform* rt = MakeRect("Big", {1248, 2688});
    auto* big = rt->gameObject()->AddComponent<Text>();
    big->fontSize = 300;
    big->minFontSize = 300; // held at its size
    big->text = "ABCDEFGHIJKLMN";
    Step();
    int generation = ui.fonts().atlas().generation();
    // ...then new large glyphs that no longer fit.
    big->text = "OPQRSTUVWXYZ";
    Step();
    EXPECT_GT(ui.fonts().atlas().generation(), generation); // it did start over
    const DrawList2D& dl = ui.drawList();
    ASSERT_EQ(dl.vertices.size(), 14u * 4);
    // Each quad's first corner (bottom-left) carries its glyph's current atlas place.
    Font* font = ui.fonts().Get(false);
    std::vector<uint32_t> glyphs = DecodeUtf8("xyOPQRSTUVWXYZ");
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = font->GetGlyph(glyphs[i], i < 2 ? 40 : 300, ui.fonts().atlas());
        EXPECT_NEAR(dl.vertices[i * 4].uv.x, g.u0, 1e-6) << "glyph " << i;
        EXPECT_NEAR(dl.vertices[i * 4].uv.y, g.v1, 1e-6) << "glyph " << i;
    }
}

// A glyph of a strange size (a text size of a million, say) can never fit the atlas: it is
// drawn as nothing, and neither its bitmap nor the atlas is touched.
TEST_F(TextTest, AGlyphLargerThanTheAtlasIsRefusedBeforeItsBitmapIsMade) {
    Font* font = ui.fonts().Get(false);
    GlyphAtlas& atlas = ui.fonts().atlas();
    int generation = atlas.generation();
    for (int px : {GlyphAtlas::SIZE * 2, 1000000, 200000000}) {
        const Glyph& g = font->GetGlyph('W', px, atlas);
        EXPECT_FALSE(g.visible) << px;
        EXPECT_GT(g.advance, 0) << px; // it still takes its place on the line
    }
    EXPECT_EQ(atlas.generation(), generation);
}

} // namespace
