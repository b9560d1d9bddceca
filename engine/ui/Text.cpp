/*
 * Breaks a UTF-8 string into lines and emits a quad for each visible glyph. Populate finds the
 * on-screen pixel size, takes the lines from LinesFor, which lays them out again only when the
 * cached ones no longer fit, and places them by the anchor. Metrics and widths are in screen
 * pixels but quads are in local units, hence the divisions by the scale. Measuring fetches glyphs
 * through the atlas, so layout comes before the atlas is uploaded.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Indexed by the value of TextAnchor, so both lists must keep the same order.
constexpr const char* ANCHOR_NAMES[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                        "LowerLeft",  "LowerCenter",  "LowerRight"};

// Adds kerning and advances just as Populate moves its pen, so the width used for alignment
// matches what is drawn.
float WidthOf(Font& f, GlyphAtlas& atlas, const std::vector<uint32_t>& g, int px) {
    float w = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (i) w += f.Kerning(g[i - 1], g[i], float(px));
        w += f.GetGlyph(g[i], px, atlas).advance;
    }
    return w;
}

void TrimTrailingSpaces(std::vector<uint32_t>& g) {
    while (!g.empty() && g.back() == ' ')
        g.pop_back();
}
} // namespace

void Text::Describe(FieldVisitor& v) {
    Graphic::Describe(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Bound("fontSize", fontSize, 1, MAX_FONT_SIZE);
    v.Field("alignment", alignment, EnumNames{ANCHOR_NAMES});
    v.Field("bold", bold);
    v.Field("lineSpacing", lineSpacing);
    v.Field("wrap", wrap);
}

std::vector<Text::Line> Text::BreakLines(const std::string& s, Font& font, GlyphAtlas& atlas, int px,
                                         float maxWidth) {
    // Starting with one line means an empty string gives one empty line, and "a\n" gives two
    // lines.
    std::vector<Line> lines(1);
    auto finish = [&](Line& l) { l.width = WidthOf(font, atlas, l.glyphs, px); };
    for (uint32_t cp : DecodeUtf8(s)) {
        // Fetched anew for each codepoint, since growing `lines` can move its elements.
        Line* cur = &lines.back();
        if (cp == '\n') {
            finish(*cur);
            lines.emplace_back();
            continue;
        }
        if (cp == '\r') continue;
        cur->glyphs.push_back(cp);
        // A space never causes a break, so spaces may hang past the edge. The 0.01 absorbs
        // rounding in the summed widths.
        if (maxWidth <= 0 || cp == ' ' || WidthOf(font, atlas, cur->glyphs, px) <= maxWidth + 0.01f) continue;
        if (cur->glyphs.size() == 1) continue; // a single glyph wider than the box stays
        // Break at the last space; a word longer than the line breaks where it overflows.
        auto& g = cur->glyphs;
        size_t space = g.size() - 1;
        while (space > 0 && g[space] != ' ')
            --space;
        Line next;
        // If "ab cd" overflows at d, the line keeps "ab" and "cd" moves down; if "abcd" does, only
        // "d" moves. A space at index 0 is no break point, as it would leave an empty line.
        if (g[space] == ' ' && space > 0) {
            next.glyphs.assign(g.begin() + long(space) + 1, g.end());
            g.resize(space);
        } else {
            next.glyphs.push_back(g.back());
            g.pop_back();
        }
        TrimTrailingSpaces(g);
        finish(*cur);
        lines.push_back(std::move(next));
    }
    finish(lines.back());
    return lines;
}

const std::vector<Text::Line>& Text::LinesFor(Font& font, GlyphAtlas& atlas, int px, float maxWidth) {
    LayoutCache& c = _cache;
    // The generation is part of the key because a restarted atlas makes the old layout stale. The
    // initial pixelSize of 0 never matches, as Populate asks for at least 1, so the first call
    // always lays out.
    if (c.pixelSize != px || c.maxWidth != maxWidth || c.bold != bold || c.generation != atlas.generation() ||
        c.text != text) {
        c.lines = BreakLines(text, font, atlas, px, maxWidth);
        c.text = text;
        c.pixelSize = px;
        c.maxWidth = maxWidth;
        c.bold = bold;
        c.generation = atlas.generation(); // measuring may itself have started the atlas over
    }
    return c.lines;
}

void Text::Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) {
    RectTransform* rt = rectTransform();
    Font* font = ctx.fonts.Get(bold);
    if (!rt || !font || text.empty()) return;
    GlyphAtlas& atlas = ctx.fonts.atlas();
    const Mat4& m = transform()->localToWorldMatrix();
    // Pixels per local unit along x: glyphs are rasterised at their on-screen size.
    float s = mesh.PixelsPerUnit(m);
    if (s <= 0) return;
    int px = std::max(1, int(std::lround(float(fontSize) * s)));
    const UiRect& r = rt->rect();
    const auto& lines = LinesFor(*font, atlas, px, wrap ? r.w * s : 0);
    float lineH = font->LineHeight(float(px)) * lineSpacing, ascent = font->Ascent(float(px));
    // The last line adds only its ascent and descent, not a full line step. With lineH 12, ascent
    // 9, descent -3 and three lines, the total is 24 + 9 + 3 = 36 pixels.
    float total = lineH * float(lines.size() - 1) + ascent - font->Descent(float(px));
    // The enum runs row by row in threes: MiddleRight is 5, giving column 2 and row 1.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float top = row == 0 ? r.y + r.h : row == 1 ? r.y + r.h * 0.5f + total / s * 0.5f : r.y + total / s;
    mesh.Begin(m, atlas.Upload(ctx.textures.provider()), clip, alpha);
    Color c = DrawColor();
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = col == 0   ? r.x
                  : col == 1 ? r.x + (r.w - line.width / s) * 0.5f
                             : r.x + r.w - line.width / s;
        float baseline = top - (ascent + lineH * float(li)) / s;
        float pen = 0;
        for (size_t i = 0; i < line.glyphs.size(); ++i) {
            if (i) pen += font->Kerning(line.glyphs[i - 1], line.glyphs[i], float(px));
            const Glyph& g = font->GetGlyph(line.glyphs[i], px, atlas);
            // A glyph with nothing to draw, such as a space, still advances the pen below. The v
            // coordinates are flipped here because UiMeshBuilder::Vertex flips them back.
            if (g.visible)
                mesh.Quad({x + (pen + g.x0) / s, baseline - g.y1 / s},
                          {x + (pen + g.x1) / s, baseline - g.y0 / s}, {g.u0, 1 - g.v1}, {g.u1, 1 - g.v0}, c);
            pen += g.advance;
        }
    }
}

} // namespace engine
