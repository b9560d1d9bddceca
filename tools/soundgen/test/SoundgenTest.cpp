// Runs the generator into a temporary folder and checks that every clip it lists is a valid,
// audible WAV of a sensible length, and that every clip the game asks for by name exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Clips.h"

namespace fs = std::filesystem;

namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
};

// Each byte passes through uint8_t first: where char is signed, a byte of 0x80 or more would
// sign-extend and fill the upper bits. Bytes 22 56 00 00 (hex) give 0x5622 = 22050. There is no
// bounds check, so the caller must know that at + 3 lies inside the string.
uint32_t U32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t U16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// Parses the RIFF chunks; fails the test (and returns false) on any inconsistency.
bool ReadWav(const fs::path& path, Wav* out) {
    std::ifstream in(path, std::ios::binary);
    std::string s{std::istreambuf_iterator<char>(in), {}};
    // compare returns 0 on a match, so a nonzero result means the tag differs. The size test comes
    // first, which keeps the fixed offsets read below in range.
    if (s.size() < 44 || s.compare(0, 4, "RIFF") || s.compare(8, 4, "WAVE")) {
        ADD_FAILURE() << path << ": not a RIFF/WAVE file";
        return false;
    }
    EXPECT_EQ(U32(s, 4), s.size() - 8) << path;
    bool haveFmt = false, haveData = false;
    // Chunks begin after the 12 bytes of RIFF tag, size and WAVE tag. The loop needs a full 8-byte
    // chunk header before it reads an id and size, and it steps over ids it doesn't know.
    for (size_t at = 12; at + 8 <= s.size();) {
        std::string id = s.substr(at, 4);
        uint32_t size = U32(s, at + 4);
        if (at + 8 + size > s.size()) {
            ADD_FAILURE() << path << ": chunk " << id << " runs past the end";
            return false;
        }
        if (id == "fmt ") {
            out->format = U16(s, at + 8);
            out->channels = U16(s, at + 10);
            out->rate = int(U32(s, at + 12));
            out->bits = U16(s, at + 22);
            // Bytes per second follow from the other fields: 22050 * 1 * 16 / 8 = 44100.
            EXPECT_EQ(U32(s, at + 16), uint32_t(out->rate * out->channels * out->bits / 8)) << path;
            haveFmt = true;
        } else if (id == "data") {
            out->samples.resize(size / 2);
            for (size_t i = 0; i < out->samples.size(); ++i)
                out->samples[i] = int16_t(U16(s, at + 8 + 2 * i));
            haveData = true;
        }
        // RIFF pads odd-sized chunks to an even offset without counting the pad byte, so a 5-byte
        // chunk advances 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    EXPECT_TRUE(haveFmt && haveData) << path;
    return haveFmt && haveData;
}

// Asks the built executable for its list, so the tests see what the command line really prints. If
// the process can't be started the list is empty.
std::vector<std::string> ListClips() {
    std::vector<std::string> names;
    FILE* p = popen(SOUNDGEN_EXE " --list", "r");
    if (!p) return names;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        names.push_back(l);
    }
    pclose(p);
    return names;
}

// Runs the generator once for the whole suite, since rendering every clip per test would be
// wasteful. The tests share the output folder and exit status through the static members; status
// stays -1 until the command has run.
class Soundgen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "dino-soundgen-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the template must be a writable string.
        out = mkdtemp(tmpl.data());
        std::string cmd = std::string(SOUNDGEN_EXE) + " '" + out.string() + "'";
        status = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() { fs::remove_all(out); }
    static inline fs::path out;
    static inline int status = -1;
};

TEST_F(Soundgen, EveryListedClipIsAnAudibleWavOfSensibleLength) {
    // ASSERT ends the test here, because checking files makes little sense after a failed run.
    ASSERT_EQ(status, 0);
    std::vector<std::string> clips = ListClips();
    ASSERT_EQ(clips.size(), soundgen::AllClips().size());
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(out))
        files += e.path().extension() == ".wav";
    EXPECT_EQ(files, clips.size()) << "one file per clip, no strays";
    for (const std::string& clip : clips) {
        SCOPED_TRACE(clip);
        Wav w;
        // ReadWav has already recorded the failure; moving on lets the remaining clips still be
        // checked.
        if (!ReadWav(out / (clip + ".wav"), &w)) continue;
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, soundgen::SAMPLE_RATE);
        // With a start position of 0, rfind can match only at the front, which makes this a prefix
        // test.
        bool music = clip.rfind("Sounds/Musics/", 0) == 0;
        float seconds = float(w.samples.size()) / float(w.rate);
        EXPECT_GE(seconds, music ? 4.f : 0.03f);
        EXPECT_LE(seconds, music ? 20.f : 2.5f);
        // Squares reach about 1.07e9, so three loud samples would already overflow a 32-bit int;
        // double has room for a whole clip.
        double sum = 0, peak = 0;
        for (int16_t s : w.samples) {
            sum += double(s) * s;
            peak = std::max(peak, std::fabs(double(s)));
        }
        double rms = std::sqrt(sum / double(w.samples.size())) / 32767.0;
        EXPECT_GT(rms, 0.02) << "not silent";
        EXPECT_GT(peak / 32767.0, 0.3) << "normalised";
        // For scale, a steady full-scale sine has an RMS of about 0.71.
        EXPECT_LT(rms, 0.45) << "no effect drowns the others";
        // Clips start and end near silence, so they neither click nor seam when looped.
        EXPECT_LT(std::abs(w.samples.front()), 1000);
        // 1000 is about 3% of full scale.
        EXPECT_LT(std::abs(w.samples.back()), 1000);
    }
}

TEST_F(Soundgen, EveryClipTheGameNamesExists) {
    std::set<std::string> have;
    for (const std::string& c : ListClips())
        have.insert(c);
    std::vector<std::string> wanted = {"BlockHit", "Win",    "Lose",  "SelectChange", "ExplosionChargeup2",
                                       "Bite",     "Charge", "Claws", "Fire",         "Flap",
                                       "Poison",   "Roar",   "Slam",  "Stomp",        "Whoosh",
                                       "Click"};
    for (int i = 1; i <= 3; ++i)
        wanted.push_back("Punch" + std::to_string(i));
    for (int i = 1; i <= 10; ++i)
        wanted.push_back("DeathMan" + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        wanted.push_back("Footstep_Grass" + std::to_string(i));
    for (const std::string& n : wanted)
        EXPECT_TRUE(have.count("Sounds/Effects/" + n)) << n;
    int musics = 0;
    for (const std::string& c : have)
        musics += c.rfind("Sounds/Musics/", 0) == 0;
    EXPECT_GE(musics, 2);
}

// Templates name their clips by resource path ("Sounds/Effects/Bite"): each must be generated.
TEST_F(Soundgen, EveryClipTheContentNamesExists) {
    std::set<std::string> have;
    for (const std::string& c : ListClips())
        have.insert(c);
    // Group 1 captures the path without its quotes, in the same "<folder>/<name>" form that --list
    // prints, so it can be looked up directly.
    const std::regex clip("\"(Sounds/(Effects|Musics)/[^\"]+)\"");
    int references = 0;
    for (auto& e : fs::recursive_directory_iterator(DINO_CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        // The regex iterator keeps pointers into the text, so both ends must come from one string
        // that outlives the loop.
        std::string body = text.str();
        for (std::sregex_iterator it(body.begin(), body.end(), clip), end; it != end; ++it, ++references)
            EXPECT_TRUE(have.count((*it)[1].str())) << (*it)[1].str() << " named in " << e.path();
    }
    // Without this, a content folder with no matching names would pass without checking anything.
    EXPECT_GT(references, 0) << "the spell templates name their start sounds";
}

// Calls the recipes in process, so it needs neither the fixture nor any files.
TEST(SoundgenRecipes, AreDeterministicAndVariantsDiffer) {
    const auto& clips = soundgen::AllClips();
    std::set<std::string> names;
    // insert reports false in .second when the name is already present, even if the two clips
    // differ in kind.
    for (const auto& c : clips)
        EXPECT_TRUE(names.insert(c.name).second) << "duplicate " << c.name;
    auto find = [&](const char* n) {
        for (const auto& c : clips)
            if (std::string(c.name) == n) return c;
        return clips.front();
    };
    // Buffers compare sample by sample with no tolerance, so any state carried from one render to
    // the next that alters the output would show up here.
    EXPECT_EQ(soundgen::Render(find("Punch1")), soundgen::Render(find("Punch1")));
    EXPECT_NE(soundgen::Render(find("Punch1")), soundgen::Render(find("Punch2")));
    EXPECT_NE(soundgen::Render(find("DeathMan1")), soundgen::Render(find("DeathMan6")));
}

} // namespace
