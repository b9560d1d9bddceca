// Meshes baked ahead of time and shipped as files: a file is used only when it was baked
// from the same geometry and settings, and any other file falls back to a bake.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/NavSoup.h"
#include "engine/physics/Collider.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Cutting a file to this length leaves the header with no tile data behind it, and any offset past
// it lands in the data.
constexpr size_t HEADER_SIZE = 28;

// Each test gets its own World and an empty directory that serves both as the place Ship writes to
// and as the resource root a bake reads from. The mesh cache and the captured log are global, so
// they are reset around each test.
class ShippedMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        NavMesh::ClearCache();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
        // The process id keeps two test processes that run at once from writing into, or removing,
        // each other's directory.
        dir = fs::temp_directory_path() / ("dino_shipped_nav_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        Resources::SetRoots({dir});
    }
    void TearDown() override {
        // The tests reuse the same level and some run many bakes, so a mesh left in the cache
        // could be served to the next test in place of a fresh load.
        NavMesh::ClearCache();
        Debug::SetPrinting(true);
        fs::remove_all(dir);
    }

    // A 40 x 40 floor with a 6 x 6 block at (10, 0, 0) that paths go around.
    GameObject* Level() {
        GameObject* level = world.CreateGameObject("Level");
        // The ground's centre is half its height below zero, which puts its top at y = 0. The
        // block stands on it from y = 0 to 3 and covers x from 7 to 13 and z from -3 to 3, right
        // across the straight line PathAround asks for.
        for (auto [name, pos, size] : {std::tuple{"Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)},
                                       std::tuple{"Block", Vec3(10, 1.5f, 0), Vec3(6, 3, 6)}}) {
            // Both parts are children of the level, so a bake of the level takes them in and a
            // test can find the block by name and move it.
            GameObject* go = world.CreateGameObject(name, level->transform());
            go->transform()->SetPosition(pos);
            go->AddComponent<BoxCollider>()->size = size;
        }
        return level;
    }
    // Mirrors NavMeshFile::ResourcePath with the extension added. A key may hold slashes, which
    // become subdirectories.
    fs::path File(const std::string& key) const { return dir / "NavMeshes" / (key + ".nav"); }
    // The assertions leave only this helper, not the test that called it, so a test runs on after
    // a failed Ship and may report further failures that follow from the first.
    void Ship(GameObject* level, const std::string& key, const NavMeshBuildSettings& s = {}) {
        std::string error;
        ASSERT_TRUE(NavMesh::WriteShipped(level, key, s, dir, &error)) << error;
        ASSERT_TRUE(fs::is_regular_file(File(key)));
    }
    // A straight path has two corners, its start and its end, so three or more show that it bends
    // around the block. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    static std::vector<Vec3> PathAround(const NavMeshData& data) {
        NavMeshPath path;
        EXPECT_TRUE(data.CalculatePath(Vec3(0, 0, 0), Vec3(18, 0, 0), &path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        EXPECT_GE(path.corners.size(), 3u) << "around the block";
        return path.corners;
    }
    // Takes every captured line that is not a plain log line, so errors count as well as warnings,
    // back to the last ClearCapture.
    static std::vector<std::string> Warnings() {
        std::vector<std::string> out;
        for (const LogLine& l : Debug::Lines())
            if (l.level != LogLevel::Log) out.push_back(l.text);
        return out;
    }

    fs::path dir;
    World world;
};

// Opening for both reading and writing keeps the existing contents; opening for writing alone
// would empty the file first. Bytes outside the written range stay as they were.
void Overwrite(const fs::path& file, size_t at, const std::string& bytes) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(at));
    f.write(bytes.data(), std::streamsize(bytes.size()));
}
// The XOR mask is not zero, so the byte changes whatever it held: 0x00 becomes 0x55. Reading moves
// the position on by one, and a stream needs a seek between a read and a write, hence the second
// seek to the same place.
void FlipByte(const fs::path& file, size_t at) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekg(std::streamoff(at));
    char c = char(f.get() ^ 0x55);
    f.seekp(std::streamoff(at));
    f.put(c);
}
} // namespace

TEST_F(ShippedMeshTest, AShippedMeshLoadsWithoutABakeAndMatchesTheBake) {
    GameObject* level = Level();
    auto baked = NavMesh::Bake(level, ""); // an empty key never looks for a file
    ASSERT_TRUE(baked);
    Ship(level, "Maps/Round");
    // Taken after the reference bake and after Ship, so that work is left out and the checks below
    // compare differences only.
    int bakes = NavMesh::BakeCount(), shipped = NavMesh::ShippedCount();

    auto loaded = NavMesh::Bake(level, "Maps/Round");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(NavMesh::BakeCount(), bakes);
    EXPECT_EQ(NavMesh::ShippedCount(), shipped + 1);
    EXPECT_EQ(loaded->polygonCount(), baked->polygonCount());
    EXPECT_EQ(PathAround(*loaded), PathAround(*baked));
    EXPECT_TRUE(Warnings().empty());

    // Ahead of its level, too: the file is read on the spot and the level takes that mesh.
    NavMesh::ClearCache();
    // The clear above dropped the mesh loaded earlier, so this call has to read the file again and
    // brings the count to shipped + 2. The Bake that follows must leave it there.
    NavMesh::BakeAhead(level, "Maps/Round");
    EXPECT_EQ(NavMesh::BakeCount(), bakes);
    EXPECT_EQ(NavMesh::ShippedCount(), shipped + 2);
    auto ahead = NavMesh::Bake(level, "Maps/Round");
    ASSERT_TRUE(ahead);
    EXPECT_EQ(NavMesh::ShippedCount(), shipped + 2) << "served from the cache";
    EXPECT_EQ(PathAround(*ahead), PathAround(*baked));
}

// A file from other inputs is expected after an edit (quietly baked); a damaged one is named
// in one warning. Either way the level bakes and is walkable.
TEST_F(ShippedMeshTest, AStaleOrBrokenFileFallsBackToABake) {
    const std::string key = "Maps/Spoilt";
    // A case can cause the mismatch from either side: by changing the file, or by changing the
    // level or settings the later bake will use while the file stays intact.
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, GameObject* level, NavMeshBuildSettings& s)> spoil;
        bool warns;
    };
    // The first three cases are mismatches and stay quiet; the rest are damage and warn. The
    // version case overwrites bytes 4 to 7, inside the header.
    const Case CASES[] = {
        {"the block moved",
         [](auto&, GameObject* level, auto&) {
             level->transform()->Find("Block")->SetPosition(Vec3(-10, 1.5f, 0));
         },
         false},
        {"a wider agent", [](auto&, auto*, NavMeshBuildSettings& s) { s.agentRadius = 0.6f; }, false},
        {"another format version",
         [](const fs::path& f, auto*, auto&) { Overwrite(f, 4, std::string(4, '\x7f')); }, false},
        {"cut short", [](const fs::path& f, auto*, auto&) { fs::resize_file(f, fs::file_size(f) / 2); },
         true},
        {"a header alone", [](const fs::path& f, auto*, auto&) { fs::resize_file(f, HEADER_SIZE); }, true},
        {"empty", [](const fs::path& f, auto*, auto&) { fs::resize_file(f, 0); }, true},
        {"text", [](const fs::path& f, auto*, auto&) { std::ofstream(f) << "not a mesh at all, just words"; },
         true},
        {"a flipped data byte", [](const fs::path& f, auto*, auto&) { FlipByte(f, HEADER_SIZE + 100); },
         true},
        {"a sound file of garbage tile data",
         [](const fs::path& f, GameObject* level, auto& s) {
             // The hash is computed from the very geometry and settings the bake will use, so the
             // file counts as matching, and only the tile data itself can give it away.
             NavSoup soup;
             CollectNavGeometry(level, soup);
             std::string junk(512, '\x11');
             std::string error;
             ASSERT_TRUE(NavMeshFile::Write(f, HashNavInputs(soup, s),
                                            reinterpret_cast<const unsigned char*>(junk.data()), junk.size(),
                                            &error));
         },
         true},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        // All cases share one key, so without this a mesh from the case before could be served
        // from the cache.
        NavMesh::ClearCache();
        GameObject* level = Level();
        Ship(level, key);
        // Starts equal to the default settings Ship used, so the bake asks for what the file was
        // made with unless the case changes it.
        NavMeshBuildSettings s;
        c.spoil(File(key), level, s);
        // The log is cleared and the counts are read only now, so nothing done while shipping or
        // spoiling the file is charged to the bake under test.
        Debug::ClearCapture();
        int bakes = NavMesh::BakeCount(), shipped = NavMesh::ShippedCount();

        auto data = NavMesh::Bake(level, key, s);
        ASSERT_TRUE(data);
        EXPECT_GT(data->polygonCount(), 0);
        // One more bake and no more shipped loads together show that the file was turned down and
        // not used in part.
        EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);
        EXPECT_EQ(NavMesh::ShippedCount(), shipped);
        std::vector<std::string> warnings = Warnings();
        if (c.warns) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(File(key).string()), std::string::npos) << warnings[0];
        } else {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
        // The cases share one world too, so each level is destroyed and a frame is run before the
        // next case builds its own.
        Destroy(level);
        world.Frame(1 / 60.f);
    }
}

// ResourcePath answers a refused key with an empty string. Spaces, brackets, and dots inside a
// name are accepted; a part that is empty, "." or "..", a leading slash, a backslash, a colon and
// a line break are not.
TEST_F(ShippedMeshTest, OnlyPlainRelativeKeysNameAFile) {
    const std::pair<const char*, const char*> KEYS[] = {
        {"Maps/Map3", "NavMeshes/Maps/Map3"},
        {"Arena (1)", "NavMeshes/Arena (1)"},
        {"Level_2-b.v2", "NavMeshes/Level_2-b.v2"},
        {"", ""},
        {"..", ""},
        {"../Escape", ""},
        {"Maps/../../Escape", ""},
        {"/etc/passwd", ""},
        {"Maps//Map0", ""},
        {"Maps/", ""},
        {"./Map0", ""},
        {"Maps\\Map0", ""},
        {"C:Map0", ""},
        {"Map\n0", ""},
    };
    for (auto [key, path] : KEYS)
        EXPECT_EQ(NavMeshFile::ResourcePath(key), path) << "key '" << key << "'";

    // Nothing is written for such a key, and a sound file where it would point is not read.
    GameObject* level = Level();
    std::string error;
    EXPECT_FALSE(NavMesh::WriteShipped(level, "../Escape", {}, dir, &error));
    EXPECT_NE(error.find("../Escape"), std::string::npos) << error;
    // Not even the NavMeshes directory may be created for a refused key.
    EXPECT_TRUE(fs::is_empty(dir));
    Ship(level, "Escape");
    // This is where NavMeshes/../Escape.nav would lead. The copy was baked from this same level,
    // so only the refusal of the key can keep it from being loaded.
    fs::copy_file(File("Escape"), dir / "Escape.nav");
    int bakes = NavMesh::BakeCount(), shipped = NavMesh::ShippedCount();
    EXPECT_TRUE(NavMesh::Bake(level, "../Escape"));
    EXPECT_EQ(NavMesh::BakeCount(), bakes + 1);
    EXPECT_EQ(NavMesh::ShippedCount(), shipped);
}

// The hash covers every input a bake reads, and nothing that leaves the geometry unchanged.
TEST(NavInputHash, EveryInputCountsAndSignedZerosDoNot) {
    // The flag goes into both the triangles and the volume. One Add yields at least two triangles,
    // which the reordering check below relies on.
    auto soupWith = [](float x, bool obstacle) {
        NavSoup s;
        s.Add(Vec3(x, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), obstacle);
        s.volumes.push_back(NavVolume{{0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 1, obstacle});
        return s;
    };
    const NavSoup base = soupWith(0.f, false);
    const uint64_t h = HashNavInputs(base, {});
    // 0 and -0 compare equal but differ in their sign bit, so hashing the raw bytes would tell
    // them apart.
    EXPECT_EQ(HashNavInputs(soupWith(-0.f, false), {}), h);
    // Only zeros are treated alike: a shift of a millionth of a unit already counts as other
    // geometry.
    EXPECT_NE(HashNavInputs(soupWith(1e-6f, false), {}), h);
    EXPECT_NE(HashNavInputs(soupWith(0.f, true), {}), h);
    NavSoup moreVolume = base;
    moreVolume.volumes[0].ymax = 2;
    EXPECT_NE(HashNavInputs(moreVolume, {}), h);
    NavSoup reordered = base;
    // The same triangles in another order must hash differently.
    std::swap(reordered.tris[0], reordered.tris[1]);
    EXPECT_NE(HashNavInputs(reordered, {}), h);

    // The table is written by hand, so a new build setting is checked here only once it has a row.
    const std::pair<const char*, float NavMeshBuildSettings::*> FIELDS[] = {
        {"agentRadius", &NavMeshBuildSettings::agentRadius},
        {"agentHeight", &NavMeshBuildSettings::agentHeight},
        {"agentClimb", &NavMeshBuildSettings::agentClimb},
        {"agentSlope", &NavMeshBuildSettings::agentSlope},
        {"cellSize", &NavMeshBuildSettings::cellSize},
        {"cellHeight", &NavMeshBuildSettings::cellHeight},
        {"minRegionArea", &NavMeshBuildSettings::minRegionArea},
    };
    for (auto [name, field] : FIELDS) {
        // Fresh defaults on each turn, so exactly one field differs from the settings behind h.
        NavMeshBuildSettings s;
        s.*field += 0.125f;
        EXPECT_NE(HashNavInputs(base, s), h) << name;
    }
}
