#include "engine/render/RenderComponents.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/StaticBatch.h"

namespace engine {

namespace {
// CLEAR_NAMES follows the order of CameraClear (Sky, then SolidColor); an enumerator added or
// moved there has to be matched here.
constexpr const char* CLEAR_NAMES[] = {"Sky", "SolidColor"};
constexpr const char* SHAPE_NAMES[] = {"Sphere", "Cone"};
constexpr const char* OUTLINE_NAMES[] = {"Auto", "On", "Off"};
constexpr const char* DECAL_SHAPE_NAMES[] = {"Ring", "Lane"};

// Characters are what animates: the nearest object at or above the renderer's with an Animator.
GameObject* AnimatedRoot(const Transform* t) {
    for (; t; t = t->parent())
        if (t->gameObject()->GetComponentByTypeName("Animator")) return t->gameObject();
    return nullptr;
}
} // namespace

// MeshRenderer passes its own visitor in here, so these keys sit beside mesh, castShadow and
// shadowSize and must not repeat them.
void Material::Describe(FieldVisitor& v) {
    v.Field("color", color);
    v.Field("texture", texture);
    v.Field("unlit", unlit);
    v.Field("uvScale", uvScale);
    v.Field("outline", outline, EnumNames{OUTLINE_NAMES});
}

void MeshRenderer::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("mesh", mesh);
    // The material's fields sit directly on the renderer in data: {"mesh": "Sphere", "color": [...]}.
    material.Describe(v);
    v.Field("castShadow", castShadow);
    v.Field("shadowSize", shadowSize);
}

Tween& MeshRenderer::DOColor(const Color& to, float duration) {
    // Both callbacks hold a Ref, not a bare pointer: if the renderer is gone while the tween still
    // runs, the getter yields a default colour and the setter does nothing.
    Ref<MeshRenderer> self(this);
    return tween::ColorTo(
        this, [self] { return self ? self->color() : Color(); }, to, duration,
        [self](Color c) {
            if (self) self->SetColor(c);
        });
}

void MeshRenderer::OnEnable() {
    // Auto needs a lit, opaque material under an Animator; On skips these tests here, though the
    // collector still outlines only solid meshes. With Auto, alpha 1 below an Animator gives true
    // and alpha 0.5 gives false. The answer and the character are fixed until the next enable, so
    // a later SetColor, a new parent or a new Animator changes neither.
    bool solid = !material.unlit && material.color.a >= 0.999f;
    GameObject* character = AnimatedRoot(transform());
    _outlined =
        material.outline == OutlineMode::On || (material.outline == OutlineMode::Auto && solid && character);
    _character = character;
    RenderRegistry::Enlist(this);
}

MeshId MeshRenderer::meshId() {
    // _resolvedName starts empty, so the default Box is looked up on the first call; after that
    // only a changed name costs a lookup.
    if (_resolvedName != mesh) {
        _resolvedName = mesh;
        _meshId = Meshes::Get(mesh);
    }
    return _meshId;
}

void BlobShadow::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("size", size);
    v.Field("opacity", opacity);
    v.Field("groundHeight", groundHeight);
}

void GroundDecal::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("shape", shape, EnumNames{DECAL_SHAPE_NAMES});
    v.Field("radius", radius);
    v.Field("width", width);
    v.Field("length", length);
    v.Field("fillTime", fillTime);
    v.Field("shade", shade);
    v.Field("color", color);
    v.Field("spin", spin);
    v.Field("pulse", pulse);
    v.Field("fadeIn", fadeIn);
    v.Field("additive", additive);
    v.Field("groundHeight", groundHeight);
}

void GroundDecal::OnEnable() {
    // Enabling again restarts the fade-in and the fill, since both run on Age().
    _enabledAt = Time::time();
    RenderRegistry::Enlist(this);
}

float GroundDecal::Age() const {
    return std::max(0.f, Time::time() - _enabledAt);
}

void Environment::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("skyTopColor", skyTopColor);
    v.Field("skyHorizonColor", skyHorizonColor);
    v.Field("fogColor", fogColor);
    v.Field("fogStart", fogStart);
    v.Field("fogEnd", fogEnd);
    v.Field("groundTexture", groundTexture);
    v.Field("groundColor", groundColor);
    v.Field("groundUvScale", groundUvScale);
    v.Field("groundHeight", groundHeight);
}

void Camera::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
    v.Field("clearFlags", clearFlags, EnumNames{CLEAR_NAMES});
    v.Field("backgroundColor", backgroundColor);
    v.Field("skyTopColor", skyTopColor);
    v.Field("skyHorizonColor", skyHorizonColor);
    v.Field("depth", depth);
}

// Our transforms look along +Z with +X to the right (the editor convention the content is
// made in); GL looks along -Z, so the view flips Z after undoing the camera pose.
Mat4 Camera::ViewMatrix() const {
    Transform* t = transform();
    Mat4 pose =
        glm::translate(Mat4(1), t->position() + t->rotation() * shake) * glm::mat4_cast(t->rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Keeps the planes usable whatever the data says: near stays above 0 and far ahead of near. A
    // near of 0.3 with a far of 0.1 gives 0.3 and 0.301.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    // A perspective angle of 0 or 180 degrees has no usable projection, hence the clamp.
    return glm::perspective(glm::radians(glm::clamp(fieldOfView, 1.f, 179.f)), aspect, n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p, float width, float height) const {
    Vec4 clip = ProjectionMatrix(width / std::max(height, 1.f)) * ViewMatrix() * Vec4(p, 1);
    // Measured along the camera's forward axis in world units, not taken from clip space. For a
    // point behind a perspective camera w is negative and x and y come out mirrored, so callers
    // must check that z is positive.
    float depthAlong = glm::dot(p - transform()->position(), transform()->forward());
    // A point in a perspective camera's own plane has w near 0 and no place on the screen; the
    // division would blow up.
    if (std::abs(clip.w) < 1e-8f) return {0, 0, depthAlong};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x + 1) * 0.5f * width, (1 - ndc.y) * 0.5f * height, depthAlong};
}

void Camera::ScreenPointToRay(Vec2 pixel, float width, float height, Vec3& origin, Vec3& direction) const {
    Mat4 inv = glm::inverse(ProjectionMatrix(width / std::max(height, 1.f)) * ViewMatrix());
    // Pixels to NDC with y flipped: in an 800 x 600 window pixel (0, 0) becomes (-1, 1) and (400,
    // 300) becomes (0, 0). width and height must not be 0.
    float x = pixel.x / width * 2 - 1, y = 1 - pixel.y / height * 2;
    // The pixel is unprojected at GL's near depth -1 and far depth 1. The ray therefore starts on
    // the near plane, not at the camera's position, which also makes it right for orthographic
    // cameras.
    Vec4 a = inv * Vec4(x, y, -1, 1), b = inv * Vec4(x, y, 1, 1);
    origin = Vec3(a) / a.w;
    direction = glm::normalize(Vec3(b) / b.w - origin);
}

Camera* Camera::main() {
    const RenderRegistry* reg = RenderRegistry::Of(World::Current());
    if (!reg) return nullptr;
    Camera *first = nullptr, *tagged = nullptr;
    reg->cameras.ForEach([&](Camera* c) {
        // The first tagged camera in list order wins; with no tag the first camera serves, and an
        // empty list gives null.
        if (!tagged && c->gameObject()->CompareTag("MainCamera")) tagged = c;
        if (!first) first = c;
    });
    return tagged ? tagged : first;
}

void Light::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("color", color);
    v.Field("intensity", intensity);
    v.Field("ambientColor", ambientColor);
    v.Field("shadows", shadows);
    v.Field("shadowDistance", shadowDistance);
}

void RenderTexture::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("width", width);
    v.Field("height", height);
    v.Field("subject", subject);
    v.Field("everyFrame", everyFrame);
    v.Field("transparentBackground", transparentBackground);
}

void ParticleBurst::Describe(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("count", count);
    v.Bound("count", count, 0, ParticleSystem::MAX_PARTICLES);
}

void ParticleSystem::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("endSizeMultiplier", endSizeMultiplier);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("gravityModifier", gravityModifier);
    v.Field("rateOverTime", rateOverTime);
    v.Field("bursts", bursts);
    v.Field("shape", shape, EnumNames{SHAPE_NAMES});
    v.Field("shapeRadius", shapeRadius);
    v.Field("coneAngle", coneAngle);
    v.Field("maxParticles", maxParticles);
    v.Bound("maxParticles", maxParticles, 0, MAX_PARTICLES);
    v.Field("glow", glow);
    v.Field("onTop", onTop);
}

void TrailRenderer::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("time", time);
    v.Bound("time", time, 0.f, MAX_TIME);
    v.Field("startWidth", startWidth);
    v.Field("endWidth", endWidth);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
    v.Field("minVertexDistance", minVertexDistance);
    v.Field("emitting", emitting);
    v.Field("glow", glow);
}

void GroupTarget::Describe(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("weight", weight);
    v.Field("radius", radius);
}

void TargetGroup::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("targets", targets);
}

void VirtualCamera::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("follow", follow);
    v.Field("lookAt", lookAt);
    v.Field("followOffset", followOffset);
    v.Field("framePadding", framePadding);
    v.Field("alignWithGroup", alignWithGroup);
    v.Field("aimTowardGroup", aimTowardGroup);
    v.Field("keepBottom", keepBottom);
    v.Field("fieldOfView", fieldOfView);
    v.Field("priority", priority);
    v.Field("positionDamping", positionDamping);
    v.Field("rotationDamping", rotationDamping);
}

void CameraBrain::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("blendTime", blendTime);
}

void RegisterRenderComponents() {
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<BlobShadow>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Light>();
    ComponentRegistry::Register<GroundDecal>();
    ComponentRegistry::Register<StaticBatch>();
    ComponentRegistry::Register<Environment>();
    ComponentRegistry::Register<RenderTexture>();
    ComponentRegistry::Register<ParticleSystem>();
    // Trails record after everything moved; the rig runs after gameplay placed its targets.
    ComponentRegistry::Register<TrailRenderer>(1100);
    // In rising order: the group, then the virtual cameras that may follow it, then the brain, and
    // trails last at 1100.
    ComponentRegistry::Register<TargetGroup>(900);
    ComponentRegistry::Register<VirtualCamera>(950);
    ComponentRegistry::Register<CameraBrain>(1000);
    // Play and Stop have no result, so they return an empty Json; none of these four methods reads
    // its arguments.
    ComponentRegistry::AddMethod<ParticleSystem>("Play", [](ParticleSystem& p, const Json&) {
        p.Play();
        return Json();
    });
    ComponentRegistry::AddMethod<ParticleSystem>("Stop", [](ParticleSystem& p, const Json&) {
        p.Stop();
        return Json();
    });
    ComponentRegistry::AddMethod<ParticleSystem>(
        "isPlaying", [](ParticleSystem& p, const Json&) { return Json(p.isPlaying()); });
    ComponentRegistry::AddMethod<ParticleSystem>(
        "particleCount", [](ParticleSystem& p, const Json&) { return Json(p.particleCount()); });
}

} // namespace engine
