#include "engine/assets/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace engine;

namespace {
// `depth` lists (or objects holding a list under "a") inside each other, after `prefix`.
std::string Nested(int depth, bool objects, const std::string& prefix = "") {
    std::string open = objects ? "{\"a\":" : "[", close = objects ? "}" : "]";
    std::string text = prefix;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += "1";
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}
} // namespace

TEST(JsonTextTest, NestingIsBoundedAndTheErrorNamesFileLineAndBound) {
    const std::string bound = std::to_string(MAX_JSON_DEPTH);
    struct Case {
        std::string text;
        bool parses;
        int line; // of the first bracket past the bound
    };
    const Case cases[] = {
        {Nested(MAX_JSON_DEPTH, false), true, 0},
        {Nested(MAX_JSON_DEPTH, true), true, 0},
        {Nested(MAX_JSON_DEPTH + 1, false, "\n\n"), false, 3},
        {Nested(MAX_JSON_DEPTH + 1, true), false, 1},
        {Nested(200000, false), false, 1}, // a stored value this deep once took the game down at boot
        {Nested(200000, true, "\n"), false, 2},
        {std::string(200000, '['), false, 1}, // never closed: still refused before the parser sees it
        // brackets inside strings, an escaped quote among them, do not nest
        {"[\"" + std::string(100, '[') + "\\\"" + std::string(100, '{') + "\"]", true, 0},
    };
    for (const Case& c : cases) {
        Json out;
        std::string error;
        EXPECT_EQ(ParseJson(c.text, out, "Deep.json", &error), c.parses) << c.text.substr(0, 80);
        if (c.parses) {
            EXPECT_TRUE(error.empty()) << error;
            continue;
        }
        EXPECT_TRUE(out.is_null());
        EXPECT_EQ(error,
                  "Deep.json:" + std::to_string(c.line) + ": JSON nested deeper than " + bound + " levels");
    }
}
