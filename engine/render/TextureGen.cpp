#include "engine/render/TextureGen.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float TAU = 6.2831853f;

// The edges must differ, but may come in either order: with e0 above e1 the curve falls instead of
// rising. Smooth(0.45, 0.25, x) is 0 from 0.45 up, 0.5 at 0.35 and 1 from 0.25 down.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

uint32_t Hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float Rand01(int x, int y, int seed) {
    // Only 24 bits are kept because a float holds those exactly; the result can be 0 but stays
    // below 1.
    return float(Hash(x, y, seed) >> 8) / float(1u << 24);
}

int Wrap(int v, int period) {
    // The remainder of a negative number is negative in C++, hence the second step: -1 with period
    // 4 gives -1, then 3.
    return ((v % period) + period) % period;
}

// Value noise on a lattice of `period` cells across the tile, so it wraps at the tile's edge.
float TiledNoise(float u, float v, int period, int seed) {
    float x = u * float(period), y = v * float(period);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    // Eased weights flatten the slope at lattice points, so the cells do not show as creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // With period 4, the right neighbour of cell 3 is cell 0, the same value the tile starts with.
    auto at = [&](int i, int j) { return Rand01(Wrap(x0 + i, period), Wrap(y0 + j, period), seed); };
    float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return a + (b - a) * fy;
}

// Each octave doubles the period, which stays whole and so still tiles, and halves the weight.
// Dividing by the summed weights (0.75 for two octaves) keeps the result in 0..1; at least one
// octave is needed.
float Fbm(float u, float v, int period, int seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += TiledNoise(u, v, period << o, seed + o * 31) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Distance to the nearest edge between cells of a jittered grid (wrapping), in cell units.
float CellEdge(float u, float v, int cells, int seed) {
    float x = u * float(cells), y = v * float(cells);
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    float d1 = 1e9f, d2 = 1e9f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int gx = cx + i, gy = cy + j;
            // The jitter comes from the wrapped cell but the position from the unwrapped one, so a
            // point across the tile's edge is the right one at the right distance. Points stay
            // within 0.15..0.85 of their cell.
            float px = float(gx) + 0.15f + 0.7f * Rand01(Wrap(gx, cells), Wrap(gy, cells), seed);
            float py = float(gy) + 0.15f + 0.7f * Rand01(Wrap(gx, cells), Wrap(gy, cells), seed + 7);
            float d = std::hypot(px - x, py - y);
            if (d < d1) {
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    // Zero where the two nearest points are equally far, which is the border. Distances 0.3 and
    // 0.5 give 0.1; this is exact on the line between the points and an underestimate elsewhere.
    return (d2 - d1) * 0.5f;
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Scale(Color c, float k) {
    c.r *= k;
    c.g *= k;
    c.b *= k;
    return c;
}

struct Canvas {
    int n;
    std::vector<Color> px;
    explicit Canvas(int size) : n(size), px(size_t(size) * size_t(size)) {}
    // Wrapping here lets a stroke or pebble that runs off one side continue on the opposite one.
    Color& At(int x, int y) { return px[size_t(Wrap(y, n) * n + Wrap(x, n))]; }
    void Blend(int x, int y, const Color& c, float a) {
        At(x, y) = Mix(At(x, y), c, std::clamp(a, 0.f, 1.f));
    }
};

void Strokes(Canvas& cv, const TextureRecipe& r) {
    // The count follows the area, so density holds at any size: 256 pixels and blades 0.5 give 819
    // strokes.
    int count = int(r.blades * float(cv.n * cv.n) / 40.f);
    float len = float(cv.n) / 64.f;
    for (int i = 0; i < count; ++i) {
        // The second argument of Rand01 picks a separate random stream per property; Pebbles uses
        // 11 to 14 so that its stones do not line up with the strokes.
        float x = Rand01(i, 1, r.seed) * float(cv.n), y = Rand01(i, 2, r.seed) * float(cv.n);
        // Rows grow downwards, so minus a quarter turn points to the top row; each blade leans up
        // to 0.7 radians either way.
        float ang = -TAU / 4 + (Rand01(i, 3, r.seed) - 0.5f) * 1.4f;
        float l = len * (1.5f + 2.5f * Rand01(i, 4, r.seed));
        float tone = Rand01(i, 5, r.seed);
        Color c = tone < 0.5f ? Scale(r.dark, 0.85f) : Mix(r.light, Color::White(), 0.15f);
        // Half-pixel steps leave no gaps. A pixel hit twice is blended twice and so comes out more
        // opaque than 0.55.
        for (float s = 0; s < l; s += 0.5f) {
            float k = s / l; // lighter towards the tip
            cv.Blend(int(x + std::cos(ang) * s), int(y + std::sin(ang) * s), Mix(c, r.light, k * 0.5f),
                     0.55f);
        }
    }
}

void Pebbles(Canvas& cv, const TextureRecipe& r) {
    int count = int(r.pebbles * float(cv.n * cv.n) / 700.f);
    float unit = float(cv.n) / 256.f;
    for (int i = 0; i < count; ++i) {
        float cx = Rand01(i, 11, r.seed) * float(cv.n), cy = Rand01(i, 12, r.seed) * float(cv.n);
        float rad = unit * (1.2f + 2.5f * Rand01(i, 13, r.seed));
        Color c = Mix(r.accent, r.light, Rand01(i, 14, r.seed));
        // The margin of 2 leaves room for the shadow, which reaches 1.5 pixels past the radius.
        for (int y = int(cy - rad - 2); y <= int(cy + rad + 2); ++y)
            for (int x = int(cx - rad - 2); x <= int(cx + rad + 2); ++x) {
                float d = std::hypot(float(x) - cx, float(y) - cy);
                // Stones are lit from the top: the factor runs from 1.05 at the upper rim to 0.75
                // at the lower one.
                if (d < rad)
                    cv.Blend(x, y, Scale(c, 1.05f - 0.3f * (float(y) - cy + rad) / (2 * rad)), 0.9f);
                else if (d < rad + 1.5f && float(y) > cy)
                    cv.Blend(x, y, Scale(r.dark, 0.6f), 0.5f); // its shadow
            }
    }
}

} // namespace

void TextureRecipe::Describe(FieldVisitor& v) {
    v.Field("size", size);
    v.Field("seed", seed);
    v.Field("base", base);
    v.Field("dark", dark);
    v.Field("light", light);
    v.Field("accent", accent);
    v.Field("patches", patches);
    v.Field("scale", scale);
    v.Field("grain", grain);
    v.Field("blades", blades);
    v.Field("pebbles", pebbles);
    v.Field("cracks", cracks);
    v.Field("glowCracks", glowCracks);
    v.Field("ripples", ripples);
    v.Field("sparkle", sparkle);
}

namespace {

// The grey level and opacity (each 0..1) of one pixel of a sprite.
struct SpritePixel {
    float grey, alpha;
};

// A width x height sprite: `paint(u, v)` gives the pixel whose centre lies at (u, v), each
// running from 0 to 1 across the sprite.
template <class Paint> std::vector<uint8_t> PaintSprite(int width, int height, Paint paint) {
    std::vector<uint8_t> px(size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            SpritePixel c = paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
            uint8_t* p = &px[size_t((y * width + x) * 4)];
            // Nothing is clamped here, so a painter must return values within 0..1 or the byte
            // would wrap.
            p[0] = p[1] = p[2] = uint8_t(std::lround(255 * c.grey));
            p[3] = uint8_t(std::lround(c.alpha * 255));
        }
    return px;
}

// The distance of (u, v) from the sprite's centre, 1 at the middle of each edge.
float FromCentre(float u, float v) {
    // Corners lie at about 1.41, so a sprite that fades out by 1 leaves them transparent.
    float dx = u * 2 - 1, dy = v * 2 - 1;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

std::vector<uint8_t> RadialSprite(int n, float inner) {
    return PaintSprite(n, n, [inner](float u, float v) {
        float d = FromCentre(u, v);
        // The linear fall from `inner` to the edge is eased in the next line: with inner 0.5, a
        // distance of 0.75 gives 0.5 both before and after easing.
        float a = d <= inner ? 1.f : std::max(0.f, 1 - (d - inner) / (1 - inner));
        return SpritePixel{1, a * a * (3 - 2 * a)};
    });
}

std::vector<uint8_t> GlowSprite(int n) {
    return PaintSprite(n, n, [](float u, float v) {
        float d = FromCentre(u, v);
        // The exponential never quite reaches zero, so the last factor takes the halo to 0 at the
        // edge, where a faint square would otherwise show.
        float core = 1 - Smooth(0.0f, 0.35f, d), halo = std::exp(-d * d * 9.f) * (1 - Smooth(0.8f, 1.f, d));
        // A whiter core.
        return SpritePixel{0.75f + 0.25f * core, std::clamp(core * 0.8f + halo * 0.55f, 0.f, 1.f)};
    });
}

// A bright soft ring at the rim, a thinner ring inside it with twelve dashes between them,
// and a faint fill that fades towards the centre.
std::vector<uint8_t> DecalSprite(int n) {
    return PaintSprite(n, n, [](float u, float v) {
        float d = FromCentre(u, v), ang = std::atan2(v * 2 - 1, u * 2 - 1);
        float rim = std::exp(-std::pow((d - 0.9f) / 0.05f, 2.f));
        float inner = 0.6f * std::exp(-std::pow((d - 0.66f) / 0.025f, 2.f));
        // The cosine of twelve times the angle peaks twelve times a turn, and the two radial
        // factors confine the dashes to 0.72..0.83.
        float dash =
            Smooth(0.3f, 0.6f, std::cos(ang * 12)) * Smooth(0.72f, 0.75f, d) * (1 - Smooth(0.8f, 0.83f, d));
        float fill = 0.22f * Smooth(0.1f, 0.85f, d) * (1 - Smooth(0.9f, 0.97f, d));
        return SpritePixel{1, std::clamp(rim + inner + dash * 0.7f + fill, 0.f, 1.f) *
                                  (1 - Smooth(0.97f, 1.f, d))};
    });
}

// A pointer ring carries a bold chevron across its rim at the top (v = 0), tip outward, with
// a dark edge of its own.
std::vector<uint8_t> RingSprite(int n, bool pointer) {
    return PaintSprite(n, n, [pointer](float u, float v) {
        float d = FromCentre(u, v);
        float rim = std::exp(-std::pow((d - 0.84f) / 0.055f, 2.f));
        float edge = 0.4f * std::exp(-std::pow((d - 0.93f) / 0.035f, 2.f));
        float glow = 0.12f * Smooth(0.45f, 0.8f, d) * (1 - Smooth(0.82f, 0.86f, d));
        if (pointer) {
            float across = std::abs(u * 2 - 1), along = 1 - v * 2;
            float s = along + across * 1.1f; // constant along each arm of the V
            float arms =
                Smooth(0.74f, 0.78f, s) * (1 - Smooth(0.93f, 0.97f, s)) * (1 - Smooth(0.3f, 0.34f, across));
            float outline =
                Smooth(0.69f, 0.73f, s) * (1 - Smooth(0.98f, 1.f, s)) * (1 - Smooth(0.34f, 0.38f, across));
            rim = std::max(rim, arms);
            edge = std::max(edge * (1 - arms), 0.7f * outline * (1 - arms));
        }
        float alpha = rim + edge + glow;
        if (alpha <= 0) return SpritePixel{1, 0};
        float grey = (rim + glow + edge * 0.08f) / alpha;
        return SpritePixel{grey, std::clamp(alpha, 0.f, 1.f) * (1 - Smooth(0.97f, 1.f, d))};
    });
}

std::vector<uint8_t> LaneSprite(int width, int height) {
    return PaintSprite(width, height, [](float u, float v) {
        float across = std::abs(u * 2 - 1);
        float along = 1 - v; // 0 at the near end
        float side = std::exp(-std::pow((across - 0.88f) / 0.06f, 2.f));
        // Six stripes fit along the strip. Adding `across` makes a stripe reach the same phase
        // nearer the viewer towards the sides, so its tip sits on the centre line and points to
        // the far end.
        float stripe = along * 6 + across * 0.7f;
        stripe -= std::floor(stripe);
        // A bar fills about the first third of each stripe and fades out before it meets the
        // bright sides.
        float chevron =
            Smooth(0.f, 0.06f, stripe) * (1 - Smooth(0.22f, 0.3f, stripe)) * (1 - Smooth(0.6f, 0.7f, across));
        float fill = 0.22f;
        float ends = Smooth(0.f, 0.05f, along) * (1 - Smooth(0.95f, 1.f, along));
        float stop =
            0.8f * std::exp(-std::pow((along - 0.93f) / 0.015f, 2.f)) * (1 - Smooth(0.85f, 0.9f, across));
        return SpritePixel{1, std::clamp(side + chevron * 0.6f + fill + stop, 0.f, 1.f) * ends *
                                  (1 - Smooth(0.95f, 1.f, across))};
    });
}

std::vector<uint8_t> GenerateTexture(const TextureRecipe& r) {
    // The buffer returned has the clamped size, not r.size: a recipe of 8 yields 16 x 16 pixels,
    // 1024 bytes.
    int n = std::clamp(r.size, 16, 2048);
    Canvas cv(n);
    // The noise tiles only with a whole number of cells, and zero would divide by zero in Wrap; a
    // scale of 0.3 becomes 1.
    int period = std::max(1, int(std::lround(r.scale)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
            float t = Fbm(u, v, period, r.seed, 5);
            // Dark takes over below 0.45 and light above 0.55, so the band between keeps the base
            // colour.
            Color c = Mix(r.base, r.dark, Smooth(0.45f, 0.25f, t) * r.patches);
            c = Mix(c, r.light, Smooth(0.55f, 0.75f, t) * r.patches);
            float fine = Fbm(u, v, period * 8, r.seed + 100, 2);
            c = Scale(c, 1 + (fine - 0.5f) * 0.25f + (Rand01(x, y, r.seed + 5) - 0.5f) * r.grain * 0.18f);
            if (r.ripples > 0) {
                // A whole number of waves, 24 at scale 4, fits down the tile, and the noise
                // bending them wraps too, so the ripples meet at the seam.
                float wave = std::sin((v * float(period) * 6 + Fbm(u, v, period, r.seed + 9, 3) * 3) * TAU);
                c = Scale(c, 1 + wave * r.ripples * 0.08f);
            }
            if (r.cracks > 0 || r.glowCracks > 0) {
                float e = CellEdge(u, v, period * 2, r.seed + 3);
                float line = 1 - Smooth(0.015f, 0.05f, e);
                c = Mix(c, Scale(r.dark, 0.55f), line * r.cracks);
                if (r.glowCracks > 0) {
                    // A white-hot core, the accent around it, and the rock scorched nearby.
                    float width = 0.02f + 0.05f * r.glowCracks;
                    // With glowCracks 1 the width is 0.07: heat ends there and scorching at 0.21.
                    // Scorch is mixed first so that the heat covers it.
                    float hot = (1 - Smooth(0.0f, width, e)) * r.glowCracks;
                    float scorch = (1 - Smooth(width, width * 3, e)) * r.glowCracks;
                    c = Mix(c, Scale(r.accent, 0.35f), scorch * 0.6f);
                    c = Mix(c, Mix(r.accent, Color(1, 0.9f, 0.5f, 1), hot * hot), hot);
                    // Alpha carries the glow, down to 0.1 in the hottest core.
                    c.a = 1 - hot * 0.9f;
                }
            }
            // A sparkle of 1 turns about one pixel in a hundred nearly white.
            if (r.sparkle > 0 && Rand01(x, y, r.seed + 77) > 1 - r.sparkle * 0.01f)
                c = Mix(c, Color::White(), 0.8f);
            cv.At(x, y) = c;
        }
    // Pebbles come second, so stones lie on top of the grass.
    if (r.blades > 0) Strokes(cv, r);
    if (r.pebbles > 0) Pebbles(cv, r);
    std::vector<uint8_t> out(size_t(n * n * 4));
    for (size_t i = 0; i < cv.px.size(); ++i) {
        const Color& c = cv.px[i];
        float ch[4] = {c.r, c.g, c.b, c.a};
        // Scaling can push channels past 1, which would wrap in a byte; the canvas itself is left
        // unclamped until here.
        for (int k = 0; k < 4; ++k)
            out[i * 4 + size_t(k)] = uint8_t(std::lround(std::clamp(ch[k], 0.f, 1.f) * 255));
    }
    return out;
}

} // namespace engine
