#pragma once
// The one way JSON comes into the game: text is parsed here, and numbers are read out of
// parsed values here. Nothing from nlohmann's exception family escapes: broken syntax, a
// number too large for a double, an integer that does not fit: each becomes a message, and
// the reader keeps its default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;

// Json, named through T: a template that turns T to and from JSON compiles where only this
// header is seen, and needs <nlohmann/json.hpp> only where it is instantiated.
template <class T> struct JsonFor { using type = Json; };

// How deep arrays and objects may nest in JSON the game reads. The deepest shipped file nests
// 14 levels; anything far deeper is damage or an attack, and code that walks parsed values
// recursively relies on this bound to stay within its stack.
constexpr int MAX_JSON_DEPTH = 64;

// Parses `text` into `out`. On failure `out` is left null and `error` (when given) says
// "<file>:<line>: broken JSON: <what>" (or, for text nested deeper than MAX_JSON_DEPTH,
// "<file>:<line>: JSON nested deeper than 64 levels").
bool ParseJson(std::string_view text, Json& out, std::string_view file, std::string* error);

// The error ParseJson gives for text nested deeper than MAX_JSON_DEPTH, or nothing: for JSON
// that another library parses.
std::optional<std::string> JsonTooDeep(std::string_view text, std::string_view file);

// A JSON number as T when it is one and T holds it exactly: for an integer type a whole
// number within range (2.0 is 2, 2.5 and 1e20 are not); for float a finite value within
// float's range. Anything else, numbers or not, gives nothing.
// Defined for int, uint32_t, float and double.
template <class T> std::optional<T> JsonNumber(const Json& j);

// The value as text for messages, however strange it is ("1e+20", "\"x\"").
std::string JsonForMessage(const Json& j);

} // namespace engine
