#include "engine/render/GroundCover.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Screen.h"

namespace engine {

namespace {

constexpr const char* PLACEMENT_NAMES[] = {"floor", "edge", "outside"};
constexpr float MAX_DENSITY = 400;
constexpr int MAX_PIECES_PER_KIND = 20000;

// The cover's own generator (splitmix64): the game's generator is never touched.
class CoverRandom {
public:
    explicit CoverRandom(uint64_t seed) : _state(seed) {}
    uint64_t Next() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Unit() { return float(Next() >> 40) / float(1 << 24); }
    float Range(Vec2 r) { return r.x + (r.y - r.x) * Unit(); }

private:
    uint64_t _state;
};

// A point on the rectangle's edge `t` metres round it, with the edge's direction and its
// outward normal.
struct EdgePoint {
    Vec2 at, along, out;
};

EdgePoint AroundEdge(const CoverArea& a, float t) {
    float w = a.max.x - a.min.x, d = a.max.y - a.min.y;
    if (t < w) return {{a.min.x + t, a.min.y}, {1, 0}, {0, -1}};
    t -= w;
    if (t < d) return {{a.max.x, a.min.y + t}, {0, 1}, {1, 0}};
    t -= d;
    if (t < w) return {{a.max.x - t, a.max.y}, {-1, 0}, {0, 1}};
    t -= w;
    return {{a.min.x, a.max.y - std::min(t, d)}, {0, -1}, {-1, 0}};
}

bool Inside(const CoverArea& a, Vec2 p) {
    return p.x >= a.min.x && p.x <= a.max.x && p.y >= a.min.y && p.y <= a.max.y;
}

bool Blocked(const CoverArea& a, Vec2 p, float clearance) {
    for (const Vec3& k : a.keepOut) {
        float r = k.z + clearance;
        if ((p.x - k.x) * (p.x - k.x) + (p.y - k.y) * (p.y - k.y) < r * r) return true;
    }
    return false;
}

struct Placed {
    Vec2 at;
    float yaw; // radians
};

class KindScatter {
public:
    KindScatter(const GroundCoverKind& kind, const CoverArea& area, float clearance, uint64_t seed)
        : _k(kind), _a(area), _clearance(clearance), _rng(seed) {}

    std::vector<Placed> Run() {
        float w = _a.max.x - _a.min.x, d = _a.max.y - _a.min.y;
        float perimeter = 2 * (w + d);
        float amount = 0;
        switch (_k.placement) {
        case CoverPlacement::Floor:
            amount = w * d;
            break;
        case CoverPlacement::Edge:
            amount = perimeter * std::max(0.f, _k.band.y - _k.band.x);
            break;
        case CoverPlacement::Outside:
            amount = perimeter;
            break;
        }
        int pieces = std::min(MAX_PIECES_PER_KIND, int(amount / 100.f * _k.density));
        int clump = std::max(1, _k.clump);
        std::vector<Placed> out;
        for (int made = 0; made < pieces; made += clump) {
            Placed centre = Centre(perimeter);
            for (int i = 0; i < clump && made + i < pieces; ++i)
                Piece(centre, i, out);
        }
        return out;
    }

private:
    Placed Centre(float perimeter) {
        if (_k.placement == CoverPlacement::Floor)
            return {{_a.min.x + (_a.max.x - _a.min.x) * _rng.Unit(),
                     _a.min.y + (_a.max.y - _a.min.y) * _rng.Unit()},
                    _rng.Unit() * 6.2831853f};
        EdgePoint e = AroundEdge(_a, _rng.Unit() * perimeter);
        float out = _rng.Range(_k.band);
        if (_k.placement == CoverPlacement::Edge) out = -out;
        float yaw = _k.faceEdge ? std::atan2(e.along.x, e.along.y) - 1.5707963f : _rng.Unit() * 6.2831853f;
        return {e.at + e.out * out, yaw};
    }

    void Piece(const Placed& centre, int i, std::vector<Placed>& out) {
        Placed p = centre;
        if (i > 0) {
            float angle = _rng.Unit() * 6.2831853f, r = _k.clumpRadius * std::sqrt(_rng.Unit());
            p.at += Vec2(std::cos(angle), std::sin(angle)) * r;
            if (!_k.faceEdge) p.yaw = _rng.Unit() * 6.2831853f;
        }
        if (_k.placement != CoverPlacement::Outside && (!Inside(_a, p.at) || Blocked(_a, p.at, _clearance)))
            return;
        if (_k.placement == CoverPlacement::Outside && Inside(_a, p.at)) return;
        out.push_back(p);
    }

    const GroundCoverKind& _k;
    const CoverArea& _a;
    float _clearance;
    CoverRandom _rng;
};

Mat4 PieceMatrix(const GroundCoverKind& k, const CoverArea& area, const Placed& p, CoverRandom& rng,
                 float& reach, float meshRadius) {
    float s = rng.Range(k.scale), h = rng.Range(k.stretch);
    float lean = glm::radians(k.tilt) * rng.Unit(), leanDir = rng.Unit() * 6.2831853f;
    Mat4 m = glm::translate(Mat4(1), Vec3(p.at.x, area.height - k.sink, p.at.y));
    m = glm::rotate(m, p.yaw, Vec3(0, 1, 0));
    if (lean > 0) m = glm::rotate(m, lean, Vec3(std::cos(leanDir), 0, std::sin(leanDir)));
    reach = meshRadius * s * std::max(1.f, h);
    return glm::scale(m, Vec3(s, s * h, s));
}

std::unordered_map<const World*, std::shared_ptr<const GroundCoverLayer>>& Layers() {
    static std::unordered_map<const World*, std::shared_ptr<const GroundCoverLayer>> layers;
    return layers;
}

bool g_enabled = true;

} // namespace

void GroundCoverKind::Describe(FieldVisitor& v) {
    v.Field("mesh", mesh);
    v.Field("color", color);
    v.Field("color2", color2);
    v.Field("density", density);
    v.Bound("density", density, 0.f, MAX_DENSITY);
    v.Field("scale", scale);
    v.Field("stretch", stretch);
    v.Field("band", band);
    v.Field("clump", clump);
    v.Bound("clump", clump, 1, 64);
    v.Field("clumpRadius", clumpRadius);
    v.Field("tilt", tilt);
    v.Field("sink", sink);
    v.Field("faceEdge", faceEdge);
    v.Field("unlit", unlit);
    v.Field("sway", sway);
    v.Bound("sway", sway, 0.f, 1.f);
    v.Field("drawDistance", drawDistance);
    v.Field("placement", placement, EnumNames{PLACEMENT_NAMES});
}

void GroundCoverSpec::Describe(FieldVisitor& v) {
    v.Field("kinds", kinds);
    v.Field("clearance", clearance);
    v.Field("inset", inset);
}

size_t GroundCoverLayer::Count() const {
    size_t n = 0;
    for (const GroundCoverBatch& b : batches)
        for (const GroundCoverCell& c : b.cells)
            n += c.instances.size();
    return n;
}

GroundCoverLayer ScatterGroundCover(const GroundCoverSpec& spec, const CoverArea& floor, uint32_t seed) {
    GroundCoverLayer layer;
    CoverArea area = floor;
    area.min += Vec2(spec.inset);
    area.max -= Vec2(spec.inset);
    if (!(area.max.x > area.min.x && area.max.y > area.min.y)) return layer;
    for (size_t ki = 0; ki < spec.kinds.size(); ++ki) {
        const GroundCoverKind& k = spec.kinds[ki];
        MeshId mesh = Meshes::Get(k.mesh);
        const MeshData* data = Meshes::Data(mesh);
        if (!data) continue;
        float meshRadius = glm::length(glm::max(glm::abs(data->boundsMin), glm::abs(data->boundsMax)));
        // Each kind from its own stream, so adding a kind leaves the others where they were.
        uint64_t stream = (uint64_t(seed) << 32) ^ (uint64_t(ki + 1) * 0xD1B54A32D192ED03ull);
        std::vector<Placed> placed = KindScatter(k, area, std::max(0.f, spec.clearance), stream).Run();
        CoverRandom look(stream ^ 0x5851F42D4C957F2Dull);
        std::map<std::pair<int, int>, GroundCoverCell> cells;
        std::map<std::pair<int, int>, float> reach;
        for (const Placed& p : placed) {
            std::pair<int, int> at{int(std::floor(p.at.x / COVER_CELL)),
                                   int(std::floor(p.at.y / COVER_CELL))};
            float r = 0;
            Mat4 m = PieceMatrix(k, area, p, look, r, meshRadius);
            Color c = Color::Lerp(k.color, k.color2, look.Unit());
            cells[at].instances.push_back({m, c});
            reach[at] = std::max(reach[at], r);
        }
        GroundCoverBatch batch{mesh, k.unlit, std::max(0.f, k.drawDistance), k.sway, {}};
        for (auto& [at, cell] : cells) {
            cell.centre = Vec3((float(at.first) + 0.5f) * COVER_CELL, area.height,
                               (float(at.second) + 0.5f) * COVER_CELL);
            cell.radius = COVER_CELL * 0.7072f + reach[at];
            batch.cells.push_back(std::move(cell));
        }
        if (!batch.cells.empty()) layer.batches.push_back(std::move(batch));
    }
    return layer;
}

void GroundCover::Set(const World* world, std::shared_ptr<const GroundCoverLayer> layer) {
    Layers()[world] = std::move(layer);
}

void GroundCover::Clear(const World* world) {
    Layers().erase(world);
}

const GroundCoverLayer* GroundCover::Of(const World* world) {
    auto it = Layers().find(world);
    return it == Layers().end() ? nullptr : it->second.get();
}

void GroundCover::SetEnabled(bool on) {
    g_enabled = on;
}

bool GroundCover::enabled() {
    return g_enabled;
}

float GroundCover::share() {
    return Screen::highQualityOffered() && !Screen::highQuality() ? 0.5f : 1.f;
}

} // namespace engine
