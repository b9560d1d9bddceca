#include "engine/assets/JsonText.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonLines.h"

namespace engine {

namespace {
// nlohmann's tree builder, remembering where and why the parse stopped. Every kind of error
// (syntax, number overflow, ...) arrives here with its position; none is thrown.
class RecordingParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit RecordingParser(Json& out) : json_sax_dom_parser(out, false) {}
    // Hides the base class's version; sax_parse calls it through the parser's own type. Returning
    // false ends the parse.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& e) {
        failed = true;
        offset = position;
        message = e.what();
        return false;
    }
    bool failed = false;
    size_t offset = 0;
    std::string message;
};
// Where the text first opens a list or object more than MAX_JSON_DEPTH deep, if it does.
// Brackets inside strings do not count; the text need not be valid JSON.
std::optional<size_t> TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character is never the closing quote
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_JSON_DEPTH) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> JsonTooDeep(std::string_view text, std::string_view file) {
    std::optional<size_t> at = TooDeepAt(text);
    if (!at) return std::nullopt;
    return std::string(file) + ":" + std::to_string(LineOfOffset(text, *at)) + ": JSON nested deeper than " +
           std::to_string(MAX_JSON_DEPTH) + " levels";
}

bool ParseJson(std::string_view text, Json& out, std::string_view file, std::string* error) {
    out = Json();
    if (std::optional<std::string> deep = JsonTooDeep(text, file)) {
        if (error) *error = *deep;
        return false;
    }
    RecordingParser parser(out);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &parser) && !parser.failed;
    } catch (const Json::exception& e) { // not expected with the recording parser, but never let one out
        parser.failed = true;
        parser.message = e.what();
    }
    if (ok) return true;
    out = Json();
    if (error) {
        int line = LineOfOffset(text, parser.offset);
        *error = std::string(file) + ":" + std::to_string(line) + ": broken JSON: " + parser.message;
    }
    return false;
}

template <class T> std::optional<T> JsonNumber(const Json& j) {
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) <= 4, "whole numbers are read as 32-bit values");
        constexpr double LOW = double(std::numeric_limits<T>::min());
        constexpr double HIGH = double(std::numeric_limits<T>::max()) + 1.0; // exact for 32 bits
        // Has to come before the signed test, which also accepts unsigned values:
        // 18446744073709551615 read as int64_t would become -1 and pass as an int.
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
            // The range is checked before the cast, since converting an out-of-range double to an
            // integer is undefined. For int, 2147483647.0 passes and 2147483648.0 does not.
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
// The template's body is in this file, so a further type needs its own line here.
template std::optional<int> JsonNumber<int>(const Json&);
template std::optional<uint32_t> JsonNumber<uint32_t>(const Json&);
template std::optional<float> JsonNumber<float>(const Json&);
template std::optional<double> JsonNumber<double>(const Json&);

std::string JsonForMessage(const Json& j) {
    // Invalid UTF-8 is replaced, because by default dump would throw on it while a message is
    // being built. Longer text is cut to 40 bytes, dots included.
    std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

} // namespace engine
