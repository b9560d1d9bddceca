#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Time.h"
#include "engine/render/Effects.h"
#include "engine/render/GroundCover.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShadowFit.h"

namespace engine {

namespace {

// The six clip planes as (normal, distance), normals pointing inwards, from a world-to-clip
// matrix. glm stores columns, so the transpose lets t[i] read as row i: a point passes the left
// plane when x >= -w, which is t[3] + t[0]. Dividing by the normal's length makes a plane test a
// real distance that can be compared with a radius.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (Vec4& p : planes)
            p /= glm::length(Vec3(p));
    }
    // Rejects a sphere only when it lies wholly behind one plane: at distance -1.5 a radius of 2
    // is kept, a radius of 1 is not. A sphere near a corner may pass while outside, which costs a
    // draw but loses nothing.
    bool Sees(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

Mat4 FlatOnGround(const Vec3& at, float size, float turnDegrees) {
    return glm::translate(Mat4(1), at) * glm::rotate(Mat4(1), glm::radians(turnDegrees), Vec3(0, 1, 0)) *
           glm::rotate(Mat4(1), glm::radians(-90.f), Vec3(1, 0, 0)) * glm::scale(Mat4(1), Vec3(size));
}

class Collector {
public:
    Collector(SceneView& out, const TextureSource& tex, const Frustum& f) : _out(out), _tex(tex), _f(f) {}

    // Joins the instance to the batch with the same key, or opens a new batch at the end. Keys A,
    // B, A give two batches, A with two instances and then B, so batches stand in order of first
    // use.
    void Add(std::vector<Batch>& list, const BatchKey& key, const InstanceData& inst) {
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].key == key) {
                list[i].instances.push_back(inst);
                return;
            }
        list.push_back({key, {inst}});
    }

    // The batch of `key` in `list`, added when there is none: kinds of cover that share a mesh share a draw.
    Batch& BatchFor(std::vector<Batch>& list, const BatchKey& key) {
        for (Batch& b : list)
            if (b.key == key) return b;
        list.push_back({key, {}});
        return list.back();
    }

    void Mesh(MeshRenderer* r) {
        MeshId id = r->meshId();
        const MeshData* data = Meshes::Data(id);
        if (!data) return;
        Transform* t = r->transform();
        const Mat4& m = t->localToWorldMatrix();
        // A bounding sphere around the mesh's box, using the largest axis scale so that uneven
        // scaling is covered. A unit box scaled (1, 3, 1) gets half its diagonal, 0.866, times 3:
        // about 2.6. abs handles mirrored objects.
        Vec3 centre = Vec3(m * Vec4((data->boundsMin + data->boundsMax) * 0.5f, 1));
        Vec3 s = t->lossyScale();
        float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        float radius = glm::length(data->boundsMax - data->boundsMin) * 0.5f * scale;
        bool seen = _f.Sees(centre, radius);
        const Material& mat = r->material;
        BatchKey key{id, mat.texture.empty() ? 0 : _tex.byPath(mat.texture.path), mat.color.a < 0.999f,
                     mat.unlit};
        key.uvScale = key.texture ? std::max(0.f, mat.uvScale) : 0;
        bool solid = !key.blended && !key.unlit;
        key.castShadow = solid && r->castShadow && _out.shadow.enabled;
        key.outline = solid && r->outlined();
        // A character is drawn whole as soon as any part of it shows.
        if (GameObject* who = r->character(); who && solid && !key.texture) {
            // Parts with different shadow or outline flags form separate rigs, each shown or
            // culled on its own. Textured parts do not come here, because RigMesh overwrites the
            // uvs; blended and unlit ones take the plain path too.
            Rig& rig = _rigs[{who->GetInstanceID(), key.castShadow, key.outline}];
            rig.parts.push_back({id, m, mat.color});
            rig.seen = rig.seen || seen;
            return;
        }
        if (!seen) {
            ++_out.culled;
            return;
        }
        Add(key.blended ? _seeThrough : _out.opaque, key, {m, mat.color});
    }

    void Shadow(const Vec3& pos, float ground, float size, float opacity) {
        if (size <= 0 || opacity <= 0) return;
        Vec3 at(pos.x, ground + 0.02f, pos.z);
        if (!_f.Sees(at, size)) return;
        // Fainter and wider as the object rises above the ground.
        float h = std::max(0.f, pos.y - ground);
        // 4 m up gives opacity times 1 / 1.6 = 0.625 and size times 1.2.
        float fade = 1.f / (1.f + h * 0.15f);
        Add(_shadows, {QuadMesh(), _tex.blob, true, true},
            {FlatOnGround(at, size * (1 + h * 0.05f), 0), Color(0, 0, 0, opacity * fade)});
    }

    // A mark lies a little over the ground (and over the blob shadows) so the floor never
    // shows through it.
    void Mark(const GroundMark& m) {
        if (m.radius <= 0 || m.color.a <= 0) return;
        Vec3 at = m.at + Vec3(0, 0.04f, 0);
        if (!_f.Sees(at, m.radius)) return;
        Add(_marks, {QuadMesh(), m.pointer ? _tex.pointer : _tex.ring, true, true},
            {FlatOnGround(at, 2 * m.radius, m.turn), m.color});
    }

    // A ring breathes and turns while its inner pattern turns the other way; a lane's
    // chevrons pulse. A warning fills up until its blow lands; a shade darkens the ground first.
    void Decal(GroundDecal* d) {
        Vec3 p = d->transform()->position();
        Vec3 at(p.x, p.y + d->groundHeight, p.z);
        bool lane = d->shape == GroundDecal::Shape::Lane;
        // A lane's reach is half its diagonal: 4 x 10 gives about 5.4. The factor 1.2 in the test
        // leaves room for the shade's 1.08 and the default pulse.
        float reach = lane ? 0.5f * std::hypot(d->width, d->length) : d->radius;
        if (reach <= 0 || (lane && (d->width <= 0 || d->length <= 0)) || !_f.Sees(at, reach * 1.2f)) return;
        float age = d->Age();
        float in = d->fadeIn > 0 ? std::min(1.f, age / d->fadeIn) : 1.f;
        // -1 means no warning at all, which is different from 0, a warning that has just begun.
        // fillTime 2 at age 0.5 gives 0.25.
        float fill = d->fillTime > 0 ? std::min(1.f, age / d->fillTime) : -1.f;
        BatchKey key{QuadMesh(), lane ? _tex.lane : _tex.decal, true, true};
        if (d->shade > 0) Add(_decals, key, {DecalLayer(*d, at, 1.08f, 1, 0), Color(0, 0, 0, d->shade * in)});
        // Set only after the shade is added: the shade must darken, and black drawn additively
        // would change nothing.
        key.additive = d->additive;
        Color outer = d->color, inner = d->color;
        float grow = 0.6f + 0.4f * in;
        if (lane) {
            outer.a *= in * (0.8f + 0.2f * std::sin(age * 8.f));
            inner.a *= in * (fill >= 0 ? 0.7f : 0.35f + 0.2f * std::sin(age * 8.f + 3.f));
            Add(_decals, key, {DecalLayer(*d, at, 1, 1, 0), outer});
            float reached = fill >= 0 ? fill : 1.f;
            Add(_decals, key, {DecalLayer(*d, at + Vec3(0, 0.01f, 0), 0.86f, reached, 0), inner});
            return;
        }
        float breathe = 1 + d->pulse * std::sin(age * 5.f);
        outer.a *= in;
        inner.a *= in * (fill >= 0 ? 0.8f : 0.55f);
        // The inner pattern grows with the warning, or rests at 0.65 of the zone. With spin 40 the
        // outer ring turns 40 degrees a second and the inner one 60 the other way.
        float innerSize = fill >= 0 ? fill : 0.65f;
        Add(_decals, key, {DecalLayer(*d, at, breathe * grow, 1, age * d->spin), outer});
        Add(_decals, key,
            {DecalLayer(*d, at + Vec3(0, 0.01f, 0), innerSize * grow, 1, -age * d->spin * 1.5f), inner});
    }

    // One layer of a decal, `size` times its full size (across), a lane `reached` of the way
    // along from its near end; `turn` degrees about the ground's normal (rings).
    static Mat4 DecalLayer(const GroundDecal& d, Vec3 at, float size, float reached, float turn) {
        if (d.shape == GroundDecal::Shape::Ring) return FlatOnGround(at, 2 * d.radius * size, turn);
        Vec3 f = d.transform()->forward();
        // Only the heading counts on the ground; an object pointing straight up or down falls back
        // to +Z, as normalising a zero vector would give NaN.
        f.y = 0;
        f = glm::length(f) > 1e-5f ? glm::normalize(f) : Vec3(0, 0, 1);
        float yaw = std::atan2(f.x, f.z);
        // Pulls the shortened strip back so its near end stays put. Length 10 at reached 0.4 is 4
        // long and centred 3 behind the middle: it spans -5 to -1.
        Vec3 centre = at - f * (d.length * 0.5f * (1 - reached));
        // The quad's top edge (the sprite's far end) turned to point forward along the ground.
        return glm::translate(Mat4(1), centre) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) *
               glm::rotate(Mat4(1), glm::radians(-90.f), Vec3(1, 0, 0)) *
               glm::scale(Mat4(1), Vec3(d.width * size, -d.length * reached, 1));
    }

    void Particles(ParticleSystem* ps) {
        Mat4 facing = glm::mat4_cast(_out.cameraRotation);
        BatchKey key{QuadMesh(), ps->glow ? _tex.glow : _tex.circle, true, true};
        key.additive = ps->glow;
        key.onTop = ps->onTop;
        // The halo sprite's core is a third of the quad: glowing particles draw larger.
        float grow = ps->glow ? 1.8f : 1.f;
        for (const Particle& p : ps->particles()) {
            float size = ps->SizeAt(p) * grow;
            Mat4 m = glm::translate(Mat4(1), p.position) * facing * glm::scale(Mat4(1), Vec3(size));
            Add(ps->onTop ? _onTop : _effects, key, {m, ps->ColorAt(p)});
        }
    }

    void Trail(TrailRenderer* tr) {
        const auto& pts = tr->points();
        BatchKey key{QuadMesh(), 0, true, true};
        key.additive = tr->glow;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = pts[i].position, b = pts[i + 1].position;
            Vec3 along = b - a;
            if (glm::length(along) < 1e-5f) continue;
            Vec3 mid = (a + b) * 0.5f;
            // The strip is widened across both its direction and the line to the camera, so its
            // flat side faces the viewer. Seen end on, the cross product vanishes and the piece is
            // skipped.
            Vec3 toCam = _out.cameraPosition - mid;
            Vec3 side = glm::cross(along, toCam);
            if (glm::length(side) < 1e-6f) continue;
            float k = (tr->AgeFraction(pts[i]) + tr->AgeFraction(pts[i + 1])) * 0.5f;
            float width = tr->startWidth + (tr->endWidth - tr->startWidth) * k;
            side = glm::normalize(side) * width;
            Mat4 m(1);
            m[0] = Vec4(side, 0);
            m[1] = Vec4(along, 0);
            m[2] = Vec4(glm::normalize(glm::cross(side, along)), 0);
            m[3] = Vec4(mid, 1);
            Add(_effects, key, {m, Color::Lerp(tr->endColor, tr->startColor, 1 - k)});
        }
    }

    // The far ground: one wide plane under the arena, out to the horizon.
    void FarGround(const Environment& env) {
        if (env.groundTexture.empty() && env.groundColor.a <= 0) return;
        BatchKey key{Meshes::Get("Plane"),
                     env.groundTexture.empty() ? 0 : _tex.byPath(env.groundTexture.path)};
        key.uvScale = key.texture ? env.groundUvScale : 0;
        // Centred on the camera in x and z, so its edge stays equally far off however the camera
        // moves. fogEnd 260 makes a plane 780 m wide; below 200 the minimum of 600 applies.
        Vec3 eye = _out.cameraPosition;
        float span = std::max(env.fogEnd * 3, 600.f) / 10.f; // the plane is 10 m wide
        Mat4 m = glm::translate(Mat4(1), Vec3(eye.x, env.groundHeight, eye.z)) *
                 glm::scale(Mat4(1), Vec3(span, 1, span));
        Add(_out.opaque, key, {m, env.groundColor});
    }

    // The ground cover's cells in view; `share` below 1 draws that part of each (every n-th piece).
    void Cover(const GroundCoverLayer& layer, float share) {
        size_t step = share < 1 ? size_t(std::lround(1 / std::max(share, 0.05f))) : 1;
        for (const GroundCoverBatch& b : layer.batches) {
            BatchKey key{b.mesh, 0, false, b.unlit};
            key.sway = b.sway;
            std::vector<InstanceData>* into = nullptr;
            float far = b.drawDistance > 0 ? b.drawDistance : 1e9f;
            for (const GroundCoverCell& cell : b.cells) {
                float away = glm::length(cell.centre - _out.cameraPosition) - cell.radius;
                if (away > far || !_f.Sees(cell.centre, cell.radius)) {
                    _out.culled += cell.instances.size();
                    continue;
                }
                if (!into) into = &BatchFor(_out.opaque, key).instances;
                for (size_t i = 0; i < cell.instances.size(); i += step)
                    into->push_back(cell.instances[i]);
            }
        }
    }

    // Each character's solid parts: alone as a plain instance, together as one rigged instance.
    void Rigs() {
        std::vector<MeshId> meshes;
        for (auto& [who, rig] : _rigs) {
            auto [id, castShadow, outline] = who;
            if (!rig.seen) {
                _out.culled += rig.parts.size();
                continue;
            }
            BatchKey key;
            key.castShadow = castShadow;
            key.outline = outline;
            if (rig.parts.size() == 1) {
                key.mesh = rig.parts[0].mesh;
                Add(_out.opaque, key, {rig.parts[0].model, rig.parts[0].color});
                continue;
            }
            meshes.clear();
            // A rigged instance has no model matrix of its own, so the first cell carries the
            // index of its first part in rigParts. It is taken before the pushes; each part adds
            // four matrix columns and a colour, which RIG_TEXELS_PER_PART has to match. After one
            // rig of three parts the next starts at 3.
            Mat4 first(0);
            first[0][0] = float(_out.rigParts.size() / RIG_TEXELS_PER_PART);
            for (const RigPart& p : rig.parts) {
                meshes.push_back(p.mesh);
                for (int c = 0; c < 4; ++c)
                    _out.rigParts.push_back(p.model[c]);
                _out.rigParts.push_back(Vec4(p.color.r, p.color.g, p.color.b, p.color.a));
            }
            key.mesh = RigMesh(meshes);
            key.rigged = true;
            Add(_out.opaque, key, {first, Color::White()});
        }
    }

    void Finish() {
        Rigs();
        Vec3 eye = _out.cameraPosition;
        for (Batch& b : _seeThrough)
            std::sort(b.instances.begin(), b.instances.end(),
                      [&](const InstanceData& x, const InstanceData& y) {
                          return glm::length(Vec3(x.model[3]) - eye) > glm::length(Vec3(y.model[3]) - eye);
                      });
        for (auto* list : {&_shadows, &_marks, &_decals, &_seeThrough, &_effects, &_onTop})
            for (Batch& b : *list)
                _out.blended.push_back(std::move(b));
    }

private:
    struct RigPart {
        MeshId mesh;
        Mat4 model;
        Color color;
    };
    struct Rig {
        std::vector<RigPart> parts;
        bool seen = false;
    };

    SceneView& _out;
    const TextureSource& _tex;
    const Frustum& _f;
    std::vector<Batch> _shadows, _marks, _decals, _seeThrough, _effects, _onTop;
    // By character (instance id) and the passes its parts take part in.
    std::map<std::tuple<int, bool, bool>, Rig> _rigs;
};

void SetLight(const Light* l, LightParams& light) {
    if (!l) return;
    Vec3 d = l->transform()->forward();
    light.direction = glm::length(d) > 0 ? glm::normalize(d) : Vec3(0, -1, 0);
    light.color = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    light.ambient = Vec3(l->ambientColor.r, l->ambientColor.g, l->ambientColor.b);
}

void SetEnvironment(const Environment& env, SceneView& out) {
    out.skyTop = env.skyTopColor;
    out.skyHorizon = env.skyHorizonColor;
    out.clearColor = env.skyHorizonColor;
    out.fog.color = env.fogColor;
    out.fog.start = env.fogStart;
    // Keeps the fog range at least 1 m deep: start 60 with end 50 gives 61.
    out.fog.end = std::max(env.fogEnd, env.fogStart + 1);
}

// Everything of one kind that is drawn: the whole world's enlisted components, or the
// subject's tree alone.
template <class T, class F> void Each(const RenderList<T>* all, GameObject* subject, F&& f) {
    if (subject) {
        // The registry's lists hold components only while they are enabled; the tree walk is
        // checked one by one to match.
        for (T* c : subject->GetComponentsInChildren<T>())
            if (c->isActiveAndEnabled()) f(c);
    } else if (all) {
        all->ForEach(f);
    }
}

template <class T>
const RenderList<T>* ListIn(const RenderRegistry* reg, RenderList<T> RenderRegistry::*list) {
    return reg ? &(reg->*list) : nullptr;
}

} // namespace

MeshId QuadMesh() {
    static MeshId id = Meshes::Get("Quad");
    return id;
}

MeshId RigMesh(const std::vector<MeshId>& parts) {
    // Keyed by the ordered mesh list, so characters built alike share one mesh and can share a
    // batch. The map only grows, which keeps the names made from its size distinct.
    static std::map<std::vector<MeshId>, MeshId> made;
    if (auto it = made.find(parts); it != made.end()) return it->second;
    MeshData rig;
    for (size_t slot = 0; slot < parts.size(); ++slot) {
        const MeshData* d = Meshes::Data(parts[slot]);
        // A part without data still uses up its slot, so the others keep matching their entries in
        // rigParts.
        if (!d) continue;
        size_t first = rig.positions.size();
        rig.Append(*d, Mat4(1));
        // uv.y: outlines push out from the part's centre (closed primitives) rather than along normals.
        bool closed = Meshes::IsClosedPrimitive(Meshes::Name(parts[slot]));
        for (size_t i = first; i < rig.uvs.size(); ++i)
            rig.uvs[i] = Vec2(float(slot), closed ? 1.f : 0.f);
    }
    MeshId id = Meshes::Add("Rig/" + std::to_string(made.size()), std::move(rig));
    made.emplace(parts, id);
    return id;
}

void BuildSceneView(World& world, const Camera& camera, float aspect, GameObject* subject,
                    const TextureSource& textures, SceneView& out, bool backdrop) {
    const RenderRegistry* reg = RenderRegistry::Of(&world);
    out = SceneView();
    out.view = camera.ViewMatrix();
    out.projection = camera.ProjectionMatrix(aspect);
    out.cameraPosition = camera.transform()->position();
    out.cameraRotation = camera.transform()->rotation();
    // Game time, so the wind holds still with the game; wrapped each hour so the float keeps
    // its fine steps (the wind skips once an hour).
    out.time = float(std::fmod(Time::timeAsDouble(), 3600.0));
    out.sky = camera.clearFlags == CameraClear::Sky;
    out.clearColor = camera.backgroundColor;
    out.skyTop = camera.skyTopColor;
    out.skyHorizon = camera.skyHorizonColor;
    const Light* light = reg ? reg->lights.First() : nullptr;
    SetLight(light, out.light);
    const Environment* env = nullptr;
    if (reg && backdrop) reg->environments.ForEach([&](const Environment* e) { env = e; }); // newest wins
    if (env && out.sky) SetEnvironment(*env, out);
    if (backdrop && light && light->shadows)
        out.shadow = FitShadow(out.view, out.projection, out.light.direction, camera.nearClipPlane,
                               camera.farClipPlane, light->shadowDistance);

    Frustum frustum(out.projection * out.view);
    Collector c(out, textures, frustum);
    Each(ListIn(reg, &RenderRegistry::meshRenderers), subject, [&](MeshRenderer* r) { c.Mesh(r); });
    if (env && out.sky && !subject) {
        c.FarGround(*env);
        const GroundCoverLayer* cover = GroundCover::enabled() ? GroundCover::Of(&world) : nullptr;
        if (cover && cover->owner == env->GetInstanceID()) c.Cover(*cover, GroundCover::share());
    }
    Each(ListIn(reg, &RenderRegistry::blobShadows), subject,
         [&](BlobShadow* b) { c.Shadow(b->transform()->position(), b->groundHeight, b->size, b->opacity); });
    if (const std::vector<GroundMark>* marks = subject ? nullptr : GroundMarks::Of(world))
        for (const GroundMark& m : *marks)
            c.Mark(m);
    Each(ListIn(reg, &RenderRegistry::decals), subject, [&](GroundDecal* d) { c.Decal(d); });
    Each(ListIn(reg, &RenderRegistry::particleSystems), subject, [&](ParticleSystem* p) { c.Particles(p); });
    Each(ListIn(reg, &RenderRegistry::trails), subject, [&](TrailRenderer* t) { c.Trail(t); });
    c.Finish();
}

} // namespace engine
