#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/ui/UiTextures.h"

namespace engine {

GlyphAtlas::GlyphAtlas() : _rgba(size_t(SIZE) * SIZE * 4, 0) {
    for (size_t i = 0; i < _rgba.size(); i += 4)
        _rgba[i] = _rgba[i + 1] = _rgba[i + 2] = 255;
}

// Fills rows from left to right, each as tall as its tallest glyph, with one texel between
// neighbours: after a glyph 10 wide at x 1, the next starts at 12. A false return means nothing
// was copied.
bool GlyphAtlas::Insert(int w, int h, const uint8_t* cov, int stride, int& ox, int& oy) {
    if (w + 2 > SIZE || h + 2 > SIZE) return false;
    if (_x + w + 1 > SIZE) {
        _x = 1;
        _y += _rowHeight + 1;
        _rowHeight = 0;
    }
    if (_y + h + 1 > SIZE) return false;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            _rgba[(size_t(_y + j) * SIZE + size_t(_x + i)) * 4 + 3] = cov[j * stride + i];
    ox = _x;
    oy = _y;
    _x += w + 1;
    _rowHeight = std::max(_rowHeight, h);
    _dirty = true;
    return true;
}

void GlyphAtlas::Reset() {
    for (size_t i = 3; i < _rgba.size(); i += 4)
        _rgba[i] = 0;
    _x = _y = 1;
    _rowHeight = 0;
    ++_generation;
    _dirty = true;
}

TextureId GlyphAtlas::Upload(UiTextureProvider& provider) {
    if (_texture == 0) {
        _texture = provider.CreateTexture(SIZE, SIZE, _rgba.data());
        _dirty = false;
    } else if (_dirty) {
        provider.UpdateTexture(_texture, SIZE, SIZE, _rgba.data());
        _dirty = false;
    }
    return _texture;
}

struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

bool Font::Load(const std::string& file, int index) {
    _file = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::LogError("[UI] font file not found: " + file);
        return false;
    }
    auto impl = std::make_shared<Impl>();
    impl->data.assign(std::istreambuf_iterator<char>(in), {});
    if (impl->data.empty() || stbtt_GetFontOffsetForIndex(impl->data.data(), index) < 0 ||
        !stbtt_InitFont(&impl->info, impl->data.data(),
                        stbtt_GetFontOffsetForIndex(impl->data.data(), index))) {
        Debug::LogError("[UI] not a usable TrueType font: " + file);
        return false;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    _impl = std::move(impl);
    _loaded = true;
    return true;
}

float Font::Scale(float px) const {
    return _impl ? stbtt_ScaleForMappingEmToPixels(&_impl->info, px) : 0;
}
float Font::Ascent(float px) const {
    return _impl ? _impl->ascent * Scale(px) : 0;
}
float Font::Descent(float px) const {
    return _impl ? _impl->descent * Scale(px) : 0;
}
float Font::LineHeight(float px) const {
    return _impl ? (_impl->ascent - _impl->descent + _impl->lineGap) * Scale(px) : 0;
}
float Font::Kerning(uint32_t a, uint32_t b, float px) const {
    if (!_impl || &FaceFor(a) != this || &FaceFor(b) != this) return 0;
    uint64_t key = (uint64_t(a) << 32) | b;
    auto it = _kerning.find(key);
    if (it == _kerning.end())
        it = _kerning.emplace(key, stbtt_GetCodepointKernAdvance(&_impl->info, int(a), int(b))).first;
    return float(it->second) * Scale(px);
}

namespace {
// Each pixel takes the strongest coverage of the `grow` pixels to its left: strokes thicken to
// the right by that much.
std::vector<uint8_t> Thicken(const std::vector<uint8_t>& cov, int w, int h, int grow) {
    int out = w + grow;
    std::vector<uint8_t> thick(size_t(out) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < out; ++x) {
            uint8_t m = 0;
            for (int k = std::max(0, x - grow); k <= std::min(w - 1, x); ++k)
                m = std::max(m, cov[size_t(y) * size_t(w) + size_t(k)]);
            thick[size_t(y) * size_t(out) + size_t(x)] = m;
        }
    return thick;
}
} // namespace

bool Font::Has(uint32_t cp) const {
    if (!_impl) return false;
    auto it = _has.find(cp);
    if (it == _has.end()) it = _has.emplace(cp, stbtt_FindGlyphIndex(&_impl->info, int(cp)) != 0).first;
    return it->second;
}

const Font& Font::FaceFor(uint32_t cp) const {
    return _fallback && !Has(cp) && _fallback->Covers(cp) ? *_fallback : *this;
}

float Font::Advance(uint32_t cp, float px) const {
    if (const Font& face = FaceFor(cp); &face != this) return face.Advance(cp, px);
    if (!_impl) return 0;
    auto it = _advances.find(cp);
    if (it == _advances.end()) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&_impl->info, int(cp), &adv, &lsb);
        it = _advances.emplace(cp, adv).first;
    }
    return float(it->second) * Scale(px) + (_embolden ? float(EmboldenPixels(px)) : 0.f);
}

const Glyph& Font::GetGlyph(uint32_t cp, int px, GlyphAtlas& atlas) {
    static const Glyph NONE;
    if (_fallback && &FaceFor(cp) == _fallback) return _fallback->GetGlyph(cp, px, atlas);
    if (!_impl) return NONE;
    if (_generation != atlas.generation()) {
        _glyphs.clear();
        _generation = atlas.generation();
    }
    uint64_t key = (uint64_t(px) << 32) | cp;
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    Glyph g;
    float s = Scale(float(px));
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, int(cp), &adv, &lsb);
    int grow = _embolden ? EmboldenPixels(float(px)) : 0;
    g.advance = adv * s + float(grow);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&_impl->info, int(cp), s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // A glyph larger than the whole atlas can never be placed: refuse it before its bitmap
    // is allocated, since a strange text size would otherwise ask for gigabytes.
    if (w > GlyphAtlas::SIZE || h > GlyphAtlas::SIZE) return _glyphs[key] = g;
    if (w > 0 && h > 0) {
        std::vector<uint8_t> cov(size_t(w) * size_t(h));
        stbtt_MakeCodepointBitmap(&_impl->info, cov.data(), w, h, w, s, s, int(cp));
        if (grow > 0) {
            cov = Thicken(cov, w, h, grow);
            w += grow;
            x1 += grow;
        }
        int ax, ay;
        if (!atlas.Insert(w, h, cov.data(), w, ax, ay)) {
            Debug::LogWarning("[UI] glyph atlas full: starting it over");
            atlas.Reset();
            _glyphs.clear();
            _generation = atlas.generation();
            if (!atlas.Insert(w, h, cov.data(), w, ax, ay)) return _glyphs[key] = g; // larger than the atlas
        }
        g = Glyph{g.advance,
                  float(x0),
                  float(y0),
                  float(x1),
                  float(y1),
                  float(ax) / GlyphAtlas::SIZE,
                  float(ay) / GlyphAtlas::SIZE,
                  float(ax + w) / GlyphAtlas::SIZE,
                  float(ay + h) / GlyphAtlas::SIZE,
                  true};
    }
    return _glyphs[key] = g;
}

Font* FontLibrary::Get(bool bold) {
    int i = bold ? 1 : 0;
    if (!_tried[i]) {
        // Set before loading, so a missing file is tried and logged once, not on every request.
        _tried[i] = true;
        _fonts[i].Load(bold ? BOLD_FILE : REGULAR_FILE);
    }
    return _fonts[i].loaded() ? &_fonts[i] : nullptr;
}

Font* FontLibrary::GetDisplay() {
    Font* bold = Get(true);
    if (!_displayTried) {
        _displayTried = true;
        // The browser build keeps its faces together, beside the bold one.
        std::string beside =
            std::string(BOLD_FILE).substr(0, std::string(BOLD_FILE).rfind('/')) + "/Comfortaa-Bold.ttf";
        for (const std::string& file : {std::string(DISPLAY_FILE), beside})
            if (std::ifstream(file, std::ios::binary) && _display.Load(file)) break;
        if (!_display.loaded())
            Debug::LogWarning(std::string("[UI] no display face at ") + DISPLAY_FILE +
                              "; titles use the bold face");
    }
    if (!_display.loaded()) return bold;
    _display.SetFallback(bold);
    _display.SetEmbolden(true); // the face's bold is light for a game's buttons
    return &_display;
}

namespace {
// The face of each language that needs its own, in the collection and as its own cut.
struct ScriptFace {
    const char* code;
    int collectionIndex;
};
constexpr ScriptFace SCRIPT_FACES[] = {{"JA", 0}, {"KO", 1}, {"ZH-HANS", 2}};
} // namespace

std::vector<FontLibrary::FaceFile> FontLibrary::ScriptFaceFiles(const std::string& code, bool bold) {
    const char* weight = bold ? "Bold" : "Regular";
    for (const ScriptFace& f : SCRIPT_FACES)
        if (code == f.code)
            return {{std::string(CJK_DIR) + "/NotoSansCJK-" + weight + ".ttc", f.collectionIndex},
                    {std::string(CJK_DIR) + "/" + code + "-" + weight + ".otf", 0}};
    return {};
}

bool FontLibrary::LoadScriptFace(const std::string& code, bool bold, Font& into) const {
    for (const FaceFile& f : ScriptFaceFiles(code, bold)) {
        std::ifstream probe(f.file, std::ios::binary);
        if (probe && into.Load(f.file, f.index)) return true;
    }
    return false;
}

bool FontLibrary::CanShow(const std::string& code) {
    if (ScriptFaceFiles(code, false).empty()) return true;
    if (code == _scriptLanguage && _script[0]) return true;
    for (const FaceFile& f : ScriptFaceFiles(code, false))
        if (std::ifstream(f.file, std::ios::binary)) return true;
    return false;
}

void FontLibrary::SetLanguage(const std::string& code) {
    if (code == _scriptLanguage) return;
    _scriptLanguage = code;
    for (int i = 0; i < 2; ++i) {
        _script[i].reset();
        if (!ScriptFaceFiles(code, i == 1).empty()) {
            auto face = std::make_unique<Font>();
            // A bold cut that is missing: the regular one, thickened.
            if (LoadScriptFace(code, i == 1, *face)) {
                _script[i] = std::move(face);
            } else if (i == 1 && LoadScriptFace(code, false, *face)) {
                face->SetEmbolden(true);
                _script[i] = std::move(face);
            }
        }
        if (Font* latin = Get(i == 1)) latin->SetFallback(_script[i].get());
    }
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Keeps the payload bits of the lead byte. For C3 A9 that is 3, and the next byte adds its
        // low six bits, 0x29: 3 * 64 + 41 = 0xE9.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto cc = uint8_t(s[i + size_t(k)]);
            if ((cc >> 6) != 2)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so C3 41 gives U+FFFD and then 'A' instead of losing the
            // letter.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

} // namespace engine
