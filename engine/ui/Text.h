#pragma once
// Text: a UTF-8 string drawn with the shared glyph atlas and fitted to its rectangle, then
// aligned in it. Glyphs are rasterised at the size they appear on screen.
//
// Fitting: the text is drawn at the largest size from `fontSize` down to its floor at which
// its lines (broken only where the text breaks them) fit the rectangle; when none does and
// `wrap` is on, at the largest size from `fontSize` down to the floor at which the words
// wrapped to the width fit. When nothing fits it is drawn at the floor, wrapped, and
// `overflows()` says so. The floor is `minFontSize`, or `fontSize` when that is smaller.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

class Font;
class GlyphAtlas;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
public:
    DINO_COMPONENT(Text, Graphic)
    void Describe(FieldVisitor& v) override;

    std::string text;
    int fontSize = 40; // canvas units (the em square)
    // The largest text size a template may ask for (the shipped screens use up to 120).
    static constexpr int MAX_FONT_SIZE = 1000;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    // Drawn in the rounded display face of titles and buttons (bold where it has no glyph).
    bool display = false;
    // An outline around each glyph and a drop shadow under the text, in canvas units; a
    // colour of alpha 0 (the default) draws none.
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 6;
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, -8};
    float lineSpacing = 1;
    // Wrap words at the rectangle's width once shrinking to the floor is not enough.
    bool wrap = true;
    // The smallest size the fit may shrink the text to (canvas units).
    int minFontSize = DEFAULT_MIN_FONT_SIZE;
    static constexpr int DEFAULT_MIN_FONT_SIZE = 28;

    int FloorSize() const { return std::min(fontSize, minFontSize); }
    // The last drawn layout: its size (canvas units), its extent (canvas units) and whether
    // it is larger than the rectangle.
    float fittedFontSize() const { return _fit.fontSize; }
    Vec2 measuredSize() const { return _fit.extent; }
    bool overflows() const { return _fit.overflows; }
    int missingGlyphs() const { return _fit.missingGlyphs; }

    void Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) override;

    // A laid-out line: codepoints and its width, in pixels of `pixelSize`.
    struct Line {
        std::vector<uint32_t> glyphs;
        float width = 0;
        bool brokenWord = false; // it starts inside a word that was too long for the line
    };
    // Breaks `text` into lines no wider than maxWidth pixels (when wrapping; 0 = no limit).
    static std::vector<Line> BreakLines(const std::string& text, Font& font, int pixelSize, float maxWidth);

    // The chosen size and lines for a rectangle of w x h canvas units drawn at `pixelsPerUnit`.
    struct Fit {
        float fontSize = 0; // canvas units
        int pixelSize = 0;
        std::vector<Line> lines;
        Vec2 extent{0, 0}; // canvas units
        bool overflows = false;
        int missingGlyphs = 0; // codepoints no face draws (shown as empty boxes)
    };
    Fit FitTo(Font& font, float w, float h, float pixelsPerUnit) const;

private:
    // What the last fit depended on; it is reused while none of that changed.
    struct FitKey {
        std::string text;
        float w = -1, h = -1, scale = 0;
        int fontSize = 0, minFontSize = 0;
        float lineSpacing = 0;
        bool bold = false, wrap = false;
        const Font* font = nullptr;
        bool operator==(const FitKey&) const = default;
    };
    const Fit& FitFor(Font& font, float w, float h, float pixelsPerUnit);
    Font* FaceOf(UiContext& ctx) const;
    FitKey _fitKey;
    Fit _fit;
};

} // namespace engine
