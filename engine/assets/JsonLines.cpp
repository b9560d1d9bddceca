/*
 * Turns a place in JSON text into a line number, from a JSON pointer or a byte offset. For a
 * pointer, a walker goes through the text once, counting newlines and building the pointer of each
 * value on the way down, and stops at the match. The line of the latest matching ancestor is kept
 * as a fallback for a pointer that leads to no value.
 */
#include "engine/assets/JsonLines.h"

#include <vector>

namespace engine {

namespace {

// A tiny JSON walker that records, for each value, its pointer and line, and stops as
// soon as it reaches the wanted pointer.
class Walker {
public:
    Walker(std::string_view text, std::string_view want) : _t(text), _want(want) {}

    int Run() {
        SkipWs();
        Value("");
        return _best;
    }

private:
    void SkipWs() {
        while (_i < _t.size()) {
            char c = _t[_i];
            if (c == '\n') ++_line;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                ++_i;
            else
                break;
        }
    }
    // Needs the cursor on the value's first character, so that _line is the value's line. When
    // "/children/0" is wanted, "/children" is an ancestor but "/child" is not, because 'r' follows
    // it instead of '/'.
    bool Matches(const std::string& p) {
        if (p == _want) {
            _best = _line;
            _done = true;
            return true;
        }
        // Nearest ancestor so far.
        if (_want.substr(0, p.size()) == p && (_want.size() == p.size() || _want[p.size()] == '/'))
            _best = _line;
        return false;
    }
    std::string String() {
        std::string s;
        ++_i; // opening quote
        while (_i < _t.size() && _t[_i] != '"') {
            // Both characters of an escape are taken together, so an escaped quote does not end
            // the string.
            if (_t[_i] == '\\' && _i + 1 < _t.size()) {
                s += _t[_i + 1];
                _i += 2;
                continue;
            }
            if (_t[_i] == '\n') ++_line;
            s += _t[_i++];
        }
        ++_i;
        return s;
    }
    // Works in one pass, so the '~' that an escape brings in is not escaped again: "a/b" becomes
    // "a~1b".
    static std::string Escape(const std::string& key) {
        std::string out;
        for (char c : key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
        return out;
    }
    void Value(const std::string& path) {
        if (_done || _i >= _t.size()) return;
        if (Matches(path)) return;
        char c = _t[_i];
        if (c == '{') {
            ++_i;
            for (;;) {
                SkipWs();
                if (_i >= _t.size() || _t[_i] == '}') break;
                if (_t[_i] != '"') break;
                std::string key = String();
                SkipWs();
                if (_i < _t.size() && _t[_i] == ':') ++_i;
                SkipWs();
                Value(path + "/" + Escape(key));
                if (_done) return;
                SkipWs();
                if (_i < _t.size() && _t[_i] == ',') ++_i;
            }
            ++_i;
        } else if (c == '[') {
            ++_i;
            for (int idx = 0;; ++idx) {
                SkipWs();
                if (_i >= _t.size() || _t[_i] == ']') break;
                Value(path + "/" + std::to_string(idx));
                if (_done) return;
                SkipWs();
                if (_i < _t.size() && _t[_i] == ',') ++_i;
            }
            ++_i;
        } else if (c == '"') {
            String();
        } else {
            // Stops before a newline and leaves it to SkipWs, which counts it.
            while (_i < _t.size() && _t[_i] != ',' && _t[_i] != '}' && _t[_i] != ']' && _t[_i] != '\n')
                ++_i;
        }
    }

    std::string_view _t;
    std::string_view _want;
    size_t _i = 0;
    int _line = 1;
    int _best = 1;
    bool _done = false;
};

} // namespace

int LineOfPointer(std::string_view text, std::string_view pointer) {
    return Walker(text, pointer).Run();
}

int LineOfOffset(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

} // namespace engine
