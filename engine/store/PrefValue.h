#pragma once
// One entry of the save file: an integer, a float or a string, keeping its kind.
#include <string>
#include <variant>

namespace engine {

enum class PrefKind { Int = 0, Float = 1, String = 2 };

struct PrefValue {
    std::variant<int, float, std::string> value;
    PrefKind kind() const { return PrefKind(value.index()); }
    bool operator==(const PrefValue&) const = default;
};

const char* KindName(PrefKind k);

} // namespace engine
