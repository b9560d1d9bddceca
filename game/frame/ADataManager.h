#pragma once
// ADataManager: base of every persistent store. A logical key K is stored as
// prefix + K + version, and values are typed reads and writes over the key-value store;
// records and arrays are stored as compact JSON text (code that stores them includes
// <nlohmann/json.hpp>).
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class ADataManager : public MVBehaviour {
public:
    ADataManager(std::string prefix = "", int version = 1) : _version(version), _prefix(std::move(prefix)) {}

    std::string GetKey(const std::string& key) const { return _prefix + key + std::to_string(_version); }
    bool HasKey(const std::string& key) const { return engine::Prefs::HasKey(GetKey(key)); }
    void DeleteKey(const std::string& key) { engine::Prefs::DeleteKey(GetKey(key)); }
    // Removes every entry of the whole store (all prefixes, the frame's too) when forced.
    void DeleteAll(bool forceDeletion) {
        if (forceDeletion) engine::Prefs::DeleteAll();
    }
    void ForceSave() { engine::Prefs::Save(); }

    int GetInt(const std::string& key, int defaultValue) const {
        return engine::Prefs::GetInt(GetKey(key), defaultValue);
    }
    void SetInt(const std::string& key, int value) { engine::Prefs::SetInt(GetKey(key), value); }
    // An integer the game keeps within [lo, hi]: a stored value outside is clamped, and said once.
    int GetClamped(const std::string& key, int defaultValue, int lo, int hi) const {
        int v = GetInt(key, defaultValue);
        if (v >= lo && v <= hi) return v;
        int c = v < lo ? lo : hi;
        static std::set<std::string> said;
        if (said.insert(GetKey(key) + "=" + std::to_string(v)).second)
            engine::Debug::LogWarning("stored value of '" + GetKey(key) + "' is " + std::to_string(v) +
                                      ", outside " + std::to_string(lo) + ".." + std::to_string(hi) + "; " +
                                      std::to_string(c) + " is used");
        return c;
    }
    // a + b, held at the ends of the int range instead of overflowing.
    static int SaturatingAdd(int a, int b) {
        int64_t sum = int64_t(a) + int64_t(b);
        return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
    }
    bool GetBool(const std::string& key, bool defaultValue) const {
        return engine::Prefs::GetInt(GetKey(key), defaultValue ? 1 : 0) == 1;
    }
    void SetBool(const std::string& key, bool value) { engine::Prefs::SetInt(GetKey(key), value ? 1 : 0); }
    float GetFloat(const std::string& key, float defaultValue) const {
        return engine::Prefs::GetFloat(GetKey(key), defaultValue);
    }
    void SetFloat(const std::string& key, float value) { engine::Prefs::SetFloat(GetKey(key), value); }
    std::string GetString(const std::string& key, const std::string& value) const {
        return engine::Prefs::GetString(GetKey(key), value);
    }
    void SetString(const std::string& key, const std::string& value) {
        engine::Prefs::SetString(GetKey(key), value);
    }

    // Text that is not valid JSON for T is logged, set aside (kept in the save for inspection)
    // and the default text is read instead: a damaged entry costs that entry only.
    template <class T> T GetObject(const std::string& key, const std::string& value) const {
        std::string text = GetString(key, value);
        T out{};
        if (ParseInto(text, out)) return out;
        std::string shown = text.size() > 80 ? text.substr(0, 80) + "..." : text;
        engine::Debug::LogError("[GameUtils] stored value of '" + GetKey(key) + "' is not valid: \"" + shown +
                                "\"; the default is used");
        if (HasKey(key)) engine::Prefs::SetAside(GetKey(key), "is not valid JSON for its type");
        ParseInto(value, out);
        return out;
    }
    template <class T> void SetObject(const std::string& key, const T& value) {
        SetString(key, typename engine::JsonFor<T>::type(value).dump());
    }
    template <class T>
    std::vector<T> GetArray(const std::string& key, const std::string& value = "[]") const {
        return GetObject<std::vector<T>>(key, value);
    }
    template <class T> void SetArray(const std::string& key, const std::vector<T>& value) {
        SetObject(key, value);
    }

protected:
    template <class T> static bool ParseInto(const std::string& text, T& out) {
        using Json = typename engine::JsonFor<T>::type;
        Json j;
        if (!engine::ParseJson(text, j, "", nullptr) || !NumbersFit(j)) return false;
        try {
            out = j.template get<T>();
            return true;
        } catch (const typename Json::exception&) {
            return false;
        }
    }
    // Stored numbers are 32-bit: a larger one is damage, and converting it to an int would
    // give garbage (or, from a float, be undefined). So is nesting deeper than parsed text may.
    template <class Json> static bool NumbersFit(const Json& j, int depth = 0) {
        if (depth > engine::MAX_JSON_DEPTH) return false;
        constexpr double LIMIT = 2147483648.0;
        if (j.is_number_float()) return j.template get<double>() > -LIMIT && j.template get<double>() < LIMIT;
        if (j.is_number_unsigned()) return j.template get<uint64_t>() < uint64_t(LIMIT);
        if (j.is_number_integer())
            return j.template get<int64_t>() >= -int64_t(LIMIT) && j.template get<int64_t>() < int64_t(LIMIT);
        if (j.is_array() || j.is_object())
            for (const Json& child : j)
                if (!NumbersFit(child, depth + 1)) return false;
        return true;
    }

    int _version = 1;
    std::string _prefix;
};

// Bare arrays through a one-field wrapper record, as the plain-record serialiser wants.
class JsonUtilityArray {
public:
    template <class T> static std::string ToJson(const std::vector<T>& data) {
        using Json = typename engine::JsonFor<T>::type;
        std::string wrapped = Json{{"data", data}}.dump(); // {"data":[...]}
        return wrapped.substr(8, wrapped.size() - 9);
    }
    // Text that is not such an array gives an empty one.
    template <class T> static std::vector<T> FromJson(const std::string& str) {
        using Json = typename engine::JsonFor<T>::type;
        Json j;
        if (!engine::ParseJson(str, j, "", nullptr) || !j.is_array()) return {};
        try {
            return j.template get<std::vector<T>>();
        } catch (const typename Json::exception&) {
            return {};
        }
    }
};

} // namespace Morvane
