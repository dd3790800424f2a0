#include "data/sqlite/SqliteReadOnly.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/sqlite/SqliteBackend.h"

#include <QStringList>

#include <sqlite3.h>

#include <memory>

namespace fq {

namespace {

QString message(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Pragmas whose form without an argument only reports a setting or the
// schema; with an argument most of them change it.
bool pragmaReadsWithoutArgument(const QString& name)
{
    static const QStringList reading = {"application_id",
                                        "auto_vacuum",
                                        "automatic_index",
                                        "busy_timeout",
                                        "cache_size",
                                        "cache_spill",
                                        "case_sensitive_like",
                                        "cell_size_check",
                                        "checkpoint_fullfsync",
                                        "collation_list",
                                        "compile_options",
                                        "data_version",
                                        "database_list",
                                        "defer_foreign_keys",
                                        "encoding",
                                        "foreign_key_check",
                                        "foreign_keys",
                                        "freelist_count",
                                        "fullfsync",
                                        "function_list",
                                        "hard_heap_limit",
                                        "ignore_check_constraints",
                                        "integrity_check",
                                        "journal_mode",
                                        "journal_size_limit",
                                        "legacy_alter_table",
                                        "locking_mode",
                                        "max_page_count",
                                        "mmap_size",
                                        "module_list",
                                        "page_count",
                                        "page_size",
                                        "pragma_list",
                                        "query_only",
                                        "quick_check",
                                        "read_uncommitted",
                                        "recursive_triggers",
                                        "reverse_unordered_selects",
                                        "schema_version",
                                        "secure_delete",
                                        "soft_heap_limit",
                                        "synchronous",
                                        "table_list",
                                        "temp_store",
                                        "threads",
                                        "trusted_schema",
                                        "user_version",
                                        "wal_autocheckpoint"};
    return reading.contains(name.toLower());
}

// Pragmas whose argument names what they report on (a table, an index).
bool pragmaReadsWithArgument(const QString& name)
{
    static const QStringList reading = {"table_info",        "table_xinfo",     "index_list",
                                        "index_info",        "index_xinfo",     "foreign_key_list",
                                        "foreign_key_check", "integrity_check", "quick_check"};
    return reading.contains(name.toLower());
}

// What the authorizer saw while a statement was prepared: whether it is a
// pragma that only reads (a reading pragma, without an argument or with one
// that names what it reports on), and whether it calls what no read may.
struct Prepared {
    bool pragma = false;
    bool pragmaReads = false;
    bool changes = false;
};

// A pragma that sets something, and a call of load_extension, are denied
// as they are prepared: SQLite applies a flag pragma (query_only=0) while
// it prepares it, before any step.
int readOnlyAuthorizer(void* seen, int action, const char* first, const char* second, const char*, const char*)
{
    auto* prepared = static_cast<Prepared*>(seen);
    if (action == SQLITE_PRAGMA) {
        prepared->pragma = true;
        const QString name = QString::fromUtf8(first != nullptr ? first : "");
        prepared->pragmaReads = second == nullptr ? pragmaReadsWithoutArgument(name) : pragmaReadsWithArgument(name);
        if (!prepared->pragmaReads) {
            prepared->changes = true;
            return SQLITE_DENY;
        }
    } else if (action == SQLITE_FUNCTION && second != nullptr && sqlite3_stricmp(second, "load_extension") == 0) {
        // The name as SQLite resolved it: "load_extension", [load_extension]
        // and `load_extension` are all this one.
        prepared->changes = true;
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// Whether the text from tail to end holds a statement, not just blanks
// and comments; a tail that does not even compile counts as one.
bool holdsAStatement(sqlite3* db, const char* tail, const char* end)
{
    if (tail == nullptr || tail >= end)
        return false;
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, nullptr);
    sqlite3_finalize(next);
    return rc != SQLITE_OK || next != nullptr;
}

} // namespace

sqlite3_stmt* prepareSqliteRecordSource(sqlite3* db, const QByteArray& sql, const QString& recordSource, bool readOnly)
{
    const char* end = sql.constData() + sql.size();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    Prepared prepared;
    if (readOnly)
        sqlite3_set_authorizer(db, readOnlyAuthorizer, &prepared);
    const int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, &tail);
    if (readOnly)
        sqlite3_set_authorizer(db, nullptr, nullptr);
    if (prepared.changes) {
        sqlite3_finalize(stmt);
        throw wouldChangeTheDatabase(recordSource);
    }
    if (rc != SQLITE_OK)
        throw Error(message(db));
    if (stmt == nullptr)
        throw Error("The record source is empty.");
    // SQLite would run the first statement and drop the rest unseen.
    if (holdsAStatement(db, tail, end)) {
        sqlite3_finalize(stmt);
        throw holdsMoreThanOneStatement(recordSource);
    }
    // What only reads may be read: an EXPLAIN runs nothing it explains,
    // and a reading pragma reports a setting (query_only still holds).
    const bool reads =
        prepared.pragma ? prepared.pragmaReads : sqlite3_stmt_readonly(stmt) != 0 || sqlite3_stmt_isexplain(stmt) != 0;
    if (readOnly && !reads) {
        sqlite3_finalize(stmt);
        throw wouldChangeTheDatabase(recordSource);
    }
    return stmt;
}

void proveSqliteRecordSourceReads(const QString& databaseFile, const QString& recordSource)
{
    sqlite3* opened = nullptr;
    const QByteArray name = databaseFile.isEmpty() ? QByteArray(":memory:") : toPathBytes(databaseFile);
    const int rc = sqlite3_open_v2(name.constData(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db(opened, &sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw Error("Cannot open \"" + databaseFile + "\": " + message(db.get()));
    sqlite3_busy_timeout(db.get(), SqliteBusyTimeoutMs);
    const QByteArray sql = holdsPathBytes(recordSource) ? toPathBytes(recordSource) : recordSource.toUtf8();
    sqlite3_stmt* stmt = prepareSqliteRecordSource(db.get(), sql, recordSource, true);
    const int columns = sqlite3_column_count(stmt);
    sqlite3_finalize(stmt);
    if (columns == 0)
        throw notRunForNoRows(recordSource);
}

} // namespace fq
