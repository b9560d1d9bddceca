#pragma once
// Navigation meshes: baked with Recast from a level's static colliders, queried with Detour.
//
// A level bakes once per key (its template path): a second instance of the same level reuses
// the cached mesh. A mesh shipped with the game for the key (tools/navbake writes them at
// build time, see NavMeshFile.h) is loaded instead of baked when it was made from the same
// geometry and settings. The mesh of the newest enabled NavMeshSurface in a world is the one the
// static queries below and the world's agents use.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class GameObject;
class Transform;
struct Template;

// Agent size and cell resolution of a bake.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float agentClimb = 0.4f;   // highest step an agent walks up
    float agentSlope = 45.f;   // steepest walkable slope, degrees
    float cellSize = 0.3f;     // horizontal voxel size
    float cellHeight = 0.2f;   // vertical voxel size
    float minRegionArea = 8.f; // islands smaller than this many cells are dropped
};

struct NavMeshHit {
    Vec3 position{0};
    float distance = 0;
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vec3> corners;
    void ClearCorners() { corners.clear(); }
};

// One baked mesh with its query object. Shared by every level instance of the same key.
class NavMeshData {
public:
    NavMeshData(dtNavMesh* mesh, NavMeshBuildSettings settings, std::string key);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    bool SamplePosition(const Vec3& point, NavMeshHit* hit, float maxDistance) const;
    bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath* path) const;

    dtNavMesh* mesh() const { return _mesh; }
    dtNavMeshQuery* query() const { return _query; }
    const dtQueryFilter& filter() const;
    const NavMeshBuildSettings& settings() const { return _settings; }
    const std::string& key() const { return _key; }
    int polygonCount() const;

private:
    dtNavMesh* _mesh;
    dtNavMeshQuery* _query;
    std::unique_ptr<dtQueryFilter> _filter;
    NavMeshBuildSettings _settings;
    std::string _key;
};

class NavMesh {
public:
    // How far from the destination a path end may be searched for (a target inside an
    // obstacle still gets a partial path to the nearest reachable point).
    static constexpr float PATH_END_SEARCH = 5.f;
    // The most voxel columns one bake may use: 1024 x 1024, four times a shipped arena's
    // 255,000, baked in under 80 MB. A level whose ground needs more is refused with a
    // message and gets no mesh.
    static constexpr int MAX_BAKE_CELLS = 1024 * 1024;

    // Bakes the static colliders under root (cached by key; an empty key never caches).
    // Null, with an error naming the key and the root, when nothing is walkable.
    static std::shared_ptr<NavMeshData> Bake(GameObject* root, const std::string& key,
                                             const NavMeshBuildSettings& settings = {});
    // Starts the bake of a key not baked yet on a worker thread, from the static colliders
    // under root as they are now; the Bake of that key later waits for it instead of baking.
    // A level about to be played can be baked while a menu shows.
    static void BakeAhead(GameObject* root, const std::string& key,
                          const NavMeshBuildSettings& settings = {});
    // Instantiates the template, inactive (none of its components wake), under parent, starts
    // BakeAhead for each of its surfaces, and destroys the copy at the end of the frame.
    static void BakeAhead(const Template& level, Transform* parent);
    static int BakeCount();    // bakes actually run (not served from the cache or a shipped file)
    static int ShippedCount(); // meshes loaded from shipped files
    // Bakes the static colliders under root now and writes the mesh, with the hash of what it
    // was baked from, as the key's shipped file under resourceRoot ("NavMeshes/<key>.nav").
    // False, with a message, when the key cannot name a file or nothing is walkable.
    static bool WriteShipped(GameObject* root, const std::string& key, const NavMeshBuildSettings& settings,
                             const std::filesystem::path& resourceRoot, std::string* error);
    // Forgets one key's mesh (the next bake of it runs again), or every mesh when key is empty.
    static void ClearCache(const std::string& key = {});

    // On the current world's mesh. False (and no hit) when there is no mesh.
    static constexpr int AllAreas = -1; // one walkable area: every mask means it
    static bool SamplePosition(const Vec3& point, NavMeshHit* hit, float maxDistance,
                               int areaMask = AllAreas);
    static bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath* path);
    static std::shared_ptr<NavMeshData> Active();

    // Sets the engine's detail focus (engine/core/DetailFocus.h). Agents farther than `radius`
    // from `point` steer cheaply (no avoidance sampling, no path smoothing) and in turns, a
    // sixth of them per frame with six frames of time; of the nearer ones, the 48 nearest
    // use their own settings every frame. A radius <= 0 turns this off.
    static void SetDetailFocus(const Vec3& point, float radius);
};

// Marks the colliders of its object and its children as not walkable in the bake: they
// block agents and their tops never become walkable islands.
class NavMeshObstacle final : public Component {
public:
    DINO_COMPONENT(NavMeshObstacle, Component)
};

// The navigation mesh of a level: bakes the static colliders under its object at creation
// (before the level's first frame; cached by `key`, the level's template path, or the
// object's name when empty) and makes it the world's mesh while enabled.
class NavMeshSurface final : public Component {
public:
    DINO_COMPONENT(NavMeshSurface, Component)
    std::string key;
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float agentClimb = 0.4f;
    float agentSlope = 45.f;
    float cellSize = 0.3f;

    void Describe(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    const std::shared_ptr<NavMeshData>& data() const { return _data; }
    // Bakes again (after the level's geometry changed), replacing the cached mesh.
    void Rebake();
    std::string BakeKey() const; // the cache key: `key`, else the object's name
    NavMeshBuildSettings BuildSettings() const;

private:
    std::shared_ptr<NavMeshData> _data;
    bool _baked = false;
    bool _registered = false;
};

void RegisterNavComponents();

} // namespace engine
