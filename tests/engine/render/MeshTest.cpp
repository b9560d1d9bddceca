#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Effects.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class MeshTest : public ::testing::Test {
protected:
    // The capture is cleared before a test looks anything up, because a line left by an earlier
    // test would upset the report counts.
    void SetUp() override {
        RegisterRenderComponents();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        // Seed plus test name gives each test its own folder, so a file written by one is not
        // found by another.
        dir = fs::temp_directory_path() /
              ("dino_mesh_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "Models");
        Resources::SetRoots({dir});
    }
    void TearDown() override {
        Debug::SetPrinting(true);
        fs::remove_all(dir);
    }
    // The unnamed stream closes at the end of the statement, so the text is written out before a
    // lookup reads it. It creates no folders: rel must lie in dir itself or in Models.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
};

// One triangle (0,0,0) (1,0,0) (0,1,0), indices as unsigned shorts, a red base colour.
const char* TRIANGLE_GLTF = R"({
  "asset": {"version": "2.0"},
  "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
  "buffers": [{"byteLength": 44,
    "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]
})";
} // namespace

TEST_F(MeshTest, PrimitivesAreFlatShadedAndSizedLikeTheEditors) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    for (Case c : {Case{"Box", {1, 1, 1}}, Case{"Sphere", {1, 1, 1}}, Case{"Capsule", {1, 2, 1}},
                   Case{"Cylinder", {1, 1, 1}}, Case{"Cone", {1, 1, 1}}, Case{"Plane", {10, 0, 10}},
                   Case{"Quad", {1, 1, 0}}}) {
        MeshId id = Meshes::Get(c.name);
        ASSERT_NE(id, 0u) << c.name;
        EXPECT_EQ(Meshes::Get(c.name), id) << "cached";
        const MeshData* m = Meshes::Data(id);
        Vec3 size = m->boundsMax - m->boundsMin;
        // The tolerance leaves room for round shapes, whose flat facets can stop slightly short of
        // the full extent.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(size[k], c.size[k], 0.02f) << c.name << " axis " << k;
        EXPECT_EQ(m->indices.size() % 3, 0u);
        // Flat: the three vertices of a triangle share the face normal, which points outward.
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]],
                 cc = m->positions[m->indices[i + 2]];
            Vec3 n = m->normals[m->indices[i]];
            EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
            // Offset of the triangle's centroid from the middle of the bounds. On a convex shape
            // an outward normal never points against it: on the box's +x face the offset is 0.5
            // along x, so its dot product with (1, 0, 0) is 0.5, while a flipped normal would give
            // -0.5.
            Vec3 centre = (a + b + cc) / 3.f - (m->boundsMin + m->boundsMax) * 0.5f;
            // Plane and Quad have no inside: their offsets lie within the surface, so the dot
            // product cannot tell front from back. The length check skips centroids too close to
            // the middle to give a direction.
            if (glm::length(centre) > 1e-3f && std::string(c.name) != "Plane" &&
                std::string(c.name) != "Quad") {
                EXPECT_GT(glm::dot(n, centre), -1e-4f) << c.name << " triangle " << i / 3;
            }
        }
    }
}

TEST_F(MeshTest, GltfFileLoadsWithNodeTransformAndBaseColour) {
    Write("Models/Tri.gltf", TRIANGLE_GLTF);
    MeshId id = Meshes::Get("Models/Tri");
    ASSERT_NE(id, 0u) << (Debug::Lines().empty() ? "" : Debug::Lines().back().text);
    const MeshData* m = Meshes::Data(id);
    EXPECT_EQ(m->indices.size(), 3u);
    // The node's translation is baked into the vertices: the triangle spans y 0 to 1 in its buffer
    // and 2 to 3 after the lift by 2.
    EXPECT_NEAR(m->boundsMin.y, 2.f, 1e-5f);
    EXPECT_NEAR(m->boundsMax.y, 3.f, 1e-5f);
    EXPECT_EQ(m->colors[0], Color(1, 0, 0, 1));
}

// Nodes 0..depth-1 each list the next node twice; the last holds the triangle, so it is
// placed 2^depth times.
std::string ChildrenListedTwice(int depth) {
    std::string nodes;
    for (int i = 0; i < depth; ++i)
        nodes += "{\"children\": [" + std::to_string(i + 1) + ", " + std::to_string(i + 1) + "]}, ";
    std::string text = TRIANGLE_GLTF;
    std::string from = "\"nodes\": [{\"mesh\": 0";
    text.replace(text.find(from), from.size(), "\"nodes\": [" + nodes + "{\"mesh\": 0");
    return text;
}

// A node listed twice is drawn twice, but the places a tree of them makes are bounded: a file
// of a few hundred bytes once asked for 2^40 triangles.
TEST_F(MeshTest, NodesListedTwicePlaceTwiceWithinABound) {
    struct Case {
        int depth;
        size_t triangles; // 0: refused
    };
    for (Case c : {Case{1, 2}, Case{6, 64}, Case{12, 0}, Case{40, 0}}) {
        std::string name = "Models/Twice" + std::to_string(c.depth);
        Write(name + ".gltf", ChildrenListedTwice(c.depth));
        Debug::ClearCapture();
        MeshId id = Meshes::Get(name);
        if (c.triangles == 0) {
            EXPECT_EQ(id, 0u) << c.depth;
            EXPECT_TRUE(Debug::Contains("places more than 4096 nodes")) << c.depth;
            continue;
        }
        ASSERT_NE(id, 0u) << c.depth;
        EXPECT_EQ(Meshes::Data(id)->indices.size(), 3 * c.triangles) << c.depth;
    }
}

TEST_F(MeshTest, UnknownOrBrokenMeshesAreReportedOnceAndDrawNothing) {
    Write("Models/Broken.gltf", "{ this is not json");
    std::string badView = TRIANGLE_GLTF;
    badView.replace(badView.find("\"bufferView\": 0"), 15, "\"bufferView\": 7");
    Write("Models/BadView.gltf", badView);
    // The loader walks its parse recursively: nesting this deep once overflowed the stack.
    std::string deep = TRIANGLE_GLTF;
    deep.replace(deep.find("\"asset\": {"), 10,
                 "\"asset\": {\"extras\": " + std::string(200000, '[') + std::string(200000, ']') + ", ");
    Write("Models/Deep.gltf", deep);
    for (int i = 0; i < 3; ++i)
        for (const char* name : {"Models/Broken", "Models/BadView", "Models/Deep", "Models/Nowhere"})
            EXPECT_EQ(Meshes::Get(name), 0u) << name;
    EXPECT_TRUE(Debug::Contains("Deep.gltf:2: JSON nested deeper than 64 levels"));
    for (const char* fragment : {"Broken.gltf", "BadView.gltf", "Deep.gltf", "'Models/Nowhere'"}) {
        int reports = 0;
        for (auto& l : Debug::Lines())
            reports += l.text.find(fragment) != std::string::npos;
        EXPECT_EQ(reports, 1) << fragment;
    }
}

TEST_F(MeshTest, TemplatesBuildCompoundModelsAndEffects) {
    Write("Dino.json", R"({
      "name": "Dino",
      "children": [
        {"name": "Body", "position": [0, 1, 0], "scale": [1, 0.8, 1.5],
         "components": [{"type": "MeshRenderer", "mesh": "Capsule", "color": [0.2, 0.6, 0.2, 1], "castShadow": true}],
         "children": [
           {"name": "Head", "position": [0, 0.4, 0.8],
            "components": [{"type": "MeshRenderer", "mesh": "Sphere", "color": [0.3, 0.7, 0.3, 1]}]}]},
        {"name": "Dust", "components": [{"type": "ParticleSystem", "looping": false, "shape": "Sphere",
                                         "bursts": [{"time": 0, "count": 6}], "startColor": [1, 0.9, 0.7, 1]}]}
      ]})");
    World world;
    // The call names no world, so the World above has to exist before it.
    GameObject* dino = InstantiateTemplate("Dino");
    ASSERT_NE(dino, nullptr);
    auto* body = dino->transform()->Find("Body")->gameObject()->GetComponent<MeshRenderer>();
    auto* head = dino->transform()->Find("Body/Head")->gameObject()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(body && head);
    EXPECT_EQ(body->mesh, "Capsule");
    EXPECT_TRUE(body->castShadow);
    EXPECT_EQ(head->color(), Color(0.3f, 0.7f, 0.3f, 1));
    EXPECT_EQ(Meshes::Name(head->meshId()), "Sphere");
    auto* dust = dino->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->shape, ParticleShape::Sphere);
    ASSERT_EQ(dust->bursts.size(), 1u);
    EXPECT_TRUE(dust->isPlaying()); // playOnAwake, after the fields were read
    // The burst is due at time 0, so one short step is enough to emit its six particles.
    world.Frame(0.02f);
    EXPECT_EQ(dust->particleCount(), 6);
    EXPECT_EQ(Debug::ErrorCount(), 0);
}
