#include "engine/store/SaveFile.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

namespace engine::savefile {

namespace fs = std::filesystem;

namespace {

// Runs a one-value query; false when SQLite refuses it (the message goes to `detail`).
bool QueryInt(sqlite3* db, const char* sql, int* out, std::string* detail) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    bool ok = rc == SQLITE_ROW;
    if (ok)
        *out = sqlite3_column_int(st, 0);
    else if (detail)
        *detail = sqlite3_errmsg(db);
    // The message is copied before this call, which may change the connection's error state. After
    // a failed prepare the handle is still null, which SQLite accepts here.
    sqlite3_finalize(st);
    return ok;
}

// Only SQLite's own words that the content is wrong make a verdict of damage; a lock or a
// failing device says nothing about the file.
Verdict FromErrorCode(sqlite3* db) {
    int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_NOTADB) return Verdict::NotDatabase;
    return code == SQLITE_CORRUPT ? Verdict::Damaged : Verdict::Unreadable;
}

// quick_check answers one "ok" row for a sound file, or rows describing each fault.
Verdict CheckPages(sqlite3* db, std::string* detail) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        if (detail) *detail = sqlite3_errmsg(db);
        return FromErrorCode(db);
    }
    Verdict v = Verdict::Ours;
    int rc = sqlite3_step(st);
    // Only the first row is read: it is either "ok" or the first fault, which is enough to decide.
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        std::string first = text ? reinterpret_cast<const char*>(text) : "";
        if (first != "ok") {
            v = Verdict::Damaged;
            if (detail) *detail = first;
        }
    } else {
        v = FromErrorCode(db);
        if (detail) *detail = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return v;
}

bool HasOurTable(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    // Preparing makes SQLite resolve the table and its three columns, so a missing one fails here
    // without a row being read. Additional columns do not.
    bool ok =
        sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    return ok;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// SQLite writes whole pages only, so a file that ends inside a page was cut short. Its
// pages still pass the checks (a short read comes back as zeros), but the entry on the cut
// page reads back as garbage.
bool EndsInsideAPage(sqlite3* db, std::string* detail) {
    const char* file = sqlite3_db_filename(db, "main");
    int pageSize = 0;
    std::error_code ec;
    if (!file || !*file || !QueryInt(db, "PRAGMA page_size", &pageSize, nullptr) || pageSize <= 0)
        return false;
    std::uintmax_t size = fs::file_size(file, ec);
    // With 4096-byte pages, 8192 bytes is two whole pages and passes, while 10000 leaves 1808 over
    // and is reported.
    if (ec || size % std::uintmax_t(pageSize) == 0) return false;
    if (detail)
        *detail = "the file is " + std::to_string(size) + " bytes, not a whole number of " +
                  std::to_string(pageSize) + "-byte pages: it was cut short";
    return true;
}

} // namespace

const char* VerdictText(Verdict v) {
    switch (v) {
    case Verdict::Ours:
        return "a valid store";
    case Verdict::Fresh:
        return "an empty database";
    case Verdict::NotDatabase:
        return "not a database";
    case Verdict::Damaged:
        return "damaged";
    case Verdict::WrongSchema:
        return "a database of another schema";
    case Verdict::Newer:
        return "a save of a newer version";
    case Verdict::Unreadable:
        return "not readable now";
    }
    return "?";
}

bool IsDamage(Verdict v) {
    return v == Verdict::NotDatabase || v == Verdict::Damaged || v == Verdict::WrongSchema;
}

bool IsEmptyFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec;
}

static Verdict InspectContent(sqlite3* db, std::string* detail) {
    Verdict pages = CheckPages(db, detail);
    if (pages == Verdict::Ours && EndsInsideAPage(db, detail)) return Verdict::Damaged;
    if (pages != Verdict::Ours) return pages;
    int appId = 0, version = 0, tables = 0;
    if (!QueryInt(db, "PRAGMA application_id", &appId, detail) ||
        !QueryInt(db, "PRAGMA user_version", &version, detail) ||
        !QueryInt(db, "SELECT count(*) FROM sqlite_schema", &tables, detail))
        return FromErrorCode(db);
    if (appId == 0 && version == 0 && tables == 0) return Verdict::Fresh;
    if (appId == APPLICATION_ID && version > SCHEMA_VERSION) {
        if (detail) *detail = "schema version " + std::to_string(version);
        return Verdict::Newer;
    }
    if (appId != APPLICATION_ID || version != SCHEMA_VERSION || !HasOurTable(db)) {
        if (detail)
            *detail =
                "application id " + std::to_string(appId) + ", schema version " + std::to_string(version);
        return Verdict::WrongSchema;
    }
    return Verdict::Ours;
}

Verdict Inspect(sqlite3* db, std::string* detail, int* rc) {
    // One read transaction for every look: another copy creating the store at this instant is
    // seen wholly before or wholly after its commit, never half made (a table without the
    // header's marks, which would read as another schema's file).
    bool snapshot = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    Verdict v = InspectContent(db, detail);
    if (v == Verdict::Unreadable && rc) *rc = sqlite3_errcode(db);
    if (snapshot) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return v;
}

bool CreateSchema(sqlite3* db, std::string* error, int* rc) {
    // The value column is untyped on purpose: the kind column says how to read it. The
    // generation counts the writes of each row.
    std::string sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " value, gen INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;"
        "PRAGMA application_id = " +
        std::to_string(APPLICATION_ID) + ";PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) +
        ";COMMIT;";
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    if (rc) *rc = sqlite3_errcode(db);
    if (error) *error = msg ? msg : "unknown error";
    sqlite3_free(msg);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

std::string MoveAside(const std::string& path, std::string* error) {
    std::string base = path + ".corrupt-" + TimeStamp();
    std::string target = base;
    std::error_code ec;
    // The journal name is tested too, so a leftover one is not overwritten. A second move of the
    // same path within one second gets "-2".
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        if (error) *error = "cannot move '" + path + "' to '" + target + "': " + ec.message();
        return "";
    }
    // The journal side files follow, under names SQLite would pair with the moved file.
    for (const char* side : {"-wal", "-shm"}) {
        // A separate error code, because the main file has already moved: a failure here is
        // ignored and the new path is still returned.
        std::error_code sideEc;
        if (fs::exists(path + side, sideEc)) fs::rename(path + side, target + side, sideEc);
    }
    return target;
}

} // namespace engine::savefile
