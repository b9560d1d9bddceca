#pragma once
// The one way JSON comes into the game: text is parsed here, and numbers are read out of
// parsed values here. Nothing from nlohmann's exception family escapes: broken syntax, a
// number too large for a double, an integer that does not fit: each becomes a message, and
// the reader keeps its default.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// Parses `text` into `out`. On failure `out` is left null and `error` (when given) says
// "<file>:<line>: broken JSON: <what>".
bool ParseJson(std::string_view text, Json& out, std::string_view file, std::string* error);

// A JSON number as T when it is one and T holds it exactly: for an integer type a whole
// number within range (2.0 is 2, 2.5 and 1e20 are not); for float a finite value within
// float's range. Anything else, numbers or not, gives nothing.
template <class T> std::optional<T> JsonNumber(const Json& j) {
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) <= 4, "whole numbers are read as 32-bit values");
        constexpr double LOW = double(std::numeric_limits<T>::min());
        constexpr double HIGH = double(std::numeric_limits<T>::max()) + 1.0; // exact for 32 bits
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            return u < uint64_t(HIGH) ? std::optional<T>(T(u)) : std::nullopt;
        }
        if (j.is_number_integer()) {
            int64_t i = j.get<int64_t>();
            return i >= int64_t(LOW) && i < int64_t(HIGH) ? std::optional<T>(T(i)) : std::nullopt;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            bool whole = std::isfinite(d) && d == std::trunc(d) && d >= LOW && d < HIGH;
            return whole ? std::optional<T>(T(d)) : std::nullopt;
        }
        return std::nullopt;
    } else {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
        if (!j.is_number()) return std::nullopt;
        double d = j.get<double>();
        if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<T>::max())) return std::nullopt;
        return T(d);
    }
}

// The value as text for messages, however strange it is ("1e+20", "\"x\"").
std::string JsonForMessage(const Json& j);

} // namespace engine
