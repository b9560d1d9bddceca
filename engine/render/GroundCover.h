#pragma once
// Ground cover: grass tufts, pebbles, leaves and the like scattered over an arena's floor and
// drawn as a few instanced batches, without a single object in the world. Nothing collides
// with it and nothing reads it but the scene planner, so it can be as dense as the frame
// allows without changing what happens in a game. The scatter is drawn from its own seed,
// never from the game's generator: the same seed and area give the same cover every time.
//
// A cover is described in data (a list of kinds, each a mesh with its colours, density and
// placement), scattered once per level into cells, and handed to the world it is drawn in;
// cells outside the camera's view are skipped.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/render/RenderQueue.h"

namespace engine {

class World;

enum class CoverPlacement {
    Floor,   // anywhere on the floor, off the keep-out spots
    Edge,    // on the floor within `band` metres of its edge
    Outside, // beyond the floor's edge, `band.x` to `band.y` metres out (backdrop)
};

struct GroundCoverKind {
    std::string mesh;
    Color color = Color::White();  // tints the mesh's own colours; each piece takes a mix of
    Color color2 = Color::White(); // `color` and `color2`
    // Pieces per 100 square metres (Floor, Edge) or per 100 metres of edge (Outside).
    float density = 1;
    Vec2 scale{1, 1};   // uniform scale, from..to
    Vec2 stretch{1, 1}; // height times this on top, from..to
    Vec2 band{0, 4};    // Edge: within band.y of the edge; Outside: band.x to band.y beyond it
    int clump = 1;      // pieces per clump (1: scattered one by one)
    float clumpRadius = 1.5f;
    float tilt = 0;          // lean up to this many degrees
    float sink = 0;          // metres below the floor
    bool faceEdge = false;   // turned to run along the nearest edge (walls, cliffs)
    bool unlit = false;      // glows in its own colour (embers)
    float sway = 0;          // bends in the wind: metres at the tip per metre of height
    float drawDistance = 50; // metres from the camera beyond which it is not drawn (0: always)
    CoverPlacement placement = CoverPlacement::Floor;
    void Describe(FieldVisitor& v);
};

struct GroundCoverSpec {
    std::vector<GroundCoverKind> kinds;
    float clearance = 0.6f; // metres kept clear around each keep-out spot
    float inset = 0;        // metres of the floor's rim left bare (where the floor runs under the walls)
    void Describe(FieldVisitor& v);
};

// Where cover may go: a rectangle of floor at one height, less round spots (x, z, radius)
// where solid things stand.
struct CoverArea {
    Vec2 min{0}, max{0};
    float height = 0;
    std::vector<Vec3> keepOut;
};

struct GroundCoverCell {
    Vec3 centre{0};
    float radius = 0;
    std::vector<InstanceData> instances;
};

struct GroundCoverBatch {
    MeshId mesh = 0;
    bool unlit = false;
    float drawDistance = 0;
    float sway = 0;
    std::vector<GroundCoverCell> cells;
};

struct GroundCoverLayer {
    int owner = 0; // the instance id of the Environment the cover belongs to
    std::vector<GroundCoverBatch> batches;
    size_t Count() const;
};

// Cell size of the scatter, metres.
constexpr float COVER_CELL = 12.f;

// Scatters `spec` over `area` from `seed`. Kinds whose mesh is unknown are left out (reported once).
GroundCoverLayer ScatterGroundCover(const GroundCoverSpec& spec, const CoverArea& area, uint32_t seed);

class GroundCover {
public:
    // The cover drawn in `world` while its Environment `layer.owner` is the one in use.
    static void Set(const World* world, std::shared_ptr<const GroundCoverLayer> layer);
    static void Clear(const World* world);
    static const GroundCoverLayer* Of(const World* world);
    // Off: no cover is drawn anywhere (the game plays the same either way).
    static void SetEnabled(bool on);
    static bool enabled();
    // The share of every batch that is drawn: half where the player may choose the quality
    // and chose the lower one, else all of it.
    static float share();
};

} // namespace engine
