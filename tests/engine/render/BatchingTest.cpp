// Fewer draws for the same picture: a character's parts drawn as one rigged mesh, and still
// scenery merged into one mesh per material.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Model.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/StaticBatch.h"

using namespace engine;

namespace {

// Row order matters: the rig mesh numbers its parts in this order, so Body is 0 and LegR is 3.
// Head is placed under Body, which is why the tests find it at Model/Body/Head. Both legs use the
// same mesh but still count as two parts.
const ModelPart RAPTOR[] = {
    {"Body", "", "Capsule", {0, 1.2f, 0}, {1, 0.8f, 1.4f}, {90, 0, 0}, {0.9f, 0.5f, 0.2f, 1}, true},
    {"Head", "Body", "Box", {0, 0.6f, 0.9f}, {0.5f, 0.45f, 0.8f}, {}, {0.8f, 0.4f, 0.2f, 1}, true},
    {"LegL", "", "Cylinder", {-0.35f, 0.45f, 0}, {0.3f, 0.9f, 0.3f}, {}, {0.7f, 0.4f, 0.2f, 1}, true},
    {"LegR", "", "Cylinder", {0.35f, 0.45f, 0}, {0.3f, 0.9f, 0.3f}, {}, {0.7f, 0.4f, 0.2f, 1}, true},
};

// Gives each test a camera above and behind the origin, looking at it, and a sun. NullRenderer
// keeps the views it planned, so a test reads batches and counts instead of pixels.
class BatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 20, -20});
        cam->transform()->LookAt({0, 0, 0});
        world.CreateGameObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, -30, 0});
    }
    // An animated character: the Animator is there before its parts are enabled.
    GameObject* Character(Vec3 at, std::span<const ModelPart> parts = RAPTOR) {
        GameObject* root = world.CreateGameObject("Raptor");
        root->AddComponent<Animator>();
        root->transform()->SetPosition(at);
        BuildModel(world, "Model", parts, root->transform());
        return root;
    }
    // The returned view belongs to the renderer, so finish reading it before planning again.
    const SceneView& Plan() {
        renderer.Render(world, nullptr);
        return renderer.lastViews().back();
    }
    // The pointers go into v.opaque and hold only as long as that view does.
    static std::vector<const Batch*> Rigged(const SceneView& v) {
        std::vector<const Batch*> out;
        for (const Batch& b : v.opaque)
            if (b.key.rigged) out.push_back(&b);
        return out;
    }

    World world;
    NullRenderer renderer;
};

} // namespace

TEST_F(BatchingTest, EachKindOfCharacterOnScreenIsOneDrawPerPassWhateverItsParts) {
    std::vector<GameObject*> raptors = {Character({-4, 0, 0}), Character({0, 0, 2}), Character({4, 0, 0})};
    // One head gets its own colour to show that colour travels with each instance: the three
    // raptors must still share one batch.
    raptors[1]
        ->transform()
        ->Find("Model/Body/Head")
        ->gameObject()
        ->GetComponent<MeshRenderer>()
        ->SetColor({0, 1, 0, 1});
    // A different list of part meshes (Capsule, Cylinder) needs a different rig mesh, hence the
    // second rigged batch with a single instance.
    const ModelPart pair[] = {RAPTOR[0], RAPTOR[2]};
    Character({0, 0, -4}, pair);
    const SceneView& v = Plan();
    std::vector<const Batch*> rigs = Rigged(v);
    ASSERT_EQ(rigs.size(), 2u);
    const Batch& three = *rigs[0];
    ASSERT_EQ(three.instances.size(), 3u);
    EXPECT_TRUE(three.key.castShadow);
    EXPECT_TRUE(three.key.outline);
    EXPECT_EQ(rigs[1]->instances.size(), 1u);
    EXPECT_NE(rigs[1]->key.mesh, three.key.mesh);
    // Three raptors of four parts and one pair of two make 14 parts, each taking
    // RIG_TEXELS_PER_PART entries.
    ASSERT_EQ(v.rigParts.size(), size_t((3 * 4 + 2) * RIG_TEXELS_PER_PART));

    // The rig mesh holds every part's triangles, each vertex naming its part.
    const MeshData* rig = Meshes::Data(three.key.mesh);
    ASSERT_NE(rig, nullptr);
    size_t indices = 0;
    // Cylinder is listed twice because the rig holds a separate copy of the triangles for each
    // leg.
    for (const char* m : {"Capsule", "Box", "Cylinder", "Cylinder"})
        indices += Meshes::Data(Meshes::Get(m))->indices.size();
    EXPECT_EQ(rig->indices.size(), indices);
    // In a rig mesh uv.x carries the part number: the first vertex belongs to Body (0), the last
    // to LegR (3).
    EXPECT_EQ(rig->uvs.front().x, 0.f);
    EXPECT_EQ(rig->uvs.back().x, 3.f);

    // Each instance's parts carry the parts' own world matrices and colours, in part order.
    for (size_t i = 0; i < 3; ++i) {
        // For a rigged batch model[0][0] is not part of a transform: it holds the index of the
        // instance's first part in rigParts. With first = 4, part 2 starts at entry 6 *
        // RIG_TEXELS_PER_PART.
        size_t first = size_t(three.instances[i].model[0][0]);
        const char* order[] = {"Model/Body", "Model/Body/Head", "Model/LegL", "Model/LegR"};
        for (size_t p = 0; p < 4; ++p) {
            auto* r = raptors[i]->transform()->Find(order[p])->gameObject()->GetComponent<MeshRenderer>();
            // A part's first four entries are the columns of its world matrix and the fifth is its
            // colour.
            const Vec4* t = &v.rigParts[(first + p) * RIG_TEXELS_PER_PART];
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(t[c], r->transform()->localToWorldMatrix()[c]) << i << " " << p;
            EXPECT_EQ(t[4], Vec4(r->color().r, r->color().g, r->color().b, r->color().a));
        }
    }
    // Asking for the same meshes in the same order must give back the same mesh data, not a second
    // copy.
    EXPECT_EQ(Meshes::Data(rigs[0]->key.mesh),
              Meshes::Data(RigMesh({Meshes::Get("Capsule"), Meshes::Get("Box"), Meshes::Get("Cylinder"),
                                    Meshes::Get("Cylinder")})));
    // Sky, ground-less scene: two rigs drawn, into the shadow map and outlined.
    EXPECT_EQ(renderer.stats().drawCalls, 1 + 2 * 3);
}

TEST_F(BatchingTest, ACharacterIsDrawnWholeWhileAnyPartShowsAndNotAtAllOtherwise) {
    ModelPart longTail[] = {RAPTOR[0], RAPTOR[1]};
    // Without a parent the second part hangs from the model root, so its 400 units count from
    // there and not from the body.
    longTail[1].parent = "";
    longTail[1].position = {0, 0, 400}; // far out of view
    GameObject* raptor = Character({0, 0, 0}, longTail);
    ASSERT_EQ(Rigged(Plan()).size(), 1u);
    // The far part is out of view, yet both parts are in the plan: a character is kept or dropped
    // as a whole.
    EXPECT_EQ(Plan().rigParts.size(), size_t(2 * RIG_TEXELS_PER_PART));
    // The body lands at z = -500 and the far part at -100, both behind the camera at z = -20.
    raptor->transform()->SetPosition({0, 0, -500}); // behind the camera, both parts
    const SceneView& v = Plan();
    EXPECT_TRUE(Rigged(v).empty());
    EXPECT_TRUE(v.rigParts.empty());
    // Culling is counted per part, not per character.
    EXPECT_EQ(v.culled, 2u);
}

TEST_F(BatchingTest, PartsThatCannotShareTheRigAreDrawnOnTheirOwn) {
    struct Case {
        const char* name;
        void (*change)(MeshRenderer&);
    };
    const Case cases[] = {
        {"see-through",
         [](MeshRenderer& r) {
             r.SetColor({1, 1, 1, 0.5f});
         }},
        {"unlit", [](MeshRenderer& r) { r.material.unlit = true; }},
        {"textured", [](MeshRenderer& r) { r.material.texture.path = "Materials/GroundMeadow"; }},
    };
    // The textured case names a file under the content directory. The roots are shared by the
    // whole process, so they are emptied again after the loop.
    Resources::SetRoots({DINO_CONTENT_DIR});
    for (const Case& c : cases) {
        GameObject* raptor = Character({0, 0, 0});
        auto* head = raptor->transform()->Find("Model/Body/Head")->gameObject()->GetComponent<MeshRenderer>();
        // The material changes while the renderer is off, so switching it on again happens with
        // the final values.
        head->SetEnabled(false);
        c.change(*head);
        head->SetEnabled(true);
        const SceneView& v = Plan();
        ASSERT_EQ(Rigged(v).size(), 1u) << c.name;
        // Body and the two legs stay in the rig, 3 of the 4 parts.
        EXPECT_EQ(v.rigParts.size(), size_t(3 * RIG_TEXELS_PER_PART)) << c.name;
        bool alone = false;
        // The changed head may be in either list: a see-through one is blended, the others are
        // opaque.
        for (const auto* list : {&v.opaque, &v.blended})
            for (const Batch& b : *list)
                alone = alone || (b.key.mesh == Meshes::Get("Box") && !b.key.rigged);
        EXPECT_TRUE(alone) << c.name;
        // The frame lets the destroyed raptor go, otherwise the next case would plan two of them.
        world.Destroy(raptor);
        world.Frame(0.02f);
    }
    Resources::SetRoots({});
    // A part that casts no shadow rigs apart from those that do; alone, it is a plain draw.
    GameObject* raptor = Character({0, 0, 5});
    raptor->transform()->Find("Model/LegL")->gameObject()->GetComponent<MeshRenderer>()->castShadow = false;
    // LegR still casts a shadow and stays in the rig, so only LegL may be counted here.
    size_t plainLegs = 0;
    for (const Batch& b : Plan().opaque)
        plainLegs += b.key.mesh == Meshes::Get("Cylinder") && !b.key.castShadow && !b.key.rigged;
    EXPECT_EQ(plainLegs, 1u);
}

TEST_F(BatchingTest, StillSceneryMergesIntoOneMeshPerMaterialAndIsFreedWithIt) {
    GameObject* props = world.CreateGameObject("Props");
    auto prop = [&](const char* mesh, Vec3 at, Color c, bool shadow) {
        GameObject* p = world.CreateGameObject(mesh, props->transform());
        p->transform()->SetPosition(at);
        auto* r = p->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->SetColor(c);
        r->castShadow = shadow;
        return r;
    };
    // Boxes stand at x = -5, -2, 1 and 4 on z = 0, with the spheres at the same x on z = 4. Red
    // and blue can share a mesh because the colour is baked into the vertices.
    for (int i = 0; i < 4; ++i) {
        prop("Box", {float(i) * 3 - 5, 0.5f, 0}, {1, 0, 0, 1}, true);
        prop("Sphere", {float(i) * 3 - 5, 0.5f, 4}, {0, 0, 1, 1}, true);
    }
    // Casting no shadow sets the cone apart from the boxes and spheres, so it becomes the second
    // merged mesh, on its own.
    MeshRenderer* cone = prop("Cone", {0, 0.5f, -4}, {1, 1, 1, 1}, false);
    MeshRenderer* glass = prop("Box", {6, 0.5f, 6}, {1, 1, 1, 0.4f}, true);
    MeshRenderer* moving = prop("Sphere", {-6, 0.5f, 6}, {1, 1, 1, 1}, true);
    prop("Box", {0, 0.5f, 0}, {1, 0, 0, 1}, true)->SetEnabled(false); // switched off: stays out
    moving->gameObject()->AddComponent<Animator>();
    props->transform()->SetPosition({1, 0, 0}); // the merged mesh lies in the batch's own space
    auto* batch = props->AddComponent<StaticBatch>();
    world.Frame(0.02f);
    ASSERT_EQ(batch->meshes().size(), 2u);
    // Four boxes, four spheres and the cone; the glass, the animated sphere and the switched-off
    // box are left out.
    EXPECT_EQ(batch->mergedRenderers(), 9u);
    // A merged renderer is switched off, or its prop would be drawn twice.
    EXPECT_FALSE(cone->isActiveAndEnabled());
    EXPECT_TRUE(glass->isActiveAndEnabled());
    EXPECT_TRUE(moving->isActiveAndEnabled());

    const SceneView& v = Plan();
    size_t merged = 0, plain = 0;
    for (const Batch& b : v.opaque)
        (Meshes::Name(b.key.mesh).starts_with("StaticBatch/") ? merged : plain) += 1;
    EXPECT_EQ(merged, 2u);
    EXPECT_EQ(plain, 1u);            // the animated sphere
    EXPECT_EQ(v.blended.size(), 1u); // the see-through box is never merged

    // Vertices where the props stand in the batch's space, with the colours baked in.
    const MeshData* shadowed = nullptr;
    // The cone's merged mesh has exactly as many indices as Cone, so the strict comparison passes
    // over it and finds the one with boxes and spheres.
    for (MeshId id : batch->meshes())
        if (Meshes::Data(id)->indices.size() > Meshes::Data(Meshes::Get("Cone"))->indices.size())
            shadowed = Meshes::Data(id);
    ASSERT_NE(shadowed, nullptr);
    EXPECT_EQ(shadowed->indices.size(), 4 * (Meshes::Data(Meshes::Get("Box"))->indices.size() +
                                             Meshes::Data(Meshes::Get("Sphere"))->indices.size()));
    // The leftmost box is centred at x = -5 and reaches half a unit further, to -5.5. In world
    // space it would be -4.5, since the root was moved by 1.
    EXPECT_NEAR(shadowed->boundsMin.x, -5.5f, 1e-4f);
    EXPECT_NEAR(shadowed->boundsMax.z, 4.5f, 1e-4f);
    bool red = false, blue = false;
    for (const Color& c : shadowed->colors) {
        red = red || (c.r > 0.5f && c.b == 0);
        blue = blue || (c.b > 0.5f && c.r == 0);
    }
    EXPECT_TRUE(red && blue);

    // The ids are copied because the batch is destroyed along with props and can't be asked
    // afterwards.
    std::vector<MeshId> ids = batch->meshes();
    world.Destroy(props);
    world.Frame(0.02f);
    for (MeshId id : ids)
        EXPECT_EQ(Meshes::Data(id), nullptr);
    Plan(); // nothing refers to the freed meshes
}
