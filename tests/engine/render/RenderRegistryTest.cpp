// The render components a frame plans from: enlisted while enabled, in creation order, and
// never a component that is switched off, inactive or on its way out.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/World.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderComponents.h"

using namespace engine;

namespace {

class RenderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderComponents(); }
    Camera* NewCamera(const char* name) { return world.CreateGameObject(name)->AddComponent<Camera>(); }
    MeshRenderer* NewMesh(Vec3 at) {
        GameObject* go = world.CreateGameObject("Cube");
        go->transform()->SetPosition(at);
        return go->AddComponent<MeshRenderer>();
    }
    // What a scan of the whole world would draw.
    static int ScannedMeshes(World& w) { return int(w.FindObjectsOfType<MeshRenderer>().size()); }
    int PlannedMeshes() {
        renderer.Render(world, nullptr);
        int n = renderer.stats().culled;
        for (const Batch& b : renderer.lastViews().back().opaque)
            n += int(b.instances.size());
        return n;
    }

    World world;
    NullRenderer renderer;
};

} // namespace

TEST_F(RenderRegistryTest, TheFirstCameraStaysFirstAfterBeingSwitchedOffAndOn) {
    Camera* a = NewCamera("A");
    Camera* b = NewCamera("B");
    NewCamera("C");
    EXPECT_EQ(Renderer::ScreenCamera(world), a);
    a->SetEnabled(false);
    EXPECT_EQ(Renderer::ScreenCamera(world), b);
    a->SetEnabled(true); // back in its place, not at the end
    EXPECT_EQ(Renderer::ScreenCamera(world), a);
    a->gameObject()->SetActive(false);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(Renderer::ScreenCamera(world), a);
    b->depth = 2;
    EXPECT_EQ(Renderer::ScreenCamera(world), b);
}

TEST_F(RenderRegistryTest, TheMainCameraIsTheTaggedOneElseTheFirst) {
    Camera* a = NewCamera("A");
    Camera* b = NewCamera("B");
    EXPECT_EQ(Camera::main(), a);
    b->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
}

TEST_F(RenderRegistryTest, PlanningDrawsWhatAScanOfTheWorldWouldFind) {
    NewCamera("Cam")->transform()->SetPosition({0, 0, -30});
    std::vector<MeshRenderer*> meshes;
    for (int i = 0; i < 200; ++i)
        meshes.push_back(NewMesh({float(i % 20) - 10, float(i / 20) - 5, 0}));
    struct Step {
        int every;
        enum { Disable, Deactivate, Destroy, Enable, Activate } what;
    };
    // Enough leavers that the lists squeeze their holes out on the way.
    const Step steps[] = {{3, Step::Disable}, {5, Step::Deactivate}, {7, Step::Destroy},
                          {2, Step::Enable},  {5, Step::Activate},   {4, Step::Disable}};
    EXPECT_EQ(PlannedMeshes(), 200);
    for (const Step& s : steps) {
        for (size_t i = 0; i < meshes.size(); i += size_t(s.every)) {
            MeshRenderer* m = meshes[i];
            if (!m) continue;
            switch (s.what) {
            case Step::Disable:
                m->SetEnabled(false);
                break;
            case Step::Enable:
                m->SetEnabled(true);
                break;
            case Step::Deactivate:
                m->gameObject()->SetActive(false);
                break;
            case Step::Activate:
                m->gameObject()->SetActive(true);
                break;
            case Step::Destroy:
                world.Destroy(m->gameObject()); // gone from the frame at once, freed at its end
                meshes[i] = nullptr;
                break;
            }
        }
        EXPECT_EQ(PlannedMeshes(), ScannedMeshes(world));
        world.Frame(0.02f);
        EXPECT_EQ(PlannedMeshes(), ScannedMeshes(world));
    }
}

TEST_F(RenderRegistryTest, ANewWorldStartsWithNothingOfTheOldOne) {
    std::optional<World> old; // its storage outlives it, so the address can be asked about
    old.emplace();
    old->CreateGameObject("Cam")->AddComponent<Camera>();
    old->CreateGameObject("Cube")->AddComponent<MeshRenderer>();
    const World* address = &*old;
    EXPECT_NE(RenderRegistry::Of(address), nullptr);
    old.reset();
    EXPECT_EQ(RenderRegistry::Of(address), nullptr);
    World fresh;
    EXPECT_EQ(Renderer::ScreenCamera(fresh), nullptr);
}
