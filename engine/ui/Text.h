#pragma once
// Text: a UTF-8 string drawn with the shared glyph atlas, wrapped to its rectangle's width
// and aligned in it. Glyphs are rasterised at the size they appear on screen.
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
    float lineSpacing = 1;
    // Wrap words at the rectangle's width; otherwise lines run past it.
    bool wrap = true;

    void Populate(UiMeshBuilder& mesh, UiContext& ctx, const UiClip& clip, float alpha) override;

    // A laid-out line: codepoints and its width, in pixels of `pixelSize`.
    struct Line {
        std::vector<uint32_t> glyphs;
        float width = 0;
    };
    // Breaks `text` into lines no wider than maxWidth pixels (when wrapping; 0 = no limit).
    static std::vector<Line> BreakLines(const std::string& text, Font& font, GlyphAtlas& atlas, int pixelSize,
                                        float maxWidth);

private:
    // The last layout, reused while nothing it depends on changed.
    struct LayoutCache {
        std::string text;
        int pixelSize = 0;
        float maxWidth = -1;
        bool bold = false;
        int generation = -1;
        std::vector<Line> lines;
    };
    const std::vector<Line>& LinesFor(Font& font, GlyphAtlas& atlas, int px, float maxWidth);
    LayoutCache _cache;
};

} // namespace engine
