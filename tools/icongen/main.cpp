// icongen: draws every icon the game's content names ("Icons/...") as a PNG, at build time.
// No downloaded art: each icon is a badge (shape, gradient and rim chosen from its path) with
// a glyph from the DejaVu font, or for a few symbols (the gear, the back arrow) a shape drawn
// here, so the same name always gives the same picture.
//
//   icongen CONTENT_DIR OUTPUT_DIR
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SIZE = 128;
constexpr const char* FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Rgb {
    float r, g, b;
};

struct Image {
    std::vector<float> px = std::vector<float>(SIZE * SIZE * 4, 0.f);
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= SIZE || y >= SIZE || a <= 0) return;
        float* p = &px[size_t(y * SIZE + x) * 4];
        float out = a + p[3] * (1 - a);
        if (out <= 0) return;
        p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / out;
        p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / out;
        p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / out;
        p[3] = out;
    }
};

uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

Rgb Hsv(float h, float s, float v) {
    float c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.f, 2.f) - 1)), m = v - c;
    Rgb r{0, 0, 0};
    if (h < 60)
        r = {c, x, 0};
    else if (h < 120)
        r = {x, c, 0};
    else if (h < 180)
        r = {0, c, x};
    else if (h < 240)
        r = {0, x, c};
    else if (h < 300)
        r = {x, 0, c};
    else
        r = {c, 0, x};
    return {r.r + m, r.g + m, r.b + m};
}

// Signed distance to a rounded square (shape 0) or a circle (shape 1), in pixels.
float Distance(int shape, float x, float y) {
    float cx = x - SIZE / 2.f, cy = y - SIZE / 2.f, half = SIZE / 2.f - 6;
    if (shape == 1) return std::sqrt(cx * cx + cy * cy) - half;
    float r = 22, qx = std::fabs(cx) - (half - r), qy = std::fabs(cy) - (half - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

void DrawBadge(Image& img, int shape, Rgb top, Rgb bottom, Rgb rim) {
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float d = Distance(shape, x + 0.5f, y + 0.5f);
            float t = float(y) / SIZE;
            Rgb fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                     top.b + (bottom.b - top.b) * t};
            img.Blend(x, y + 3, {0, 0, 0}, std::clamp(0.5f - d, 0.f, 1.f) * 0.35f); // drop shadow
            float inside = std::clamp(0.5f - d, 0.f, 1.f);
            img.Blend(x, y, rim, inside);
            float inner = std::clamp(0.5f - (d + 6), 0.f, 1.f);
            img.Blend(x, y, fill, inner);
            float gloss = std::clamp(0.5f - (d + 10), 0.f, 1.f) * (y < SIZE * 0.45f ? 0.18f : 0.f);
            img.Blend(x, y, {1, 1, 1}, gloss);
        }
}

// Draws a font glyph centred, scaled so that its larger side is `box` pixels: thin and wide
// symbols then carry the same weight on their badges.
bool DrawGlyph(Image& img, const stbtt_fontinfo& font, int codepoint, float box) {
    float scale = stbtt_ScaleForPixelHeight(&font, box);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&font, codepoint, scale, scale, &x0, &y0, &x1, &y1);
    if (int side = std::max(x1 - x0, y1 - y0); side > 0) scale *= box / float(side);
    int w, h, xoff, yoff;
    unsigned char* bmp = stbtt_GetCodepointBitmap(&font, scale, scale, codepoint, &w, &h, &xoff, &yoff);
    if (!bmp) return false;
    int ox = (SIZE - w) / 2, oy = (SIZE - h) / 2;
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float a = bmp[y * w + x] / 255.f;
                if (pass == 0)
                    img.Blend(ox + x + 2, oy + y + 3, {0, 0, 0}, a * 0.45f);
                else
                    img.Blend(ox + x, oy + y, {1, 1, 1}, a);
            }
    stbtt_FreeBitmap(bmp, nullptr);
    return true;
}

// The glyph an icon shows: a symbol by keyword, else the first letter of its last word.
int GlyphFor(const std::string& path) {
    struct Rule {
        const char* word;
        int cp;
    };
    static const Rule rules[] = {
        {"Boss", 0x2620},    {"Lock", 0x2716},    {"Settings", 0x2699}, {"Back", 0x25C0},
        {"Play", 0x25B6},    {"Next", 0x25B6},    {"Retry", 0x21BB},    {"Video", 0x25B6},
        {"Ad", 0x25B6},      {"Heal", 0x2665},    {"Heart", 0x2665},    {"Star", 0x2605},
        {"Fire", 0x2668},    {"Giant", 0x2191},   {"Bab", 0x2740},      {"Explo", 0x2739},
        {"Music", 0x266B},   {"Sound", 0x266A},   {"Vibr", 0x2248},     {"Language", 0x2691},
        {"Privacy", 0x2637}, {"Check", 0x2714},   {"Fill", 0x25CF},     {"Default", 0x25CB},
        {"Pack", 0x2756},    {"Meteor", 0x2604},  {"Thunder", 0x26A1},  {"Tornado", 0x2742},
        {"Shield", 0x26E8},  {"Quality", 0x2726},
    };
    std::string last = path.substr(path.rfind('/') + 1);
    for (const Rule& r : rules)
        if (last.find(r.word) != std::string::npos) return r.cp;
    static const int spells[] = {0x2739, 0x2604, 0x27A4, 0x2744, 0x2600, 0x26A1, 0x2742,
                                 0x2668, 0x273A, 0x2620, 0x2605, 0x2748, 0x2726, 0x2735,
                                 0x2747, 0x2734, 0x27B9, 0x2732, 0x2665};
    // Spells whose effect a font symbol shows: the charge, the spikes, poison, the leech.
    static const std::pair<const char*, int> byEffect[] = {
        {"Spell3", 0x27A4}, {"Spell4", 0x2737}, {"Spell15", 0x2620}, {"Spell19", 0x2665}};
    for (const auto& [name, cp] : byEffect)
        if (last == name) return cp;
    if (last.rfind("Spell", 0) == 0) return spells[Hash(last) % (sizeof(spells) / sizeof(spells[0]))];
    // Parts: the first letter after the kind ("HeadSnout" -> S).
    for (const char* kind : {"Head", "Body", "Tail"})
        if (last.rfind(kind, 0) == 0 && last.size() > 4) return last[4];
    return last.empty() ? '?' : std::toupper(static_cast<unsigned char>(last[0]));
}

// ---- drawn glyphs: symbols the font draws poorly (or not at all in its bold face), as shapes ----

// Whether a point (pixels from the icon's centre, y down) lies inside a drawn glyph.
using Shape = std::function<bool(float x, float y)>;

// Fills a shape in white over a soft drop shadow, like the font glyphs, with 4x4 samples a pixel.
void DrawShape(Image& img, const Shape& inside) {
    constexpr int N = 4;
    std::vector<float> cover(SIZE * SIZE, 0.f);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            int hits = 0;
            for (int sy = 0; sy < N; ++sy)
                for (int sx = 0; sx < N; ++sx)
                    hits += inside(x + (sx + 0.5f) / N - SIZE / 2.f, y + (sy + 0.5f) / N - SIZE / 2.f);
            cover[size_t(y * SIZE + x)] = float(hits) / (N * N);
        }
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            img.Blend(x + 2, y + 3, {0, 0, 0}, cover[size_t(y * SIZE + x)] * 0.45f);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            img.Blend(x, y, {1, 1, 1}, cover[size_t(y * SIZE + x)]);
}

// A gear: eight square-ended teeth around a ring with a round hole.
bool Gear(float x, float y) {
    constexpr float PI = 3.14159265f, BODY = 27, TOOTH = 37, HOLE = 11, TEETH = 8;
    float r = std::sqrt(x * x + y * y);
    if (r < HOLE || r > TOOTH) return false;
    if (r <= BODY) return true;
    // Distance across the nearest tooth's centre line, so its sides run parallel.
    float a = std::atan2(y, x), step = 2 * PI / TEETH;
    float nearest = std::round(a / step) * step;
    float across = std::fabs(-x * std::sin(nearest) + y * std::cos(nearest));
    return across < 8.5f;
}

// A back arrow pointing left: a triangular head and a shaft.
bool BackArrow(float x, float y) {
    constexpr float TIP = -34, NECK = -6, HEAD = 30, SHAFT = 10, END = 32;
    if (x >= TIP && x <= NECK && std::fabs(y) <= HEAD * (x - TIP) / (NECK - TIP)) return true;
    return x > NECK - 1 && x <= END && std::fabs(y) <= SHAFT;
}

bool InCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Try again: a ring turning clockwise, open at the upper right, its head at the top pointing
// into the opening (image rows run down, so a growing angle turns clockwise).
bool RetryArrow(float x, float y) {
    constexpr float PI = 3.14159265f, INNER = 21, OUTER = 35, MID = (INNER + OUTER) / 2;
    constexpr float BASE = -3, TIP = 19, HALF = 17;
    float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
    if (r >= INNER && r <= OUTER && !(a > -PI / 2 && a < -PI / 7)) return true;
    return x >= BASE && x <= TIP && std::fabs(y + MID) <= HALF * (TIP - x) / (TIP - BASE);
}

// A light bulb for a tip: a round glass narrowing to a neck over a ribbed screw base.
bool Bulb(float x, float y) {
    if (InCircle(x, y, 0, -12, 25)) return true;
    if (y >= 0 && y <= 16 && std::fabs(x) <= 17 - 6 * y / 16) return true;
    auto band = [&](float top, float bottom, float half) {
        return y >= top && y <= bottom && std::fabs(x) <= half;
    };
    return band(19, 24, 12) || band(27, 32, 10) || band(34, 38, 5);
}

// Distance from a point to the segment (ax, y0)-(bx, y0).
float ToBar(float x, float y, float ax, float bx, float y0) {
    float cx = std::clamp(x, ax, bx);
    return std::sqrt((x - cx) * (x - cx) + (y - y0) * (y - y0));
}

// A paw print: a broad pad under four toes.
bool Paw(float x, float y) {
    float px = x / 21, py = (y - 13) / 17;
    if (px * px + py * py <= 1) return true;
    return InCircle(x, y, -23, -7, 8.5f) || InCircle(x, y, -8.5f, -22, 8.5f) ||
           InCircle(x, y, 8.5f, -22, 8.5f) || InCircle(x, y, 23, -7, 8.5f);
}

// A hot dog, tilted: the sausage over the bun, a narrow gap between them.
bool HotDog(float x, float y) {
    constexpr float TILT = -0.35f;
    float u = x * std::cos(TILT) + y * std::sin(TILT), v = -x * std::sin(TILT) + y * std::cos(TILT);
    float sausage = ToBar(u, v, -32, 32, -5);
    if (sausage <= 9) return true;
    return sausage > 12.5f && ToBar(u, v, -26, 26, 7) <= 15 && v > -3;
}

// Whether a point lies inside a polygon (even-odd rule).
bool InPolygon(float x, float y, std::initializer_list<std::pair<float, float>> pts) {
    bool in = false;
    auto prev = *(pts.end() - 1);
    for (auto p : pts) {
        if ((p.second > y) != (prev.second > y) &&
            x < (prev.first - p.first) * (y - p.second) / (prev.second - p.second) + p.first)
            in = !in;
        prev = p;
    }
    return in;
}

// A lightning bolt, bolder than the font's.
bool Bolt(float x, float y) {
    return InPolygon(x, y, {{-4, -42}, {18, -42}, {6, -10}, {22, -10}, {-12, 42}, {-2, 4}, {-18, 4}});
}

// A teardrop of width `w` at its round end (centre cy), narrowing to a point at `tip`.
bool Drop(float x, float y, float cy, float w, float tip) {
    if (y >= cy) return InCircle(x, y, 0, cy, w);
    return y >= tip && std::fabs(x) <= w * std::pow((y - tip) / (cy - tip), 0.8f);
}

// A flame: a tall tongue between two smaller ones, with a hollow heart.
bool Flame(float x, float y) {
    bool outer = Drop(x, y, 14, 24, -42) || Drop(x - 15, y, 18, 13, -20) || Drop(x + 16, y, 17, 12, -24);
    return outer && !Drop(x, y - 4, 26, 9, 2);
}

// Distance from a point to the segment a-b.
float ToSegment(float x, float y, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.f, 1.f);
    float px = ax + dx * t - x, py = ay + dy * t - y;
    return std::sqrt(px * px + py * py);
}

// The ground slam: a slab of ground split by a jagged crack, rocks thrown up over it.
bool GroundCrack(float x, float y) {
    constexpr float CRACK[][2] = {{1, 2}, {-7, 10}, {6, 17}, {-3, 26}, {3, 34}};
    bool slab = std::fabs(x) <= 42 && y >= 4 && y <= 30 && !(std::fabs(x) > 34 && y < 10);
    for (size_t i = 0; i + 1 < std::size(CRACK); ++i)
        if (ToSegment(x, y, CRACK[i][0], CRACK[i][1], CRACK[i + 1][0], CRACK[i + 1][1]) < 3.6f) slab = false;
    if (ToSegment(x, y, 6, 17, 22, 22) < 2.6f || ToSegment(x, y, -7, 10, -24, 15) < 2.4f) slab = false;
    bool rocks = InCircle(x, y, -24, -12, 7) || InCircle(x, y, 22, -18, 6) || InCircle(x, y, -2, -30, 8) ||
                 InCircle(x, y, 8, -6, 4.5f);
    return slab || rocks;
}

// A baby dinosaur seen from the side, facing right: body, raised head, tail, two legs, at
// `s` times its size with its body's centre at (cx, cy).
bool BabyDino(float x, float y, float cx, float cy, float s) {
    float u = (x - cx) / s, v = (y - cy) / s;
    float bx = u / 15, by = v / 10;
    bool body = bx * bx + by * by <= 1;
    bool head = InCircle(u, v, 15, -14, 8.5f);
    bool neck = ToSegment(u, v, 6, -4, 13, -11) < 5;
    bool tail = InPolygon(u, v, {{-10, -5}, {-32, 4}, {-10, 6}});
    bool legs = ToSegment(u, v, -6, 6, -7, 16) < 3.2f || ToSegment(u, v, 6, 6, 7, 16) < 3.2f;
    bool eye = InCircle(u, v, 17.5f, -16, 1.8f);
    return (body || head || neck || tail || legs) && !eye;
}

// The babies: two little dinosaurs, the second smaller and behind.
bool Babies(float x, float y) {
    return BabyDino(x, y, -8, 12, 1.4f) || BabyDino(x, y, 26, -18, 0.95f);
}

// A meteor: a rock trailing a tapering tail up to the left.
bool Meteor(float x, float y) {
    constexpr float HX = 12, HY = 12, TX = -34, TY = -34, R = 17;
    float dx = TX - HX, dy = TY - HY, len2 = dx * dx + dy * dy;
    float t = std::clamp(((x - HX) * dx + (y - HY) * dy) / len2, 0.f, 1.f);
    float cx = HX + dx * t, cy = HY + dy * t;
    return InCircle(x, y, cx, cy, R * (1 - t) + 2.5f * t);
}

// A five-pointed star, point up, `outer` pixels to its tips (y down).
bool Star(float x, float y, float outer) {
    constexpr float PI = 3.14159265f;
    float px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 ? outer * 0.45f : outer, a = -PI / 2 + float(i) * PI / 5;
        px[i] = r * std::cos(a);
        py[i] = r * std::sin(a);
    }
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i])
            in = !in;
    return in;
}

// The win screen's stars: a gold one with a dark rim for each star earned, a dim slot else.
void DrawStarIcon(Image& img, bool full) {
    Rgb rim = full ? Rgb{0.45f, 0.25f, 0.02f} : Rgb{0.07f, 0.09f, 0.14f};
    constexpr int N = 4;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            int outerHits = 0, innerHits = 0;
            for (int sy = 0; sy < N; ++sy)
                for (int sx = 0; sx < N; ++sx) {
                    float px = x + (sx + 0.5f) / N - SIZE / 2.f, py = y + (sy + 0.5f) / N - SIZE / 2.f + 3;
                    outerHits += Star(px, py, 60);
                    innerHits += Star(px, py, 51);
                }
            float t = float(y) / SIZE;
            Rgb fill = full ? Rgb{1.f, 0.93f - 0.25f * t, 0.35f - 0.25f * t} : Rgb{0.20f, 0.24f, 0.33f};
            img.Blend(x, y + 4, {0, 0, 0}, outerHits / float(N * N) * 0.35f);
            img.Blend(x, y, rim, outerHits / float(N * N));
            img.Blend(x, y, fill, innerHits / float(N * N));
        }
}

// A tail's sweep: a crescent slash.
bool Swipe(float x, float y) {
    return InCircle(x, y, 0, 0, 36) && !InCircle(x, y, 12, -10, 32);
}

// A shield, point down.
bool ShieldShape(float x, float y) {
    return InPolygon(x, y, {{0, -38}, {32, -27}, {29, 8}, {0, 38}, {-29, 8}, {-32, -27}});
}

// Open jaws: an upper and a lower jaw, each lined with teeth, biting.
bool Jaws(float x, float y) {
    bool upper = y < -6 && InCircle(x, y, 0, 6, 38) && !InCircle(x, y, 0, 6, 28);
    bool lower = y > 6 && InCircle(x, y, 0, -6, 38) && !InCircle(x, y, 0, -6, 28);
    bool teeth = false;
    for (float tx : {-18.f, -6.f, 6.f, 18.f}) {
        teeth |= InPolygon(x, y, {{tx - 5, -24}, {tx + 5, -24}, {tx, -10}});
        teeth |= InPolygon(x, y, {{tx - 5, 24}, {tx + 5, 24}, {tx, 10}});
    }
    return upper || lower || teeth;
}

// A tornado: a funnel of bands, wide at the top.
bool Funnel(float x, float y) {
    constexpr float BANDS[][3] = {{-30, 36, 0}, {-14, 27, 4}, {1, 19, 7}, {15, 12, 5}, {28, 6, 2}};
    for (const auto& b : BANDS)
        if (std::fabs(y - b[0]) < 5.5f && std::fabs(x - b[2]) < b[1]) return true;
    return false;
}

// Three shots in a row, flying up to the right.
bool Volley(float x, float y) {
    return InCircle(x, y, -22, 20, 9) || InCircle(x, y, 0, 0, 10) || InCircle(x, y, 22, -20, 11);
}

// A stomp: a heavy arrow down onto the ground.
bool Stomp(float x, float y) {
    bool arrow = InPolygon(x, y, {{-10, -38}, {10, -38}, {10, -4}, {24, -4}, {0, 20}, {-24, -4}, {-10, -4}});
    return arrow || (std::fabs(x) < 38 && y > 27 && y < 36);
}

// Sound waves going out to the right of a beak.
bool Waves(float x, float y) {
    bool beak = InPolygon(x, y, {{-38, -10}, {-14, -4}, {-14, 4}, {-38, 10}});
    float r = std::sqrt((x + 14) * (x + 14) + y * y);
    bool arcs = x > -10 && std::fabs(y) < (x + 14) * 0.9f &&
                (std::fabs(r - 20) < 3.5f || std::fabs(r - 32) < 3.5f || std::fabs(r - 44) < 3.5f);
    return beak || arcs;
}

// A feather: a leaf-shaped vane along a stem, slanted.
bool Feather(float x, float y) {
    float u = (x + y) * 0.7071f, v = (y - x) * 0.7071f; // along and across the slant
    float vane = 1 - (u / 38) * (u / 38);
    bool inVane = u > -30 && vane > 0 && std::fabs(v) < 15 * vane && std::fabs(v) > 1.8f;
    return inVane || (std::fabs(v) < 1.8f && u > -44 && u < 38);
}

// Shrinking: four arrow heads pointing at the centre.
bool Inward(float x, float y) {
    float ax = std::fabs(x), ay = std::fabs(y);
    return InPolygon(ax, ay, {{8, 8}, {34, 14}, {14, 34}}) || (ToSegment(ax, ay, 20, 20, 36, 36) < 4);
}

// ---- the settings rows' symbols ----

// A loudspeaker sending two waves to the right.
bool Speaker(float x, float y) {
    bool box = x >= -36 && x <= -22 && std::fabs(y) <= 10;
    bool cone = x >= -23 && x <= -4 && std::fabs(y) <= 10 + (x + 23) * 1.1f;
    float r = std::sqrt((x + 8) * (x + 8) + y * y);
    bool arcs = x > 2 && std::fabs(y) < (x + 8) * 1.1f && (std::fabs(r - 20) < 4 || std::fabs(r - 34) < 4);
    return box || cone || arcs;
}

float ToRoundedBox(float x, float y, float halfW, float halfH, float r) {
    float qx = std::fabs(x) - (halfW - r), qy = std::fabs(y) - (halfH - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

// A phone buzzing: its outline and two short zigzags on each side.
bool BuzzingPhone(float x, float y) {
    float d = ToRoundedBox(x, y, 14, 26, 5);
    bool phone = d <= 0 && d > -5.5f;
    bool screen = std::fabs(x) < 8 && y > -17 && y < 14;
    float ax = std::fabs(x);
    float zig = 25 + 4 * std::fabs(std::fmod(y + 100, 12.f) - 6) / 6 * 2 - 4;
    bool buzz = std::fabs(y) < 16 && (std::fabs(ax - zig) < 2.6f || std::fabs(ax - zig - 10) < 2.6f);
    return (phone && !screen) || buzz;
}

// A screen's frame thrown sideways: the frame, a faint copy of its edge behind, and motion marks.
bool ShakenFrame(float x, float y) {
    float d = ToRoundedBox(x - 3, y, 22, 17, 4);
    bool frame = d <= 0 && d > -6;
    float ghost = ToRoundedBox(x + 5, y, 22, 17, 4);
    bool copy = ghost <= 0 && ghost > -3.5f && x < -20;
    bool marks = (x > 28 && x < 40 && (std::fabs(y - 10) < 2.6f || std::fabs(y + 10) < 2.6f)) ||
                 (x > 31 && x < 42 && std::fabs(y) < 2.6f);
    return frame || copy || marks;
}

// A globe: its rim, the equator, two parallels and a meridian's lens.
bool Globe(float x, float y) {
    constexpr float R = 32, W = 3.2f;
    float r = std::sqrt(x * x + y * y);
    if (r > R) return false;
    if (r > R - 2 * W) return true;
    float lens = std::sqrt((x / 0.45f) * (x / 0.45f) + y * y);
    bool meridian = std::fabs(lens - R) < W * 1.6f || std::fabs(x) < W;
    bool parallels = std::fabs(y) < W || std::fabs(std::fabs(y) - 16) < W;
    return meridian || parallels;
}

// A padlock: a shackle over a body with a keyhole.
bool Padlock(float x, float y) {
    float arc = std::sqrt(x * x + (y + 4) * (y + 4));
    bool shackle = y < -4 && std::fabs(arc - 18) < 5.5f;
    bool legs = y >= -4 && y < 4 && std::fabs(std::fabs(x) - 18) < 5.5f;
    bool body = ToRoundedBox(x, y - 18, 28, 20, 6) <= 0;
    bool keyhole = InCircle(x, y, 0, 13, 5.5f) || (std::fabs(x) < 2.6f && y > 13 && y < 26);
    return shackle || legs || (body && !keyhole);
}

// A soft frame: clear in the middle, white creeping in from the edges; the screen that shows it
// gives it its colour (the home screen a deep blue, the lose screen red).
void DrawVignette(Image& img) {
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float dx = (x + 0.5f) / SIZE * 2 - 1, dy = (y + 0.5f) / SIZE * 2 - 1;
            float r = std::sqrt(dx * dx * 0.9f + dy * dy * 0.75f);
            float t = std::clamp((r - 0.45f) / 0.6f, 0.f, 1.f);
            img.Blend(x, y, {1, 1, 1}, t * t * (3 - 2 * t) * 0.75f);
        }
}

// A sun-burst behind an offer's icon: a warm glow with soft rays, on a clear ground.
void DrawRays(Image& img) {
    constexpr float PI = 3.14159265f, RAYS = 12;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float dx = x + 0.5f - SIZE / 2.f, dy = y + 0.5f - SIZE / 2.f;
            float r = std::sqrt(dx * dx + dy * dy) / (SIZE / 2.f);
            if (r >= 1) continue;
            float fall = (1 - r) * (1 - r);
            float a = std::atan2(dy, dx) * RAYS / (2 * PI);
            float ray = std::pow(std::fabs(std::cos(a * PI)), 6.f);
            float glow = std::clamp(1 - r / 0.55f, 0.f, 1.f);
            float alpha = std::clamp(ray * fall * 0.8f + glow * glow * 0.9f, 0.f, 1.f);
            img.Blend(x, y, {1.f, 0.93f, 0.62f}, alpha);
        }
}

// The drawn glyph of an icon, or none when its glyph comes from the font: symbols the font
// lacks or draws too thin beside the others.
Shape DrawnGlyphFor(const std::string& path) {
    std::string last = path.substr(path.rfind('/') + 1);
    if (last == "Settings") return Gear;
    if (last == "Back") return BackArrow;
    if (last == "Retry") return RetryArrow;
    if (last == "Bulb") return Bulb;
    auto scaled = [](Shape s, float k) -> Shape {
        return [s, k](float x, float y) { return s(x / k, y / k); };
    };
    // The symbols standing in for font glyphs are drawn at the glyphs' size.
    auto glyphSized = [scaled](Shape s) { return scaled(s, 0.7f); };
    // The settings rows' symbols fill more of their small badges.
    auto rowSized = [scaled](Shape s) { return scaled(s, 0.85f); };
    if (last == "Bear") return glyphSized(Paw);
    if (last == "Babies") return glyphSized(Babies);
    if (last == "Spell1") return glyphSized(GroundCrack);
    if (last == "Spell8") return glyphSized(Flame);
    if (last == "Spell18") return glyphSized(Meteor);
    if (last == "Spell2") return glyphSized(Swipe);
    if (last == "Spell5") return glyphSized(ShieldShape);
    if (last == "Spell6") return glyphSized(Volley);
    if (last == "Spell7") return glyphSized(Stomp);
    if (last == "Spell9") return glyphSized(Waves);
    if (last == "Spell11") return glyphSized(Feather);
    if (last == "Spell13") return glyphSized(Inward);
    if (last == "Spell14") return glyphSized(Jaws);
    if (last == "Spell17") return glyphSized(Funnel);
    if (last == "Hotdog") return glyphSized(HotDog);
    if (last == "SettingSound") return rowSized(Speaker);
    if (last == "SettingVibration") return rowSized(BuzzingPhone);
    if (last == "SettingShake") return rowSized(ShakenFrame);
    if (last == "SettingLanguage") return rowSized(Globe);
    if (last == "Padlock") return rowSized(Padlock);
    switch (GlyphFor(path)) {
    case 0x26A1:
        return glyphSized(Bolt);
    case 0x2668:
        return glyphSized(Flame);
    case 0x2604:
        return glyphSized(Meteor);
    default:
        return nullptr;
    }
}

void Save(const Image& img, const fs::path& out) {
    std::vector<unsigned char> rgba(img.px.size());
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = (unsigned char)std::lround(std::clamp(img.px[i], 0.f, 1.f) * 255);
    fs::create_directories(out.parent_path());
    stbi_write_png(out.string().c_str(), SIZE, SIZE, 4, rgba.data(), SIZE * 4);
}

void Generate(const std::string& path, const fs::path& out, const stbtt_fontinfo* font) {
    uint32_t h = Hash(path);
    float hue = float(h % 360);
    bool part = path.find("/Parts/") != std::string::npos;
    if (part) { // one family colour per kind of part
        if (path.find("/Head") != std::string::npos) hue = 28 + float(h % 20);
        if (path.find("/Body") != std::string::npos) hue = 130 + float(h % 30);
        if (path.find("/Tail") != std::string::npos) hue = 200 + float(h % 30);
    }
    // Colours that go with the effect: earth for the slam, fire, poison, the leech's blood.
    static const std::pair<const char*, float> hues[] = {{"/Spell1", 28},         {"/Spell8", 14},
                                                         {"/Spell15", 100},       {"/Spell19", 345},
                                                         {"/Fire", 18},           {"/SettingSound", 28},
                                                         {"/SettingMusic", 285},  {"/SettingVibration", 165},
                                                         {"/SettingShake", 355},  {"/SettingLanguage", 205},
                                                         {"/SettingQuality", 45}, {"/Padlock", 40}};
    for (const auto& [suffix, effectHue] : hues)
        if (path.size() >= std::strlen(suffix) &&
            path.compare(path.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
            hue = effectHue;
    // Spells and screen buttons are round badges, bonuses and packs rounded squares (cards).
    int shape = (path.find("/UI/") != std::string::npos || path.find("Spell") != std::string::npos) ? 1 : 0;
    Image img;
    std::string last = path.substr(path.rfind('/') + 1);
    if (last == "Vignette") {
        DrawVignette(img);
        Save(img, out);
        return;
    }
    // Symbols drawn white on a clear ground, for a button or a badge to tint and hold.
    if (last == "Retry" || last == "Bulb") {
        DrawShape(img, DrawnGlyphFor(path));
        Save(img, out);
        return;
    }
    if (last == "Rays") {
        DrawRays(img);
        Save(img, out);
        return;
    }
    if (last == "StarFull" || last == "StarEmpty") {
        DrawStarIcon(img, last == "StarFull");
        Save(img, out);
        return;
    }
    DrawBadge(img, shape, Hsv(hue, 0.55f, 0.98f), Hsv(hue, 0.8f, 0.7f), Hsv(hue, 0.6f, 0.35f));
    if (Shape drawn = DrawnGlyphFor(path))
        DrawShape(img, drawn);
    else if (font)
        DrawGlyph(img, *font, GlyphFor(path), part || last.rfind("Setting", 0) == 0 ? 60.f : 42.f);
    Save(img, out);
}

std::set<std::string> ReferencedIcons(const fs::path& content) {
    std::set<std::string> names;
    const std::regex ref("\"(Icons/[A-Za-z0-9_/]+)\"");
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(content, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    // Every spell of the catalogue, even before its template exists.
    for (int i = 1; i <= 19; ++i)
        names.insert("Icons/Spell" + std::to_string(i));
    return names;
}

// The part icons are drawn from the parts' own models by tools/modelgen.
bool DrawnFromModels(const std::string& name) {
    return name.rfind("Icons/Parts/", 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen CONTENT_DIR OUTPUT_DIR\n");
        return 2;
    }
    std::vector<unsigned char> fontData;
    stbtt_fontinfo font{};
    bool haveFont = false;
    if (std::ifstream f{FONT, std::ios::binary}) {
        fontData.assign(std::istreambuf_iterator<char>(f), {});
        haveFont = stbtt_InitFont(&font, fontData.data(), 0) != 0;
    }
    if (!haveFont) std::fprintf(stderr, "icongen: %s not found, icons are drawn without glyphs\n", FONT);
    int count = 0;
    for (const std::string& name : ReferencedIcons(argv[1])) {
        if (DrawnFromModels(name)) continue;
        bool star = name.find("/UI/Star") != std::string::npos || name == "Icons/UI/Rays" ||
                    name == "Icons/UI/Vignette";
        if (!star && !DrawnGlyphFor(name) && GlyphFor(name) < 0x80) {
            // A letter badge among symbol badges: the icon needs a symbol rule here.
            std::fprintf(stderr, "icongen: %s has no symbol (it would show the letter '%c')\n", name.c_str(),
                         char(GlyphFor(name)));
            return 1;
        }
        Generate(name, fs::path(argv[2]) / (name + ".png"), haveFont ? &font : nullptr);
        ++count;
    }
    std::printf("icongen: %d icons\n", count);
    return 0;
}
