// flaggen: draws the country flags shown beside opponent nicknames, one PNG per language code,
// at build time. No downloaded art: each flag is a few stripes, a cross, a disc or a star,
// sampled several times per pixel for smooth edges.
//
//   flaggen OUTPUT_DIR      (writes OUTPUT_DIR/Flags/<CODE>.png)
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Paints get u and v as fractions, so shapes multiply them by these sizes to measure in pixels;
// without that a disc would be stretched by the 3:2 format.
constexpr int WIDTH = 96;
constexpr int HEIGHT = 64;
constexpr int SAMPLES = 4; // per axis

// Channels run from 0 to 1 and become bytes only in Write.
struct Rgb {
    float r, g, b;
};

constexpr Rgb WHITE{1, 1, 1}, RED{0.80f, 0.07f, 0.15f}, BLUE{0.0f, 0.22f, 0.58f}, NAVY{0.0f, 0.14f, 0.40f},
    BLACK{0.05f, 0.05f, 0.05f}, GOLD{1.0f, 0.80f, 0.0f}, GREEN{0.0f, 0.55f, 0.27f}, SKY{0.0f, 0.42f, 0.75f};

// A flag is a colour for every point (u to the right, v down, both 0..1).
using Paint = std::function<Rgb(float u, float v)>;

Paint Stripes(std::vector<std::pair<Rgb, float>> bands, bool vertical) {
    float total = 0;
    for (auto& b : bands)
        total += b.second;
    // The bands are captured by value because the returned paint outlives this call.
    return [bands, total, vertical](float u, float v) {
        float x = (vertical ? u : v) * total;
        for (auto& b : bands) {
            if (x < b.second) return b.first;
            x -= b.second;
        }
        // Reached only if rounding leaves x at or past the end of the last band.
        return bands.back().first;
    };
}

// A cross shifted toward the hoist, as on the northern flags; `inner` is drawn inside `outer`.
Paint NordicCross(Rgb field, Rgb outer, Rgb inner, float outerWidth, float innerWidth) {
    // The distance to the nearer arm's centre line decides the colour, and both widths are
    // fractions of the flag's height. With 0.28 and 0.14 the half widths are 8.96 and 4.48 pixels.
    // The inner band must be tested first, since its points also lie within the outer one; with
    // equal widths `outer` never shows.
    return [=](float u, float v) {
        float dx = std::fabs(u - 0.36f) * WIDTH, dy = std::fabs(v - 0.5f) * HEIGHT;
        float d = std::min(dx, dy);
        if (d < innerWidth * HEIGHT * 0.5f) return inner;
        if (d < outerWidth * HEIGHT * 0.5f) return outer;
        return field;
    };
}

Paint Disc(Paint field, Rgb color, float cu, float cv, float radius) {
    return [=](float u, float v) {
        float dx = (u - cu) * WIDTH, dy = (v - cv) * HEIGHT;
        return dx * dx + dy * dy < radius * radius * HEIGHT * HEIGHT ? color : field(u, v);
    };
}

// Takes pixels relative to the star's centre, with y down. Negating y in the angle puts zero
// straight up, so one point faces the top.
bool InStar(float x, float y, float radius) {
    // A five-pointed star: inside when the point is within the star's radius at its angle.
    float angle = std::atan2(x, -y);
    float sector = 2.f * 3.14159265f / 5.f;
    // Folds the angle into one sector of 72 degrees; the absolute value is enough because the star
    // is symmetric left to right. The allowed distance then runs linearly between point and notch:
    // for a radius of 10 it is 10 at 0 degrees, 6.9 at 18 and 3.8 at 36.
    float a = std::fmod(std::fabs(angle), sector);
    a = std::fabs(a - sector / 2.f) / (sector / 2.f); // 1 at a point, 0 between points
    float inner = radius * 0.38f;
    float reach = inner + (radius - inner) * a;
    return std::sqrt(x * x + y * y) < reach;
}

Paint Star(Paint field, Rgb color, float cu, float cv, float radius) {
    return [=](float u, float v) {
        return InStar((u - cu) * WIDTH, (v - cv) * HEIGHT, radius * HEIGHT) ? color : field(u, v);
    };
}

// Crosses straight and diagonal over a blue field, red inside white.
Rgb UnionFlag(float u, float v) {
    // The tests run from the top layer down: the straight cross covers the diagonals, and within
    // each cross red comes before its wider white border. Swapping a pair would hide the red.
    float x = (u - 0.5f) * WIDTH, y = (v - 0.5f) * HEIGHT;
    float straight = std::min(std::fabs(x), std::fabs(y));
    if (straight < HEIGHT * 0.10f) return RED;
    if (straight < HEIGHT * 0.17f) return WHITE;
    // The diagonals run through the corners as y = ±slope * x. Dividing by `norm` turns the
    // vertical offset from such a line into the perpendicular distance, so the widths are true
    // pixels.
    float slope = float(HEIGHT) / WIDTH, norm = std::sqrt(1 + slope * slope);
    float diag = std::min(std::fabs(y - slope * x), std::fabs(y + slope * x)) / norm;
    if (diag < HEIGHT * 0.04f) return RED;
    if (diag < HEIGHT * 0.10f) return WHITE;
    return NAVY;
}

Rgb KoreanFlag(float u, float v) {
    float x = (u - 0.5f) * WIDTH, y = (v - 0.5f) * HEIGHT, r = HEIGHT * 0.25f;
    if (x * x + y * y >= r * r) return WHITE;
    // Two interlocking halves: red above, blue below, curled around two small circles.
    float h = r * 0.5f, left = (x + h) * (x + h) + y * y, right = (x - h) * (x - h) + y * y;
    if (left < h * h) return RED;
    if (right < h * h) return SKY;
    return y < 0 ? RED : SKY;
}

Rgb TurkishFlag(float u, float v) {
    float x = u * WIDTH, y = v * HEIGHT;
    auto in = [&](float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
    float c = HEIGHT * 0.5f;
    // The crescent is a circle of radius 16 minus one of radius 12.8 shifted 3.84 pixels right.
    // That leaves about 7 pixels at the left and nothing at the right, where the smaller circle
    // reaches past the larger.
    if (in(WIDTH * 0.36f, c, HEIGHT * 0.25f) && !in(WIDTH * 0.40f, c, HEIGHT * 0.20f)) return WHITE;
    if (InStar(x - WIDTH * 0.56f, y - c, HEIGHT * 0.12f)) return WHITE;
    return RED;
}

// A yellow rhombus on green with a blue disc inside.
Rgb BrazilianFlag(float u, float v) {
    float x = (u - 0.5f) * WIDTH, y = (v - 0.5f) * HEIGHT;
    if (x * x + y * y < HEIGHT * HEIGHT * 0.21f * 0.21f) return NAVY;
    if (std::fabs(x) / (WIDTH * 0.42f) + std::fabs(y) / (HEIGHT * 0.40f) < 1) return GOLD;
    return GREEN;
}

// The code becomes the PNG's file name, so it must be unique in the list or a later flag
// overwrites an earlier one.
struct Flag {
    const char* code;
    Paint paint;
};

std::vector<Flag> Flags() {
    Paint red = [](float, float) { return RED; };
    Paint white = [](float, float) { return WHITE; };
    return {
        {"EN", UnionFlag},
        {"FR", Stripes({{BLUE, 1}, {WHITE, 1}, {RED, 1}}, true)},
        {"DE", Stripes({{BLACK, 1}, {RED, 1}, {GOLD, 1}}, false)},
        {"ES", Stripes({{RED, 1}, {GOLD, 2}, {RED, 1}}, false)},
        {"IT", Stripes({{GREEN, 1}, {WHITE, 1}, {RED, 1}}, true)},
        {"PT", Disc(Stripes({{GREEN, 2}, {RED, 3}}, true), GOLD, 0.4f, 0.5f, 0.2f)},
        {"NL", Stripes({{RED, 1}, {WHITE, 1}, {BLUE, 1}}, false)},
        {"PL", Stripes({{WHITE, 1}, {RED, 1}}, false)},
        {"RU", Stripes({{WHITE, 1}, {BLUE, 1}, {RED, 1}}, false)},
        {"ID", Stripes({{RED, 1}, {WHITE, 1}}, false)},
        {"TH", Stripes({{RED, 1}, {WHITE, 1}, {NAVY, 2}, {WHITE, 1}, {RED, 1}}, false)},
        {"SV", NordicCross(SKY, GOLD, GOLD, 0.2f, 0.2f)},
        {"DA", NordicCross(RED, WHITE, WHITE, 0.16f, 0.16f)},
        {"NO", NordicCross(RED, WHITE, NAVY, 0.28f, 0.14f)},
        {"FI", NordicCross(WHITE, NAVY, NAVY, 0.22f, 0.22f)},
        {"JA", Disc(white, RED, 0.5f, 0.5f, 0.3f)},
        {"ZH", Star(red, GOLD, 0.2f, 0.3f, 0.18f)},
        {"ZH-HANS", Star(red, GOLD, 0.2f, 0.3f, 0.18f)},
        {"PT-BR", BrazilianFlag},
        {"VI", Star(red, GOLD, 0.5f, 0.5f, 0.3f)},
        {"KO", KoreanFlag},
        {"TR", TurkishFlag},
    };
}

// Averages 16 samples per pixel, so a pixel on an edge gets a mix of both colours. Returns false
// when the PNG cannot be written.
bool Write(const fs::path& file, const Paint& paint) {
    std::vector<unsigned char> px(size_t(WIDTH * HEIGHT * 4));
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid inside the pixel, at offsets
                    // 0.125, 0.375, 0.625 and 0.875, which keeps u and v strictly between 0 and 1.
                    Rgb c = paint((x + (sx + 0.5f) / SAMPLES) / WIDTH, (y + (sy + 0.5f) / SAMPLES) / HEIGHT);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            float n = float(SAMPLES * SAMPLES);
            unsigned char* p = &px[size_t(y * WIDTH + x) * 4];
            // Rounds instead of truncating: half white and half red gives a green channel of
            // 0.535, stored as 136.
            p[0] = (unsigned char)std::lround(std::clamp(sum.r / n, 0.f, 1.f) * 255);
            p[1] = (unsigned char)std::lround(std::clamp(sum.g / n, 0.f, 1.f) * 255);
            p[2] = (unsigned char)std::lround(std::clamp(sum.b / n, 0.f, 1.f) * 255);
            p[3] = 255;
        }
    return stbi_write_png(file.string().c_str(), WIDTH, HEIGHT, 4, px.data(), WIDTH * 4) != 0;
}

} // namespace

// Exits with 2 for wrong usage and 1 when the directory or a flag cannot be written, so a build
// step can stop on it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: flaggen OUTPUT_DIR\n");
        return 2;
    }
    fs::path dir = fs::path(argv[1]) / "Flags";
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a directory that already
    // exists is not an error.
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "flaggen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // Stops at the first failure; flags written before it stay on disk.
    for (const Flag& f : Flags())
        if (!Write(dir / (std::string(f.code) + ".png"), f.paint)) {
            std::fprintf(stderr, "flaggen: cannot write %s/%s.png\n", dir.string().c_str(), f.code);
            return 1;
        }
    return 0;
}
