#pragma once
// Fonts (stb_truetype) and the glyph atlas every text shares. Glyphs are rasterised at the
// pixel size they are drawn at and packed in rows into one RGBA texture (white, coverage in
// alpha). When the atlas is full it starts over; texts drawn after that re-add their glyphs.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList2D.h"

namespace engine {

class UiTextureProvider;

class GlyphAtlas {
public:
    static constexpr int SIZE = 1024;
    GlyphAtlas();
    // Copies a coverage bitmap in; false when there is no room left.
    bool Insert(int w, int h, const uint8_t* coverage, int stride, int& outX, int& outY);
    void Reset();
    // Creates or refreshes the texture when glyphs were added since the last call.
    TextureId Upload(UiTextureProvider& provider);
    TextureId texture() const { return _texture; }
    // Bumped by every Reset: glyph records of an older generation are stale.
    int generation() const { return _generation; }

private:
    std::vector<uint8_t> _rgba;
    int _x = 1, _y = 1, _rowHeight = 0;
    int _generation = 0;
    bool _dirty = true;
    TextureId _texture = 0;
};

struct Glyph {
    float advance = 0;    // pixels
    float x0 = 0, y0 = 0; // bitmap box from the pen, pixels, y down
    float x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // atlas texel rectangle, v down
    bool visible = false;                 // false for blanks (nothing to draw)
};

class Font {
public:
    // Reads a TrueType or OpenType file (face `index` of a collection); false (and an error
    // naming the file) when it cannot be used.
    bool Load(const std::string& file, int index = 0);
    // Whether the face has a glyph for the codepoint; Covers: it or its fallback.
    bool Has(uint32_t codepoint) const;
    bool Covers(uint32_t codepoint) const {
        return Has(codepoint) || (_fallback && _fallback->Covers(codepoint));
    }
    // Where this face has no glyph, `fallback`'s glyph is used (its metrics scaled to the
    // same em), so one text can mix scripts. Not owned; null = none.
    void SetFallback(Font* fallback) { _fallback = fallback; }
    // Draws every glyph thicker (a regular cut standing in for a missing bold one).
    void SetEmbolden(bool on) { _embolden = on; }
    // The pixels a thickened glyph grows by at a size.
    static int EmboldenPixels(float px) { return std::max(1, int(px * 0.04f + 0.5f)); }
    bool loaded() const { return _loaded; }
    const std::string& file() const { return _file; }

    // Scale from font units to pixels for a font size (the em square, in pixels).
    float Scale(float pixelSize) const;
    // Metrics in pixels for a size: ascent (above the baseline, positive), descent (negative),
    // and the distance between baselines.
    float Ascent(float px) const;
    float Descent(float px) const;
    float LineHeight(float px) const;
    float Kerning(uint32_t a, uint32_t b, float px) const;
    // A glyph's advance in pixels, without rasterising it.
    float Advance(uint32_t codepoint, float px) const;
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize, GlyphAtlas& atlas);

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
    std::string _file;
    bool _loaded = false;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    // Kerning in font units by codepoint pair: the font's own tables are slow to search.
    mutable std::unordered_map<uint64_t, int> _kerning;
    mutable std::unordered_map<uint32_t, int> _advances; // font units
    int _generation = -1;
    Font* _fallback = nullptr;
    bool _embolden = false;
    mutable std::unordered_map<uint32_t, bool> _has;
    // The face that draws a codepoint: this one, or the fallback when only it has the glyph.
    const Font& FaceFor(uint32_t codepoint) const;
};

// The faces the game uses, found at run time: a Latin, Greek and Cyrillic face in two
// weights, and for Chinese, Japanese and Korean the language's own face (the three write
// many characters in different forms) as its fallback.
class FontLibrary {
public:
    static constexpr const char* REGULAR_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* BOLD_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr const char* CJK_DIR = "/usr/share/fonts/opentype/noto";
    // The rounded face of titles and buttons; where it lacks a glyph the bold face draws it.
    static constexpr const char* DISPLAY_FILE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
    // The face, or null when its file cannot be read (reported once).
    Font* Get(bool bold);
    // The display face (the bold one when its file is missing).
    Font* GetDisplay();
    GlyphAtlas& atlas() { return _atlas; }

    // Sets the faces for a language code ("JA", "ZH-HANS"...).
    void SetLanguage(const std::string& code);
    // Whether a language's texts can be drawn: its face, if it needs its own, is there.
    bool CanShow(const std::string& code);
    // The files a language's face may come from, best first: the whole collection, then the
    // language's own cut (as the browser build ships it). Empty for languages the Latin
    // faces cover.
    struct FaceFile {
        std::string file;
        int index;
    };
    static std::vector<FaceFile> ScriptFaceFiles(const std::string& code, bool bold);

private:
    bool LoadScriptFace(const std::string& code, bool bold, Font& into) const;
    Font _fonts[2];
    bool _tried[2] = {false, false};
    Font _display;
    bool _displayTried = false;
    std::string _scriptLanguage;
    std::unique_ptr<Font> _script[2];
    GlyphAtlas _atlas;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);

} // namespace engine
