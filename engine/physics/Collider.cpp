/*
 * Turns a collider's local fields and its object's transform into a WorldShape, and that shape
 * into an axis-aligned box. Enabling a collider enters it in its world's PhysicsWorld, and
 * disabling takes it out. No pose is cached: bounds() computes the shape afresh and passes it to
 * ShapeBounds, which goes back to the collider for mesh vertices. MeshCollider builds its
 * triangles on demand from a primitive or takes them from code, and its version number carries the
 * change into LocalParams.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

bool Bounds::Contains(const Vec3& p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Touching counts: spans 0 to 1 and 1 to 2 on an axis overlap.
bool Bounds::Intersects(const Bounds& o) const {
    Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

void Collider::Describe(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger);
    v.Field("center", center);
}

void Collider::OnEnable() {
    if (World* w = gameObject()->world()) WorldLocal<PhysicsWorld>::Acquire(*w).Register(this);
}

void Collider::OnDisable() {
    World* w = gameObject()->world();
    PhysicsWorld* pw = PhysicsWorld::Of(w);
    // A collider that never registered leaves here, so Release below stays paired with the Acquire
    // in OnEnable.
    if (!pw || _slot < 0) return;
    pw->Unregister(this);
    WorldLocal<PhysicsWorld>::Release(*w);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject()->GetComponentInParent<Rigidbody>();
}

namespace {
float MaxAbs(const Vec3& s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

} // namespace

Bounds ShapeBounds(const WorldShape& s, const Collider* c);

Bounds Collider::bounds() const {
    return ShapeBounds(ComputeWorldShape(), this);
}

// Shared by the physics world: the box around a world shape (meshes need their collider).
Bounds ShapeBounds(const WorldShape& s, const Collider* c) {
    switch (s.kind) {
    case WorldShape::Sphere:
        return {s.center, Vec3(2 * s.radius)};
    case WorldShape::Capsule: {
        // The box around the two cap centres, grown by the radius on every side.
        Vec3 lo = glm::min(s.segA, s.segB) - Vec3(s.radius), hi = glm::max(s.segA, s.segB) + Vec3(s.radius);
        return Bounds::FromMinMax(lo, hi);
    }
    case WorldShape::Box: {
        // The columns of r are the box's axes in world space. Adding their absolute values, each
        // times its half extent, gives the half size: half extents (2, 1, 1) turned 45 degrees
        // about Y reach 1.41 + 0.71 = 2.12 along X and Z.
        glm::mat3 r = glm::mat3_cast(s.rotation);
        Vec3 e(0);
        for (int i = 0; i < 3; ++i)
            e += glm::abs(r[i] * s.halfExtents[i]);
        return {s.center, 2.f * e};
    }
    case WorldShape::Mesh: {
        // The kind alone vouches for this cast, so a Mesh shape must come with the MeshCollider
        // that made it.
        auto* mc = static_cast<const MeshCollider*>(c);
        const auto& tris = mc->triangles();
        // Without triangles the loop would leave lo and hi at their inverted start values; an
        // empty mesh is a point at its origin instead.
        if (tris.empty()) return {s.center, Vec3(0)};
        const Mat4& m = mc->transform()->localToWorldMatrix();
        Vec3 lo(1e30f), hi(-1e30f);
        for (const Vec3& p : tris) {
            Vec3 w = Vec3(m * Vec4(p, 1));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        return Bounds::FromMinMax(lo, hi);
    }
    }
    return {};
}

void BoxCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("size", size);
}

WorldShape BoxCollider::ComputeWorldShape() const {
    const Transform* t = transform();
    Vec3 s = t->lossyScale();
    WorldShape w;
    w.kind = WorldShape::Box;
    w.center = t->TransformPoint(center);
    w.rotation = t->rotation();
    // The absolute value keeps a mirrored object's box positive: size 2 at scale -3 gives a half
    // extent of 3.
    w.halfExtents = glm::abs(size * s) * 0.5f;
    return w;
}

std::array<float, 8> BoxCollider::LocalParams() const {
    return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
}

void SphereCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("radius", radius);
}

WorldShape SphereCollider::ComputeWorldShape() const {
    const Transform* t = transform();
    WorldShape w;
    w.kind = WorldShape::Sphere;
    w.center = t->TransformPoint(center);
    w.rotation = t->rotation();
    // One factor for all axes keeps it a sphere: radius 0.5 at scale (1, -3, 2) becomes 1.5.
    w.radius = std::fabs(radius) * MaxAbs(t->lossyScale());
    return w;
}

std::array<float, 8> SphereCollider::LocalParams() const {
    return {center.x, center.y, center.z, radius, 0, 0, 0, 0};
}

void CapsuleCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("direction", direction);
}

WorldShape CapsuleCollider::ComputeWorldShape() const {
    const Transform* t = transform();
    Vec3 s = glm::abs(t->lossyScale());
    // Direction also indexes the vectors below, so values outside 0 to 2 are pulled to the nearest
    // axis.
    int axis = std::clamp(direction, 0, 2);
    float across = 0;
    // The larger of the two scales across the axis sets the radius, which keeps the caps round.
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
    WorldShape w;
    w.kind = WorldShape::Capsule;
    w.radius = std::fabs(radius) * across;
    // Height includes the caps, so the radius comes off each half. Height 2 and radius 0.5 along Y
    // at scale (1, 3, 2) give radius 1 and half 3 - 1 = 2. A capsule shorter than its caps ends at
    // 0, where both end points meet and it is a sphere.
    float half = std::max(0.f, std::fabs(height) * s[axis] * 0.5f - w.radius);
    Vec3 dir(0);
    dir[axis] = 1;
    w.center = t->TransformPoint(center);
    // Rotated but not scaled, because half already holds the scale.
    Vec3 worldDir = t->rotation() * dir;
    w.segA = w.center - worldDir * half;
    w.segB = w.center + worldDir * half;
    w.rotation = t->rotation();
    w.axis = axis;
    return w;
}

std::array<float, 8> CapsuleCollider::LocalParams() const {
    return {center.x, center.y, center.z, radius, height, float(direction), 0, 0};
}

void MeshCollider::Describe(FieldVisitor& v) {
    Collider::Describe(v);
    v.Field("primitive", primitive);
    v.Field("primitiveSize", primitiveSize);
}

WorldShape MeshCollider::ComputeWorldShape() const {
    const Transform* t = transform();
    WorldShape w;
    w.kind = WorldShape::Mesh;
    w.center = t->position();
    w.rotation = t->rotation();
    w.halfExtents = t->lossyScale(); // the scale baked into the physics mesh
    return w;
}

std::array<float, 8> MeshCollider::LocalParams() const {
    // Must run before _meshVersion is read, since this call may raise it.
    triangles(); // rebuilds from the primitive when its description changed
    return {center.x, center.y, center.z, float(_meshVersion), 0, 0, 0, 0};
}

void MeshCollider::SetTriangles(std::vector<Vec3> triangleVertices) {
    if (triangleVertices.size() % 3 != 0) {
        Debug::LogError("MeshCollider on '" + gameObject()->Path() +
                        "': " + std::to_string(triangleVertices.size()) +
                        " vertices is not a whole number of triangles");
        // Drops the incomplete last triangle and keeps the rest: 8 vertices become 6.
        triangleVertices.resize(triangleVertices.size() / 3 * 3);
    }
    _triangles = std::move(triangleVertices);
    // From now on triangles() returns this list and ignores the primitive fields.
    _fromCode = true;
    ++_meshVersion;
}

void MeshCollider::SetBox(const Vec3& size) {
    SetTriangles(BoxTriangles(size));
}
void MeshCollider::SetPlane(float sizeX, float sizeZ) {
    SetTriangles(PlaneTriangles(sizeX, sizeZ));
}

const std::vector<Vec3>& MeshCollider::triangles() const {
    if (_fromCode) return _triangles;
    std::string key = primitive + "|" + std::to_string(primitiveSize.x) + "," +
                      std::to_string(primitiveSize.y) + "," + std::to_string(primitiveSize.z);
    // The key has a "|" even for an empty primitive, so it differs from the initial empty
    // _builtFrom and the first call builds.
    if (key == _builtFrom) return _triangles;
    // Stored before the name is checked, so an unknown primitive is reported once per description,
    // not on every call.
    _builtFrom = key;
    ++_meshVersion;
    if (primitive == "Box")
        _triangles = BoxTriangles(primitiveSize);
    else if (primitive == "Plane")
        _triangles = PlaneTriangles(primitiveSize.x, primitiveSize.z);
    else {
        _triangles.clear();
        if (!primitive.empty() && gameObject())
            Debug::LogError("MeshCollider on '" + gameObject()->Path() + "': unknown primitive '" +
                            primitive + "' (expected \"Box\" or \"Plane\")");
    }
    return _triangles;
}

std::vector<Vec3> BoxTriangles(const Vec3& size) {
    Vec3 h = size * 0.5f;
    Vec3 c[8];
    // Bits 0, 1 and 2 of i pick the positive side on X, Y and Z: corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        c[i] = Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    // Faces wound counter-clockwise seen from outside.
    static const int FACES[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<Vec3> out;
    out.reserve(36);
    // Each face splits along its first diagonal with the winding kept: {4, 5, 7, 6} gives 4, 5, 7
    // and 4, 7, 6.
    for (const auto& f : FACES)
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
            out.push_back(c[k]);
    return out;
}

std::vector<Vec3> PlaneTriangles(float sizeX, float sizeZ) {
    float x = sizeX * 0.5f, z = sizeZ * 0.5f;
    // In this order both triangles face up (+Y) for positive sizes.
    Vec3 a(-x, 0, -z), b(-x, 0, z), c(x, 0, z), d(x, 0, -z);
    return {a, b, c, a, c, d};
}

} // namespace engine
