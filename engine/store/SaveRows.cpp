#include "engine/store/SaveRows.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace engine::saverows {

namespace {

struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void Text(int i, const std::string& s) {
        sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
    }
};

std::string ValueText(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(st, col))) : "";
}

// An integer column that may be beyond 32 bits: clamped, and said.
int ClampedInt(sqlite3_int64 v, const std::string& key, std::vector<std::string>* notes) {
    if (v >= INT_MIN && v <= INT_MAX) return int(v);
    int c = v < 0 ? INT_MIN : INT_MAX;
    if (notes)
        notes->push_back("save entry '" + key + "' holds " + std::to_string(v) +
                         ", beyond the integers the game keeps; " + std::to_string(c) + " is used");
    return c;
}

// Reads the kind in column `k` of `st` and the value after it; the reason in `bad` when the
// value does not fit the kind.
std::optional<PrefValue> ParseValue(sqlite3_stmt* st, int k, const std::string& key, std::string* bad,
                                    std::vector<std::string>* notes) {
    int kind = sqlite3_column_int(st, k);
    int v = k + 1;
    int type = sqlite3_column_type(st, v);
    const char* typeName = type == SQLITE_NULL      ? "nothing (NULL)"
                           : type == SQLITE_FLOAT   ? "a fraction"
                           : type == SQLITE_INTEGER ? "an integer"
                           : type == SQLITE_TEXT    ? "text"
                                                    : "binary data";
    if (kind == int(PrefKind::Int)) {
        if (type == SQLITE_INTEGER) return PrefValue{ClampedInt(sqlite3_column_int64(st, v), key, notes)};
        if (type == SQLITE_TEXT) {
            if (auto n = AsInt(PrefValue{ValueText(st, v)})) {
                if (notes)
                    notes->push_back("save entry '" + key + "' holds its number as text; read as " +
                                     std::to_string(*n));
                return PrefValue{*n};
            }
        }
        if (type == SQLITE_FLOAT) {
            double d = sqlite3_column_double(st, v);
            if (d == std::floor(d) && std::fabs(d) < 1e18)
                return PrefValue{ClampedInt(sqlite3_int64(d), key, notes)};
        }
        *bad = std::string("an integer entry holding ") + typeName;
        if (type == SQLITE_TEXT || type == SQLITE_FLOAT) *bad += " '" + ValueText(st, v) + "'";
        return std::nullopt;
    }
    if (kind == int(PrefKind::Float)) {
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
            return PrefValue{float(sqlite3_column_double(st, v))};
        *bad = std::string("a float entry holding ") + typeName;
        return std::nullopt;
    }
    if (kind == int(PrefKind::String)) {
        if (type == SQLITE_TEXT || type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return PrefValue{ValueText(st, v)};
        *bad = std::string("a string entry holding ") + typeName;
        return std::nullopt;
    }
    *bad = "an entry of unknown kind " + std::to_string(kind);
    return std::nullopt;
}

bool HasGenerationColumn(sqlite3* db) {
    Statement s(db, "SELECT gen FROM prefs LIMIT 0");
    return s.st != nullptr;
}

} // namespace

bool ReadAll(sqlite3* db, Rows* out, std::string* error, int* rc) {
    const char* sql = HasGenerationColumn(db) ? "SELECT key, kind, value, gen FROM prefs"
                                              : "SELECT key, kind, value, 0 FROM prefs";
    Statement s(db, sql);
    if (!s.st) {
        *rc = sqlite3_errcode(db);
        *error = sqlite3_errmsg(db);
        return false;
    }
    int step;
    while ((step = sqlite3_step(s.st)) == SQLITE_ROW) {
        std::string key = ValueText(s.st, 0);
        std::string bad;
        auto v = ParseValue(s.st, 1, key, &bad, &out->notes);
        if (v)
            out->good[key] = StoredRow{*v, sqlite3_column_int64(s.st, 3)};
        else
            out->bad.push_back({key, bad});
    }
    if (step != SQLITE_DONE) {
        *rc = step;
        *error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool ReadOne(sqlite3* db, const std::string& key, std::optional<StoredRow>* row, std::string* bad) {
    Statement s(db, "SELECT kind, value, gen FROM prefs WHERE key = ?");
    if (!s.st) return false;
    s.Text(1, key);
    int step = sqlite3_step(s.st);
    row->reset();
    if (step == SQLITE_DONE) return true;
    if (step != SQLITE_ROW) return false;
    auto v = ParseValue(s.st, 0, key, bad, nullptr);
    if (v) *row = StoredRow{*v, sqlite3_column_int64(s.st, 2)};
    return true;
}

bool Upsert(sqlite3* db, const std::string& key, const PrefValue& v, int64_t gen) {
    Statement s(db, "INSERT OR REPLACE INTO prefs (key, kind, value, gen) VALUES (?, ?, ?, ?)");
    if (!s.st) return false;
    s.Text(1, key);
    sqlite3_bind_int(s.st, 2, int(v.kind()));
    if (auto* i = std::get_if<int>(&v.value))
        sqlite3_bind_int(s.st, 3, *i);
    else if (auto* f = std::get_if<float>(&v.value))
        sqlite3_bind_double(s.st, 3, double(*f));
    else
        s.Text(3, std::get<std::string>(v.value));
    sqlite3_bind_int64(s.st, 4, gen);
    return sqlite3_step(s.st) == SQLITE_DONE;
}

bool Erase(sqlite3* db, const std::string& key) {
    Statement s(db, "DELETE FROM prefs WHERE key = ?");
    if (!s.st) return false;
    s.Text(1, key);
    return sqlite3_step(s.st) == SQLITE_DONE;
}

bool SetAside(sqlite3* db, const std::string& key, const std::string& reason) {
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS prefs_aside (key TEXT NOT NULL, kind, value, reason TEXT,"
                     " at TEXT DEFAULT CURRENT_TIMESTAMP)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    Statement copy(db,
                   "INSERT INTO prefs_aside (key, kind, value, reason) SELECT key, kind, value, ? FROM prefs"
                   " WHERE key = ?");
    if (!copy.st) return false;
    copy.Text(1, reason);
    copy.Text(2, key);
    return sqlite3_step(copy.st) == SQLITE_DONE && Erase(db, key);
}

bool EnsureGenerationColumn(sqlite3* db, std::string* error) {
    if (HasGenerationColumn(db)) return true;
    char* msg = nullptr;
    if (sqlite3_exec(db, "ALTER TABLE prefs ADD COLUMN gen INTEGER NOT NULL DEFAULT 0", nullptr, nullptr,
                     &msg) == SQLITE_OK ||
        HasGenerationColumn(db)) { // another copy added it meanwhile
        sqlite3_free(msg);
        return true;
    }
    *error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

SaveProblem Diagnose(int rc, const std::string& path) {
    int code = rc & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) return SaveProblem::Locked;
    std::filesystem::path file(path);
    std::string dir = file.has_parent_path() ? file.parent_path().string() : ".";
    struct statvfs fs {};
    if (statvfs(dir.c_str(), &fs) == 0 && (fs.f_bavail == 0 || (fs.f_files > 0 && fs.f_favail == 0)))
        return SaveProblem::Full;
    if (code == SQLITE_FULL) return SaveProblem::Full;
    if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_AUTH) return SaveProblem::ReadOnly;
    if (access(dir.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        return SaveProblem::ReadOnly;
    if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0) return SaveProblem::ReadOnly;
    return SaveProblem::IoError;
}

} // namespace engine::saverows
