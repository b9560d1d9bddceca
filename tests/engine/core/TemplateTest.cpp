#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
enum class Kind { Small, Big };
// Indexed by the enumerator's value, so the order must match Kind: Big is 1 and finds the second
// name.
constexpr const char* KIND_NAMES[] = {"Small", "Big"};

struct Stats {
    // The default is 1, not 0, so a list element whose value was refused can be told from one that
    // was merely zeroed.
    int life = 1;
    float speed = 0;
    void Describe(FieldVisitor& v) {
        v.Field("life", life);
        v.Field("speed", speed);
    }
};

struct Holder : Component {
    DINO_COMPONENT(Holder, Component)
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
    // These two are left out of Describe, so no template can set them. They record what Awake saw,
    // and -1 means that Awake has not run.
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
    // Holder must be registered before a template names it, or its type would be unknown. The
    // process id in the folder's name keeps test processes running side by side apart. With this
    // folder as the only root, "T/Good" means T/Good.json inside it.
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
    // The stream is a temporary, so the file is closed at the end of that statement, before
    // anything reads it. The cache is cleared because tests write the same name again with other
    // text and would otherwise risk getting the earlier version.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "T" / (name + ".json")) << text;
        Resources::ClearCache();
    }
    fs::path dir;
    World world;
};

// The two Holders refer to each other: the root's peer is "A", and A's peer is ".", which stands
// for the template's root and not for A. B is inactive and has no component.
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
    // Awake saw 3 and a resolved peer, so both plain values and references were in place before it
    // ran.
    EXPECT_EQ(h->awakeSawCount, 3);
    EXPECT_TRUE(h->awakeSawPeer);
    EXPECT_FLOAT_EQ(h->ratio, 0.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->offset, Vec3(1, 2, 3));
    // The last two digits of the colour are alpha: 80 in hexadecimal is 128.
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
    // Changed after loading, so a copy holding 42 must come from the live object and not from the
    // template file. The copy's Awake also has to see 42.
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

// An override replaces only what it names: count becomes 9 while label keeps the inner template's
// "hi". The inner path "A/B" is still resolved from the inner root, although that root now sits
// below Outer and has a new name.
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

// Two components of one type on one object, each with a list of references: each entry
// (and each cloned component) fills a component of its own, and every reference lands.
TEST_F(TemplateTest, TwoComponentsOfOneTypeKeepTheirOwnFieldsAndReferences) {
    Write("Twice", R"({"name": "Twice", "components": [
        {"type": "Holder", "count": 1, "group": ["A", "A"]},
        {"type": "Holder", "count": 2, "group": ["A", "A", "A"]}], "children": [{"name": "A"}]})");
    // On a nested instance the entries override the template's two Holders in turn; a third adds one.
    Write("Outer", R"({"name": "Outer", "children": [{"template": "T/Twice", "name": "In", "components": [
        {"type": "Holder", "count": 5, "group": ["In/A"]},
        {"type": "Holder", "count": 6, "group": ["In/A", "In/A", "In/A", "In/A"]},
        {"type": "Holder", "count": 7, "group": ["In/A"]}]}]})");
    struct Expected {
        int count;
        size_t refs;
    };
    auto check = [](GameObject* go, const std::vector<Expected>& expected, const char* what) {
        ASSERT_NE(go, nullptr) << what;
        GameObject* a = go->transform()->Find("A")->gameObject();
        std::vector<Holder*> holders;
        for (const auto& c : go->components())
            if (auto* h = dynamic_cast<Holder*>(c.get())) holders.push_back(h);
        ASSERT_EQ(holders.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(holders[i]->count, expected[i].count) << what << " #" << i;
            ASSERT_EQ(holders[i]->group.size(), expected[i].refs) << what << " #" << i;
            for (const Ref<GameObject>& r : holders[i]->group)
                EXPECT_EQ(r.get(), a) << what << " #" << i;
        }
    };
    GameObject* twice = InstantiateTemplate("T/Twice");
    check(twice, {{1, 2}, {2, 3}}, "instance");
    check(Clone(twice), {{1, 2}, {2, 3}}, "clone");
    GameObject* outer = InstantiateTemplate("T/Outer");
    ASSERT_NE(outer, nullptr);
    check(outer->transform()->Find("In")->gameObject(), {{5, 1}, {6, 4}, {7, 1}}, "nested");
    EXPECT_EQ(Debug::ErrorCount(), 0);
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
    // The string is refused because ratio is a number, and the next write because no field has
    // that name. Both return false.
    EXPECT_FALSE(WriteField(*h, "ratio", "fast", &err));
    EXPECT_FALSE(WriteField(*h, "nosuch", 1, &err));
    EXPECT_EQ(ReadField(*h, "kind", &found), "Big");
}

TEST_F(TemplateTest, ListFolderFindsTemplatesInOrder) {
    // Written in reverse order, so the sorted result cannot come from the order of creation. The
    // names keep the folder and lose the extension, the form InstantiateTemplate takes.
    Write("B2", "{}");
    Write("A1", "{}");
    auto names = Resources::ListFolder("T", {".json"});
    EXPECT_EQ(names, (std::vector<std::string>{"T/A1", "T/B2"}));
}

TEST_F(TemplateTest, StrangeNumbersAndSlotsAreNamedAndTheFieldKeepsItsDefault) {
    struct Case {
        const char* fields; // of the root's Holder
        const char* fragment;
    };
    // The values sit just outside, or far outside, what the field can hold: 3000000000 is above
    // the largest int, -2147483649 is one below the smallest, and 1e39 and 1e300 fit a double but
    // not a float.
    const Case cases[] = {
        {"\"count\": 1e20", "Bad.json:3: field 'count' of component 'Holder': 1e+20 is not a whole number"},
        {"\"count\": 3000000000", "field 'count' of component 'Holder': 3000000000 is not a whole number"},
        {"\"count\": -2147483649", "field 'count'"},
        {"\"count\": 2.5", "field 'count'"},
        {"\"ratio\": 1e300", "field 'ratio' of component 'Holder': 1e+300 is not a number in range"},
        {"\"offset\": [1, 1e39, 3]", "field 'offset' of component 'Holder' expects [x, y, z]"},
        {"\"tint\": [1e39, 0, 0]", "field 'tint'"},
        {"\"kind\": 1e20", "field 'kind'"},
        {"\"target\": {\"$slot\": \"x\"}", "field 'target' of component 'Holder' expects a path"},
        {"\"target\": {\"$slot\": [1, -1]}", "field 'target'"},
    };
    for (const Case& c : cases) {
        Debug::ClearCapture();
        Write("Bad",
              std::string("{\"name\": \"X\", \"children\": [{\"name\": \"A\"}],\n\"components\": [{\"type\": "
                          "\"Holder\",\n") +
                  c.fields + "}]}");
        GameObject* go = InstantiateTemplate("T/Bad");
        ASSERT_NE(go, nullptr) << c.fields;
        EXPECT_TRUE(Debug::Contains(c.fragment)) << "missing '" << c.fragment << "' for " << c.fields;
        auto* h = go->GetComponent<Holder>();
        EXPECT_EQ(h->count, 0) << c.fields;
        EXPECT_EQ(h->ratio, 0.f) << c.fields;
        EXPECT_EQ(h->offset, Vec3(0)) << c.fields;
        EXPECT_EQ(h->tint.r, Color().r) << c.fields;
        EXPECT_EQ(h->kind, Kind::Small) << c.fields;
        EXPECT_FALSE(h->target) << c.fields;
        // The next case builds another root in the same World, so this one is removed first.
        DestroyImmediate(go);
    }
    // In a list, the bad element keeps its default and the others load.
    Debug::ClearCapture();
    Write("Bad",
          "{\"name\": \"X\", \"children\": [{\"name\": \"A\"}], \"components\": [{\"type\": \"Holder\",\n"
          "\"keys\": [1, 2, 1e20],\n\"stats\": [{\"life\": 2}, {\"life\": 1e10}],\n"
          "\"group\": [\"A\", {\"$slot\": [1e20, 1]}]}]}");
    GameObject* go = InstantiateTemplate("T/Bad");
    ASSERT_NE(go, nullptr);
    auto* h = go->GetComponent<Holder>();
    // The refused element keeps its place as 0 and the list stays three long, so later elements
    // would not shift.
    EXPECT_EQ(h->keys, (std::vector<int>{1, 2, 0}));
    ASSERT_EQ(h->stats.size(), 2u);
    EXPECT_EQ(h->stats[1].life, 1);
    ASSERT_EQ(h->group.size(), 2u);
    EXPECT_EQ(h->group[0].get(), go->transform()->Find("A")->gameObject());
    EXPECT_FALSE(h->group[1]);
    EXPECT_TRUE(
        Debug::Contains("Bad.json:2: field '/components/0/keys/2' of component 'Holder': 1e+20 is not"));
    EXPECT_TRUE(Debug::Contains("Bad.json:3: field 'life' of component 'Holder': 10000000000.0 is not"));
    EXPECT_TRUE(
        Debug::Contains("Bad.json:4: field '/components/0/group/1' of component 'Holder' expects a path"));
    // A number beyond a double is a broken file, named with its line.
    Debug::ClearCapture();
    Write("Bad", "{\"name\": \"X\",\n\"position\": [1e999, 0, 0]}");
    EXPECT_EQ(InstantiateTemplate("T/Bad"), nullptr);
    EXPECT_TRUE(Debug::Contains("Bad.json:2: broken JSON")) << Debug::Contains("broken");
}

TEST_F(TemplateTest, NestedOverrideThatResizesAListKeepsEveryReference) {
    Write("Good", GOOD);
    // The inner template's references were read into a list of two; the override makes it 40.
    std::string group;
    // Even entries name A and odd ones B. The paths start with "Inner" because the override is
    // written in Outer's file and so is resolved from Outer's root.
    for (int i = 0; i < 40; ++i)
        group += std::string(i ? ", " : "") + (i % 2 ? "\"Inner/A/B\"" : "\"Inner/A\"");
    Write("Outer", R"({"name": "Outer", "children": [{"template": "T/Good", "name": "Inner",
        "components": [{"type": "Holder", "group": [)" +
                       group + R"(], "keys": [1]}]}]})");
    GameObject* outer = InstantiateTemplate("T/Outer");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(Debug::ErrorCount(), 0);
    Transform* inner = outer->transform()->Find("Inner");
    auto* h = inner->gameObject()->GetComponent<Holder>();
    ASSERT_EQ(h->group.size(), 40u);
    // Growing the vector moves its elements, so a reference remembered by its address in the old
    // list of two would be lost. Checking all 40 by the same parity shows that each one reached
    // its final place.
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(h->group[i].get(), inner->Find(i % 2 ? "A/B" : "A")->gameObject()) << i;
    // A list in an override replaces the inner one whole: the three keys become one and are not
    // merged.
    EXPECT_EQ(h->keys, std::vector<int>{1});
    EXPECT_EQ(h->target.get(), inner->Find("A/B")->gameObject()); // the inner template's own reference
}

TEST_F(TemplateTest, RejectedWriteLeavesTheFieldAsItWas) {
    Write("Good", GOOD);
    GameObject* root = InstantiateTemplate("T/Good");
    auto* h = root->GetComponent<Holder>();
    const std::vector<Ref<GameObject>> group = h->group;
    struct Case {
        const char* field;
        Json value;
    };
    // The bad element comes last in the lists, after valid ones. A write that stored elements as
    // it read them would leave 1 and 2 in keys, or 9 as the first life, before failing, and the
    // checks below would catch it.
    const Case cases[] = {
        {"keys", Json::array({1, 2, "x"})},
        {"keys", Json::array({1, 2, 3, 4, 1e20})},
        {"count", 1e20},
        {"ratio", 1e300},
        {"stats", Json::parse(R"([{"life": 9}, {"life": "x"}])")},
        {"group", Json::array({"A"})}, // references are not set from outside
        {"target", "A"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(WriteField(*h, c.field, c.value, &err)) << c.field;
        EXPECT_NE(err.find(c.field), std::string::npos) << err;
        EXPECT_EQ(h->keys, (std::vector<int>{3, 7, 12})) << c.field << " " << c.value;
        EXPECT_EQ(h->count, 3);
        EXPECT_FLOAT_EQ(h->ratio, 0.5f);
        ASSERT_EQ(h->stats.size(), 1u) << c.field;
        EXPECT_EQ(h->stats[0].life, 5);
        EXPECT_EQ(h->group, group) << c.field;
        EXPECT_EQ(h->target.get(), root->transform()->Find("A/B")->gameObject());
    }
    std::string err;
    // 5.0 is accepted for an int because it has no fraction.
    EXPECT_TRUE(WriteField(*h, "keys", Json::array({4, 5.0}), &err)) << err;
    EXPECT_EQ(h->keys, (std::vector<int>{4, 5}));
}

TEST(MethodArguments, NumbersTheTypeCannotHoldGiveTheDefault) {
    Debug::SetPrinting(false);
    struct Case {
        Json args;
        int asInt;
        float asFloat;
    };
    // The same argument is read both ways, with -1 and -4 as the defaults. 2.5 and 1e20 suit a
    // float but not an int, -1e300 suits neither, and the string "7" is not converted. The
    // smallest int is written as a subtraction because 2147483648 by itself does not fit an int.
    const Case cases[] = {
        {Json::array({7}), 7, 7.f},
        {Json::array({2.0}), 2, 2.f},
        {Json::array({2.5}), -1, 2.5f},
        {Json::array({1e20}), -1, 1e20f},
        {Json::array({-1e300}), -1, -4.f},
        {Json::array({4294967296}), -1, 4294967296.f},
        {Json::array({-2147483648}), -2147483647 - 1, -2147483648.f},
        {Json::array({"7"}), -1, -4.f},
        {Json::array(), -1, -4.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArgInt(c.args, 0, -1), c.asInt) << c.args;
        EXPECT_EQ(ArgFloat(c.args, 0, -4.f), c.asFloat) << c.args;
    }
    Debug::ClearCapture();
    // The bad number is at index 1, counted from zero, and the message names both that index and
    // the default used instead.
    ArgInt(Json::array({0, 1e20}), 1, 3);
    EXPECT_TRUE(Debug::Contains("argument 1: 1e+20 is not a whole number in range; 3 is used"));
    Debug::SetPrinting(true);
}
