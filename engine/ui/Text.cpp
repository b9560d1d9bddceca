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

float WidthOf(const Font& f, const std::vector<uint32_t>& g, float px) {
    float w = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        if (i) w += f.Kerning(g[i - 1], g[i], px);
        w += f.Advance(g[i], px);
    }
    return w;
}

void TrimTrailingSpaces(std::vector<uint32_t>& g) {
    while (!g.empty() && g.back() == ' ')
        g.pop_back();
}

// Scripts written without spaces between words (Chinese, Japanese) break between any two
// characters; elsewhere a break inside a word means the word did not fit.
bool BreaksAnywhere(uint32_t cp) {
    return cp >= 0x2E80;
}
} // namespace

void Text::Describe(FieldVisitor& v) {
    Graphic::Describe(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Bound("fontSize", fontSize, 1, MAX_FONT_SIZE);
    v.Field("alignment", alignment, EnumNames{ANCHOR_NAMES});
    v.Field("bold", bold);
    v.Field("display", display);
    v.Field("outlineColor", outlineColor);
    v.Field("outlineWidth", outlineWidth);
    v.Bound("outlineWidth", outlineWidth, 0.f, 100.f);
    v.Field("shadowColor", shadowColor);
    v.Field("shadowOffset", shadowOffset);
    v.Field("lineSpacing", lineSpacing);
    v.Field("wrap", wrap);
    v.Field("minFontSize", minFontSize);
    v.Bound("minFontSize", minFontSize, 1, MAX_FONT_SIZE);
}

std::vector<Text::Line> Text::BreakLines(const std::string& s, Font& font, int pixelSize, float maxWidth) {
    const float px = float(pixelSize);
    std::vector<Line> lines(1);
    auto finish = [&](Line& l) { l.width = WidthOf(font, l.glyphs, px); };
    float width = 0; // of the current line, kept as glyphs are added
    for (uint32_t cp : DecodeUtf8(s)) {
        Line* cur = &lines.back();
        if (cp == '\n') {
            finish(*cur);
            lines.emplace_back();
            width = 0;
            continue;
        }
        if (cp == '\r') continue;
        if (!cur->glyphs.empty()) width += font.Kerning(cur->glyphs.back(), cp, px);
        width += font.Advance(cp, px);
        cur->glyphs.push_back(cp);
        if (maxWidth <= 0 || cp == ' ' || width <= maxWidth + 0.01f) continue;
        if (cur->glyphs.size() == 1) continue; // a single glyph wider than the box stays
        // Break at the last space; a word longer than the line breaks where it overflows.
        auto& g = cur->glyphs;
        size_t space = g.size() - 1;
        while (space > 0 && g[space] != ' ' && !(BreaksAnywhere(g[space]) && space + 1 < g.size()))
            --space;
        Line next;
        if (space > 0 && g[space] == ' ') {
            next.glyphs.assign(g.begin() + long(space) + 1, g.end());
            g.resize(space);
        } else if (space > 0) {
            next.glyphs.assign(g.begin() + long(space) + 1, g.end());
            g.resize(space + 1);
        } else {
            next.glyphs.push_back(g.back());
            g.pop_back();
            next.brokenWord = !BreaksAnywhere(next.glyphs.front()) && !BreaksAnywhere(g.back());
        }
        TrimTrailingSpaces(g);
        finish(*cur);
        lines.push_back(std::move(next));
        width = WidthOf(font, lines.back().glyphs, px);
    }
    finish(lines.back());
    return lines;
}

Text::Fit Text::FitTo(Font& font, float w, float h, float ppu) const {
    auto layout = [&](int size, bool wrapped) {
        Fit f;
        f.fontSize = float(size);
        f.pixelSize = std::max(1, int(std::lround(float(size) * ppu)));
        f.lines = BreakLines(text, font, f.pixelSize, wrapped ? w * ppu : 0);
        float px = float(f.pixelSize), lineH = font.LineHeight(px) * lineSpacing;
        float widest = 0;
        bool broken = false;
        for (const Line& l : f.lines) {
            widest = std::max(widest, l.width);
            broken |= l.brokenWord;
        }
        float height = lineH * float(f.lines.size() - 1) + font.Ascent(px) - font.Descent(px);
        f.extent = Vec2(widest, height) / ppu;
        f.overflows = broken || f.extent.x > w + 0.5f || f.extent.y > h + 0.5f;
        return f;
    };
    // The largest size in [lo, hi] whose layout fits (sizes that fit are taken to form a
    // range from the floor up).
    auto largest = [&](int lo, int hi, bool wrapped, Fit* out) {
        if (Fit best = layout(hi, wrapped); !best.overflows) {
            *out = std::move(best);
            return true;
        }
        Fit low = layout(lo, wrapped);
        if (low.overflows) return false;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            Fit f = layout(mid, wrapped);
            if (f.overflows) {
                hi = mid;
            } else {
                lo = mid;
                low = std::move(f);
            }
        }
        *out = std::move(low);
        return true;
    };
    int floor = std::max(1, FloorSize()), top = std::max(floor, fontSize);
    Fit fit;
    if (!largest(floor, top, false, &fit) && !(wrap && largest(floor, top, true, &fit)))
        fit = layout(floor, wrap);
    for (const Line& l : fit.lines)
        for (uint32_t cp : l.glyphs)
            fit.missingGlyphs += cp != ' ' && !font.Covers(cp);
    return fit;
}

const Text::Fit& Text::FitFor(Font& font, float w, float h, float ppu) {
    FitKey key{text, w, h, ppu, fontSize, minFontSize, lineSpacing, bold, wrap, &font};
    if (!(key == _fitKey)) {
        _fit = FitTo(font, w, h, ppu);
        _fitKey = std::move(key);
    }
    return _fit;
}

Font* Text::FaceOf(UiContext& ctx) const {
    return display ? ctx.fonts.GetDisplay() : ctx.fonts.Get(bold);
}

void Text::Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) {
    RectTransform* rt = rectTransform();
    Font* font = FaceOf(ctx);
    if (text.empty()) _fit = Fit{};
    if (!rt || !font || text.empty()) return;
    GlyphAtlas& atlas = ctx.fonts.atlas();
    const Mat4& m = transform()->localToWorldMatrix();
    // Pixels per local unit along x: glyphs are rasterised at their on-screen size.
    float s = mesh.PixelsPerUnit(m);
    if (s <= 0) return;
    const UiRect& r = rt->rect();
    const Fit& fit = FitFor(*font, r.w, r.h, s);
    const auto& lines = fit.lines;
    int px = fit.pixelSize;
    float lineH = font->LineHeight(float(px)) * lineSpacing, ascent = font->Ascent(float(px));
    float total = fit.extent.y * s;
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float top = row == 0 ? r.y + r.h : row == 1 ? r.y + r.h * 0.5f + total / s * 0.5f : r.y + total / s;
    // Every glyph once more quads, moved by `offset` (canvas units) and in colour `c`.
    auto pass = [&](Vec2 offset, Color c) {
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float x = (col == 0   ? r.x
                       : col == 1 ? r.x + (r.w - line.width / s) * 0.5f
                                  : r.x + r.w - line.width / s) +
                      offset.x;
            float baseline = top - (ascent + lineH * float(li)) / s + offset.y;
            float pen = 0;
            for (size_t i = 0; i < line.glyphs.size(); ++i) {
                if (i) pen += font->Kerning(line.glyphs[i - 1], line.glyphs[i], float(px));
                const Glyph& g = font->GetGlyph(line.glyphs[i], px, atlas);
                if (g.visible)
                    mesh.Quad({x + (pen + g.x0) / s, baseline - g.y1 / s},
                              {x + (pen + g.x1) / s, baseline - g.y0 / s}, {g.u0, 1 - g.v1}, {g.u1, 1 - g.v0},
                              c);
                pen += g.advance;
            }
        }
    };
    mesh.Begin(m, atlas.Upload(ctx.textures.provider()), clip, alpha);
    Color c = DrawColor();
    // The outline and shadow shrink with the text when it is fitted smaller.
    float k = fontSize > 0 ? fit.fontSize / float(fontSize) : 1;
    auto faded = [&](Color x) { return Color{x.r, x.g, x.b, x.a * c.a}; };
    if (shadowColor.a > 0) pass(shadowOffset * k, faded(shadowColor));
    if (outlineColor.a > 0 && outlineWidth > 0) {
        // Eight copies around the glyph's place make the outline.
        float w = outlineWidth * k;
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * 0.785398f;
            pass(Vec2(std::cos(a), std::sin(a)) * w, faded(outlineColor));
        }
    }
    pass(Vec2(0), c);
}

} // namespace engine
