#include "engine/assets/JsonText.h"

#include "engine/assets/JsonLines.h"

namespace engine {

namespace {
// nlohmann's tree builder, remembering where and why the parse stopped. Every kind of error
// (syntax, number overflow, ...) arrives here with its position; none is thrown.
class RecordingParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    explicit RecordingParser(Json& out) : json_sax_dom_parser(out, false) {}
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
} // namespace

bool ParseJson(std::string_view text, Json& out, std::string_view file, std::string* error) {
    out = Json();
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

std::string JsonForMessage(const Json& j) {
    std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

} // namespace engine
