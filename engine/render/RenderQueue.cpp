#include "engine/render/RenderQueue.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Effects.h"
#include "engine/render/RenderComponents.h"

namespace engine {

namespace {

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
    bool Sees(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

class Collector {
public:
    Collector(SceneView& out, const TextureSource& tex) : _out(out), _tex(tex) {}

    void Add(std::vector<Batch>& list, const BatchKey& key, const InstanceData& inst) {
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].key == key) {
                list[i].instances.push_back(inst);
                return;
            }
        list.push_back({key, {inst}});
    }

    template <class T> std::vector<T*> Gather(World& world, GameObject* subject) {
        return subject ? subject->GetComponentsInChildren<T>() : world.FindObjectsOfType<T>();
    }

    void Mesh(MeshRenderer* r, const Frustum& f) {
        MeshId id = r->meshId();
        const MeshData* data = Meshes::Data(id);
        if (!data) return;
        Transform* t = r->transform();
        const Mat4& m = t->localToWorldMatrix();
        Vec3 centre = Vec3(m * Vec4((data->boundsMin + data->boundsMax) * 0.5f, 1));
        Vec3 s = t->lossyScale();
        float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        float radius = glm::length(data->boundsMax - data->boundsMin) * 0.5f * scale;
        if (r->castShadow) {
            Vec3 ext = (data->boundsMax - data->boundsMin) * glm::abs(s);
            float size = r->shadowSize > 0 ? r->shadowSize : std::max(ext.x, ext.z) * 1.3f;
            Shadow(t->position(), 0, size, 0.45f, f);
        }
        if (!f.Sees(centre, radius)) {
            ++_out.culled;
            return;
        }
        const Material& mat = r->material;
        BatchKey key{id, mat.texture.empty() ? 0 : _tex.byPath(mat.texture.path), mat.color.a < 0.999f,
                     mat.unlit};
        Add(key.blended ? _seeThrough : _out.opaque, key, {m, mat.color});
    }

    void Shadow(const Vec3& pos, float ground, float size, float opacity, const Frustum& f) {
        if (size <= 0 || opacity <= 0) return;
        Vec3 at(pos.x, ground + 0.02f, pos.z);
        if (!f.Sees(at, size)) return;
        // Fainter and wider as the object rises above the ground.
        float h = std::max(0.f, pos.y - ground);
        float fade = 1.f / (1.f + h * 0.15f);
        Mat4 m = glm::translate(Mat4(1), at) * glm::rotate(Mat4(1), glm::radians(-90.f), Vec3(1, 0, 0)) *
                 glm::scale(Mat4(1), Vec3(size * (1 + h * 0.05f)));
        Add(_shadows, {QuadMesh(), _tex.blob, true, true}, {m, Color(0, 0, 0, opacity * fade)});
    }

    void Particles(ParticleSystem* ps) {
        Mat4 facing = glm::mat4_cast(_out.cameraRotation);
        for (const Particle& p : ps->particles()) {
            float size = ps->SizeAt(p);
            Mat4 m = glm::translate(Mat4(1), p.position) * facing * glm::scale(Mat4(1), Vec3(size));
            Add(_effects, {QuadMesh(), _tex.circle, true, true}, {m, ps->ColorAt(p)});
        }
    }

    void Trail(TrailRenderer* tr) {
        const auto& pts = tr->points();
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = pts[i].position, b = pts[i + 1].position;
            Vec3 along = b - a;
            if (glm::length(along) < 1e-5f) continue;
            Vec3 mid = (a + b) * 0.5f;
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
            Add(_effects, {QuadMesh(), 0, true, true}, {m, Color::Lerp(tr->endColor, tr->startColor, 1 - k)});
        }
    }

    void Finish() {
        Vec3 eye = _out.cameraPosition;
        for (Batch& b : _seeThrough)
            std::sort(b.instances.begin(), b.instances.end(),
                      [&](const InstanceData& x, const InstanceData& y) {
                          return glm::length(Vec3(x.model[3]) - eye) > glm::length(Vec3(y.model[3]) - eye);
                      });
        for (auto* list : {&_shadows, &_seeThrough, &_effects})
            for (Batch& b : *list)
                _out.blended.push_back(std::move(b));
    }

private:
    SceneView& _out;
    const TextureSource& _tex;
    std::vector<Batch> _shadows, _seeThrough, _effects;
};

void SetLight(World& world, GameObject* subject, LightParams& light) {
    Light* l = world.FindObjectOfType<Light>();
    if (!l) return;
    Vec3 d = l->transform()->forward();
    light.direction = glm::length(d) > 0 ? glm::normalize(d) : Vec3(0, -1, 0);
    light.color = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    light.ambient = Vec3(l->ambientColor.r, l->ambientColor.g, l->ambientColor.b);
}

} // namespace

MeshId QuadMesh() {
    static MeshId id = Meshes::Get("Quad");
    return id;
}

void BuildSceneView(World& world, const Camera& camera, float aspect, GameObject* subject,
                    const TextureSource& textures, SceneView& out) {
    out = SceneView();
    out.view = camera.ViewMatrix();
    out.projection = camera.ProjectionMatrix(aspect);
    out.cameraPosition = camera.transform()->position();
    out.cameraRotation = camera.transform()->rotation();
    out.sky = camera.clearFlags == CameraClear::Sky;
    out.clearColor = camera.backgroundColor;
    out.skyTop = camera.skyTopColor;
    out.skyHorizon = camera.skyHorizonColor;
    SetLight(world, subject, out.light);

    Frustum frustum(out.projection * out.view);
    Collector c(out, textures);
    for (MeshRenderer* r : c.Gather<MeshRenderer>(world, subject))
        if (r->isActiveAndEnabled()) c.Mesh(r, frustum);
    for (BlobShadow* b : c.Gather<BlobShadow>(world, subject))
        if (b->isActiveAndEnabled())
            c.Shadow(b->transform()->position(), b->groundHeight, b->size, b->opacity, frustum);
    for (ParticleSystem* p : c.Gather<ParticleSystem>(world, subject))
        if (p->isActiveAndEnabled()) c.Particles(p);
    for (TrailRenderer* t : c.Gather<TrailRenderer>(world, subject))
        if (t->isActiveAndEnabled()) c.Trail(t);
    c.Finish();
}

} // namespace engine
