#pragma once
// A parsed object template (or data asset) as Resources caches it: the JSON tree itself, for
// the code that reads or builds one.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct Template {
    std::string path; // resource path, "Maps/Map3"
    std::string file; // file on disk, for messages
    std::string text; // raw text, to find line numbers for messages
    nlohmann::json root;
};

} // namespace engine
