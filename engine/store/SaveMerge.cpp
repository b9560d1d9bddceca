#include "engine/store/SaveMerge.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace engine {

namespace {

// A JSON array of integers, and nothing else ("[4,9,12]", spaces allowed). Anything deeper or
// stranger is not a list of parts, so it is read without recursion.
std::optional<std::vector<int>> ParseIntArray(const std::string& text) {
    size_t i = 0, n = text.size();
    auto skip = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    skip();
    if (i >= n || text[i] != '[') return std::nullopt;
    ++i;
    std::vector<int> out;
    skip();
    if (i < n && text[i] == ']') return ++i, skip(), i == n ? std::optional(out) : std::nullopt;
    while (true) {
        skip();
        size_t start = i;
        if (i < n && text[i] == '-') ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == start || (i == start + 1 && text[start] == '-') || i - start > 11) return std::nullopt;
        long long v = std::strtoll(text.c_str() + start, nullptr, 10);
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        out.push_back(int(v));
        skip();
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < n && text[i] == ']') break;
        return std::nullopt;
    }
    ++i;
    skip();
    if (i != n) return std::nullopt;
    return out;
}

std::string ToText(const std::vector<int>& list) {
    std::string s = "[";
    for (size_t k = 0; k < list.size(); ++k)
        s += (k ? "," : "") + std::to_string(list[k]);
    return s + "]";
}

const std::string* AsText(const PrefValue& v) {
    return std::get_if<std::string>(&v.value);
}

MergeResult Incoming(const MergeInput& in, bool storedBad = false) {
    return {in.incoming, false, storedBad};
}
MergeResult Stored(const MergeInput& in) {
    return {in.stored->value, true, false};
}

MergeResult MergeMax(const MergeInput& in) {
    std::optional<int> mine = AsInt(in.incoming), theirs = AsInt(in.stored->value);
    if (!theirs) return Incoming(in, true);
    if (!mine) return Stored(in);
    return *mine > *theirs || (*mine == *theirs && in.stored->value.kind() != PrefKind::Int) ? Incoming(in)
                                                                                             : Stored(in);
}

MergeResult MergeUnion(const MergeInput& in) {
    const std::string* theirText = AsText(in.stored->value);
    const std::string* myText = AsText(in.incoming);
    auto theirs = theirText ? ParseIntArray(*theirText) : std::nullopt;
    if (!theirs) return Incoming(in, true);
    auto mine = myText ? ParseIntArray(*myText) : std::nullopt;
    if (!mine) return Stored(in);
    std::vector<int> all = *theirs;
    for (int k : *mine)
        if (std::find(all.begin(), all.end(), k) == all.end()) all.push_back(k);
    if (all == *theirs && *theirText == ToText(all)) return Stored(in);
    return {PrefValue{ToText(all)}, false, false};
}

} // namespace

const char* KindName(PrefKind k) {
    return k == PrefKind::Int ? "an integer" : k == PrefKind::Float ? "a float" : "a string";
}

std::optional<int> AsInt(const PrefValue& v) {
    if (const int* i = std::get_if<int>(&v.value)) return *i;
    const std::string* s = AsText(v);
    if (!s || s->empty() || s->size() > 24) return std::nullopt;
    const char* begin = s->c_str();
    char* end = nullptr;
    long long n = std::strtoll(begin, &end, 10);
    if (end == begin || *end != '\0' || std::isspace(static_cast<unsigned char>(*begin))) return std::nullopt;
    return int(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

MergeResult Merge(MergeRule rule, const MergeInput& in) {
    if (!in.stored) return Incoming(in);
    const StoredRow& s = *in.stored;
    bool sameKind = s.value.kind() == in.incoming.kind();
    switch (rule) {
    case MergeRule::Max:
        return MergeMax(in);
    case MergeRule::Union:
        return MergeUnion(in);
    case MergeRule::First:
        return sameKind ? Stored(in) : Incoming(in, true);
    case MergeRule::Generation:
        if (!sameKind) return Incoming(in, true);
        if (in.fromFile) return in.incomingGen > s.gen ? Incoming(in) : Stored(in);
        return in.incomingGen == s.gen ? Incoming(in) : Stored(in);
    case MergeRule::Later:
        if (!sameKind) return Incoming(in, true);
        if (in.fromFile && in.incomingGen <= s.gen) return Stored(in);
        return s.value == in.incoming ? Stored(in) : Incoming(in);
    }
    return Incoming(in);
}

} // namespace engine
