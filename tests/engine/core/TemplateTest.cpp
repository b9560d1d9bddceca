#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
enum class Kind { Small, Big };
constexpr const char* KIND_NAMES[] = {"Small", "Big"};

struct Stats {
    int life = 1;
    float speed = 0;
    void Describe(FieldVisitor& v) {
        v.Field("life", life);
        v.Field("speed", speed);
    }
};

struct Holder : Component {
    static constexpr const char* TYPE_NAME = "Holder";
    const char* TypeName() const override { return TYPE_NAME; }
    int count = 0;
    float ratio = 0;
    bool flag = false;
    std::string label;
    Vec3 offset{0};
    Color tint;
    Kind kind = Kind::Small;
    AssetPath spell;
    Ref<GameObject> target;
    Ref<Holder> peer;
    std::vector<int> keys;
    std::vector<Ref<GameObject>> group;
    std::vector<Stats> stats;
    int awakeSawCount = -1;
    bool awakeSawPeer = false;
    void Describe(FieldVisitor& v) override {
        v.Field("count", count);
        v.Field("ratio", ratio);
        v.Field("flag", flag);
        v.Field("label", label);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("kind", kind, EnumNames{KIND_NAMES});
        v.Field("spell", spell);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("keys", keys);
        v.Field("group", group);
        v.Field("stats", stats);
    }
    void Awake() override {
        awakeSawCount = count;
        awakeSawPeer = bool(peer);
    }
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Register<Holder>();
        dir = fs::temp_directory_path() / ("dino_tpl_" + std::to_string(::getpid()));
        fs::create_directories(dir / "T");
        Resources::SetRoots({dir});
        Debug::ClearCapture();
        Debug::SetPrinting(false);
    }
    void TearDown() override {
        Debug::SetPrinting(true);
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "T" / (name + ".json")) << text;
        Resources::ClearCache();
    }
    fs::path dir;
    World world;
};

const char* GOOD = R"({
  "name": "Root",
  "components": [{"type": "Holder", "count": 3, "ratio": 0.5, "flag": true, "label": "hi",
                  "offset": [1, 2, 3], "tint": "#FF000080", "kind": "Big", "spell": "Spells/Spell1",
                  "target": "A/B", "peer": "A", "keys": [3, 7, 12], "group": ["A", "A/B"],
                  "stats": [{"life": 5, "speed": 2.5}]}],
  "children": [
    {"name": "A", "position": [0, 1, 0], "components": [{"type": "Holder", "peer": "."}],
     "children": [{"name": "B", "active": false}]}
  ]
})";
} // namespace

TEST_F(TemplateTest, InstantiateSetsEveryFieldBeforeCreationAndResolvesPaths) {
    Write("Good", GOOD);
    GameObject* root = InstantiateTemplate("T/Good");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Debug::ErrorCount(), 0);
    auto* h = root->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->awakeSawCount, 3);
    EXPECT_TRUE(h->awakeSawPeer);
    EXPECT_FLOAT_EQ(h->ratio, 0.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->offset, Vec3(1, 2, 3));
    EXPECT_NEAR(h->tint.a, 128 / 255.f, 1e-5);
    EXPECT_EQ(h->kind, Kind::Big);
    EXPECT_EQ(h->spell.path, "Spells/Spell1");
    EXPECT_EQ(h->keys, (std::vector<int>{3, 7, 12}));
    ASSERT_EQ(h->stats.size(), 1u);
    EXPECT_EQ(h->stats[0].life, 5);
    GameObject* a = root->transform()->Find("A")->gameObject();
    GameObject* b = root->transform()->Find("A/B")->gameObject();
    EXPECT_EQ(h->target.get(), b);
    EXPECT_EQ(h->peer.get(), a->GetComponent<Holder>());
    EXPECT_EQ(a->GetComponent<Holder>()->peer.get(), h); // paths are relative to the template's root
    EXPECT_FALSE(b->activeInHierarchy());
    ASSERT_EQ(h->group.size(), 2u);
    EXPECT_EQ(h->group[1].get(), b);
}

TEST_F(TemplateTest, CloneCopiesFieldsAndRemapsInnerReferences) {
    Write("Good", GOOD);
    GameObject* outside = world.CreateGameObject("Outside");
    GameObject* root = InstantiateTemplate("T/Good");
    root->GetComponent<Holder>()->count = 42;
    root->transform()->Find("A")->gameObject()->GetComponent<Holder>()->target = outside;
    GameObject* copy = Clone(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Debug::ErrorCount(), 0);
    auto* h = copy->GetComponent<Holder>();
    EXPECT_EQ(h->count, 42);
    EXPECT_EQ(h->awakeSawCount, 42);
    GameObject* copyB = copy->transform()->Find("A/B")->gameObject();
    EXPECT_EQ(h->target.get(), copyB); // points into the copy, not the original
    EXPECT_NE(copyB, root->transform()->Find("A/B")->gameObject());
    auto* copyA = copy->transform()->Find("A")->gameObject()->GetComponent<Holder>();
    EXPECT_EQ(copyA->target.get(), outside); // outside references keep their target
    EXPECT_FALSE(copyB->activeSelf());
}

TEST_F(TemplateTest, NestedTemplatesOverrideFields) {
    Write("Good", GOOD);
    Write("Outer", R"({"name": "Outer", "children": [
        {"template": "T/Good", "name": "Inner", "position": [5, 0, 0],
         "components": [{"type": "Holder", "count": 9}]}]})");
    GameObject* outer = InstantiateTemplate("T/Outer");
    ASSERT_NE(outer, nullptr);
    Transform* inner = outer->transform()->Find("Inner");
    ASSERT_NE(inner, nullptr);
    auto* h = inner->gameObject()->GetComponent<Holder>();
    EXPECT_EQ(h->count, 9);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->target.get(), inner->Find("A/B")->gameObject());
    EXPECT_FLOAT_EQ(inner->position().x, 5.f);
}

TEST_F(TemplateTest, LoadErrorsNameFileLineAndFieldAndNeverCrash) {
    struct Case {
        const char* text;
        const char* fragment;
        bool builds;
    };
    const Case cases[] = {
        {"{\n\"name\": \"X\",\n\"children\": [\n}", "Bad.json:4: broken JSON", false},
        {"{\"name\": \"X\",\n \"components\": [{\"type\": \"Nope\"}]}",
         "Bad.json:2: unknown component type 'Nope'", true},
        {"{\"name\": \"X\",\n \"components\": [{\"type\": \"Holder\",\n \"cuont\": 1}]}",
         "Bad.json:3: unknown field 'cuont' in component 'Holder'", true},
        {"{\"name\": \"X\",\n \"components\": [{\"type\": \"Holder\",\n\n \"count\": \"three\"}]}",
         "Bad.json:4: field 'count' of component 'Holder' expects an integer", true},
        {"{\"name\": \"X\", \"components\": [{\"type\": \"Holder\", \"target\": \"Missing\"}]}",
         "reference 'Missing' names no object", true},
        {"{\"name\": \"X\", \"children\": [{\"template\": \"T/Bad\"}]}", "nest too deep", true},
    };
    for (const Case& c : cases) {
        Debug::ClearCapture();
        Write("Bad", c.text);
        GameObject* go = InstantiateTemplate("T/Bad");
        EXPECT_EQ(go != nullptr, c.builds) << c.text;
        EXPECT_TRUE(Debug::Contains(c.fragment)) << "missing '" << c.fragment << "' for " << c.text;
    }
    EXPECT_EQ(InstantiateTemplate("T/DoesNotExist"), nullptr);
    EXPECT_EQ(InstantiateTemplate("../etc/passwd"), nullptr);
}

TEST_F(TemplateTest, FieldsReadAndWriteByName) {
    Write("Good", GOOD);
    GameObject* root = InstantiateTemplate("T/Good");
    auto* h = root->GetComponent<Holder>();
    bool found = false;
    EXPECT_EQ(ReadField(*h, "keys", &found), Json::array({3, 7, 12}));
    EXPECT_TRUE(found);
    std::string err;
    EXPECT_TRUE(WriteField(*h, "ratio", 2.5, &err)) << err;
    EXPECT_FLOAT_EQ(h->ratio, 2.5f);
    EXPECT_FALSE(WriteField(*h, "ratio", "fast", &err));
    EXPECT_FALSE(WriteField(*h, "nosuch", 1, &err));
    EXPECT_EQ(ReadField(*h, "kind", &found), "Big");
}

TEST_F(TemplateTest, ListFolderFindsTemplatesInOrder) {
    Write("B2", "{}");
    Write("A1", "{}");
    auto names = Resources::ListFolder("T", {".json"});
    EXPECT_EQ(names, (std::vector<std::string>{"T/A1", "T/B2"}));
}
