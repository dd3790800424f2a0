#include "data/sqlite/SqliteBackend.h"
#include "data/sqlite/SqliteReadOnly.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/rows/Cursor.h"
#include "data/TypeCodes.h"
#include "sql/Statements.h"

#include <QHashFunctions>

#include <sqlite3.h>

#include <atomic>
#include <list>
#include <mutex>
#include <optional>
#include <stop_token>

#include <sys/stat.h>

namespace fq {

namespace {

// Owns the sqlite3 handle; shared by the connection and its cursors, so a
// recordset still fetching keeps the database open.
//
// The handle is opened without SQLite's own per-call mutex, which would be
// taken for every column of every row; instead each use holds `busy`, once
// per row while fetching, so a fetch and other work on the same connection
// never overlap.
//
// sqlite3_interrupt is forgotten when no statement runs yet, so a stop that
// comes just before one starts would be lost: the engine also asks the stop
// a CancelOnStop watches, every ProgressSteps instructions.
//
// The statements of the record sources run last are kept prepared, by their
// text, so a script that runs the same query again and again parses it once;
// SQLite prepares a kept statement anew itself when the schema has changed
// under it. A statement in use by a cursor is out of the cache until the
// cursor gives it back, so two cursors never share one. Used under `busy`.
class SqliteDatabase {
public:
    explicit SqliteDatabase(sqlite3* db) : db(db) { sqlite3_progress_handler(db, ProgressSteps, &askStop, this); }
    ~SqliteDatabase()
    {
        for (const Kept& kept : kept_)
            sqlite3_finalize(kept.statement);
        sqlite3_close_v2(db);
    }
    sqlite3* const db;
    std::recursive_mutex busy;

    // The kept statement of sql, taken out of the cache; null when none is kept.
    sqlite3_stmt* takeKept(const QByteArray& sql)
    {
        // A script of a different text a line looks through the whole
        // cache each time: the hash rules out most texts at once.
        const std::size_t hash = qHash(sql);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->hash == hash && it->sql == sql) {
                sqlite3_stmt* statement = it->statement;
                kept_.erase(it);
                return statement;
            }
        }
        return nullptr;
    }

    // Keeps statement, reset, as the one run last; the one run longest ago
    // goes past the limit.
    void keep(const QByteArray& sql, sqlite3_stmt* statement)
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        kept_.push_front({qHash(sql), sql, statement});
        if (kept_.size() > KeptStatements) {
            sqlite3_finalize(kept_.back().statement);
            kept_.pop_back();
        }
    }

    void watchStop(std::optional<std::stop_token> stop)
    {
        std::lock_guard lock(stopMutex_);
        watched_ = std::move(stop);
    }

private:
    static constexpr int ProgressSteps = 1000;
    static constexpr std::size_t KeptStatements = 32;
    struct Kept {
        std::size_t hash;
        QByteArray sql;
        sqlite3_stmt* statement;
    };
    std::list<Kept> kept_;
    // Non-zero interrupts the statement.
    static int askStop(void* database)
    {
        auto* self = static_cast<SqliteDatabase*>(database);
        std::lock_guard lock(self->stopMutex_);
        return self->watched_ && self->watched_->stop_requested() ? 1 : 0;
    }
    std::mutex stopMutex_;
    std::optional<std::stop_token> watched_;
};

// SQL as SQLite is given it: UTF-8, with the bytes of a name that is not
// (read as fromPathBytes keeps them) as they were.
QByteArray sqlText(const QString& text) { return holdsPathBytes(text) ? toPathBytes(text) : text.toUtf8(); }

QString message(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

std::atomic<int> busyTimeoutOverride{0};

class SqliteCursor : public Cursor {
public:
    // A cursor given the text its statement was prepared from gives the
    // statement back to the database's cache when it is done with it.
    SqliteCursor(std::shared_ptr<SqliteDatabase> database, sqlite3_stmt* statement, QByteArray keptAs = {})
        : database_(std::move(database)), statement_(statement), keptAs_(std::move(keptAs))
    {
        // The first row is read now: a column without a declared type takes
        // its type from it, and errors surface before any row is shown.
        std::lock_guard lock(database_->busy);
        try {
            step();
        } catch (...) {
            // No destructor runs for a constructor that raises.
            sqlite3_finalize(statement_);
            throw;
        }
        fields_ = sqliteFields(statement_, hasRow_);
    }

    // The fields of a prepared statement; a column without a declared type
    // takes the storage class of the row it stands on (hasRow), else text.
    static std::vector<Field> sqliteFields(sqlite3_stmt* statement, bool hasRow)
    {
        std::vector<Field> fields;
        const int n = sqlite3_column_count(statement);
        for (int i = 0; i < n; ++i) {
            Field field;
            field.name = QString::fromUtf8(sqlite3_column_name(statement, i));
            const char* declared = sqlite3_column_decltype(statement, i);
            const AdoTypeInfo info = declared != nullptr
                ? adoTypeForSqliteDeclaration(QString::fromUtf8(declared))
                : adoTypeForSqliteStorageClass(hasRow ? sqlite3_column_type(statement, i) : 0);
            field.type = info.type;
            field.definedSize = info.definedSize;
            fields.push_back(field);
        }
        return fields;
    }

    ~SqliteCursor() override
    {
        std::lock_guard lock(database_->busy);
        if (keptAs_.isEmpty())
            sqlite3_finalize(statement_);
        else
            database_->keep(keptAs_, statement_);
    }

    const std::vector<Field>& fields() const override { return fields_; }

    void cancel() override { sqlite3_interrupt(database_->db); }

    bool fetch(RowWriter& row) override
    {
        std::lock_guard lock(database_->busy);
        if (!pending_) {
            if (!hasRow_)
                return false;
            step();
            if (!hasRow_)
                return false;
        }
        pending_ = false;
        const int n = static_cast<int>(fields_.size());
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(statement_, i)) {
            case SQLITE_NULL:
                row.null();
                break;
            case SQLITE_INTEGER:
                row.integer(sqlite3_column_int64(statement_, i));
                break;
            case SQLITE_FLOAT:
                row.real(sqlite3_column_double(statement_, i));
                break;
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, i));
                row.blob(std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, i))));
                break;
            }
            default: {
                const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
                row.text(std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, i))));
                break;
            }
            }
        }
        return true;
    }

private:
    void step()
    {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) {
            hasRow_ = true;
            pending_ = true;
        } else if (rc == SQLITE_DONE) {
            hasRow_ = false;
            pending_ = false;
        } else {
            throw Error(message(database_->db));
        }
    }

    std::shared_ptr<SqliteDatabase> database_;
    sqlite3_stmt* statement_;
    QByteArray keptAs_;
    std::vector<Field> fields_;
    bool hasRow_ = false;
    bool pending_ = false;  // a row stepped to but not yet handed out
};

class SqliteConnection : public Connection {
public:
    SqliteConnection(QString connectionString, std::shared_ptr<SqliteDatabase> database, Access access)
        : connectionString_(std::move(connectionString)), database_(std::move(database)), access_(access)
    {
    }

    QString connectionString() const override { return connectionString_; }
    QString dbmsName() const override { return "SQLite"; }
    SqlReading sqlReading() override { return sqliteReading(); }

    void cancel() override
    {
        std::shared_ptr<SqliteDatabase> database;
        {
            std::lock_guard lock(databaseMutex_);
            database = database_;
        }
        // Held here, the handle cannot close while it is interrupted.
        if (database)
            sqlite3_interrupt(database->db);
    }

    void watchStop(std::optional<std::stop_token> stop) override
    {
        std::shared_ptr<SqliteDatabase> database;
        {
            std::lock_guard lock(databaseMutex_);
            database = database_;
        }
        if (database)
            database->watchStop(std::move(stop));
    }

    qint64 execute(const QString& statement) override
    {
        sqlite3* db = handle();
        std::lock_guard lock(database_->busy);
        const QByteArray sql = sqlText(statement);
        const char* tail = sql.constData();
        const char* end = tail + sql.size();
        qint64 affected = -1;
        // Runs every statement of the text, as a batch would.
        while (tail < end) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &stmt, &tail) != SQLITE_OK)
                throw Error(message(db));
            if (stmt == nullptr)
                break;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                throw Error(message(db));
            affected = sqlite3_changes(db);
        }
        return affected;
    }

    std::vector<TableInfo> tables() override
    {
        std::vector<TableInfo> result;
        Recordset rs = openRecordset(
            "select cast(name as blob), case when name like 'sqlite\\_%' escape '\\' then 'SYSTEM TABLE' "
            "else upper(type) end from sqlite_master where type in ('table', 'view') order by name",
            {});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            // A name need not be UTF-8: its bytes are kept, and go back
            // as they are in its record source.
            result.push_back({fromPathBytes(rs.value(0).toByteArray()), rs.value(1).toString()});
        return result;
    }

    Recordset openRecordset(const QString& recordSource, Recordset::FetchListener listener) override
    {
        const std::shared_ptr<SqliteDatabase> database = live();
        std::unique_lock lock(database->busy, std::defer_lock);
        QByteArray sql = sqlText(recordSource);
        const bool keepable = keepsStatements();
        sqlite3_stmt* stmt = keptOrPrepared(*database, recordSource, sql, lock);
        if (stmt == nullptr)
            return Recordset();
        lock.unlock();
        auto cursor = std::make_unique<SqliteCursor>(database, stmt, keepable ? std::move(sql) : QByteArray());
        return Recordset(std::move(cursor), recordSource, std::move(listener));
    }

    // Stepped here, with no cursor, store or fields: a script's line reads
    // its rows only to know they all came. The statement goes back to the
    // cache as a cursor's would.
    QString readToEnd(const QString& recordSource, const std::stop_token& stop) override
    {
        (void)stop; // the progress handler and cancel() interrupt the steps
        const std::shared_ptr<SqliteDatabase> database = live();
        std::unique_lock lock(database->busy, std::defer_lock);
        const QByteArray sql = sqlText(recordSource);
        const bool keepable = keepsStatements();
        sqlite3_stmt* stmt = keptOrPrepared(*database, recordSource, sql, lock);
        if (stmt == nullptr)
            return {};
        if (!lock.owns_lock())
            lock.lock();
        // The first row's failure is the open's, as a cursor's first step is.
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            const QString error = message(database->db);
            sqlite3_finalize(stmt);
            throw Error(error);
        }
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        QString failure;
        if (rc != SQLITE_DONE)
            failure = describe(Error(message(database->db)));
        if (keepable)
            database->keep(sql, stmt);
        else
            sqlite3_finalize(stmt);
        return failure;
    }

    // Prepared, and stepped once only where a column has no declared type.
    std::vector<Field> fieldsOf(const QString& recordSource) override
    {
        const std::shared_ptr<SqliteDatabase> database = live();
        std::unique_lock lock(database->busy, std::defer_lock);
        sqlite3_stmt* stmt = prepareRecordSource(recordSource, lock);
        if (stmt == nullptr)
            return {};
        bool hasRow = false;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (sqlite3_column_decltype(stmt, i) != nullptr)
                continue;
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                const QString error = message(database->db);
                sqlite3_finalize(stmt);
                throw Error(error);
            }
            hasRow = rc == SQLITE_ROW;
            break;
        }
        std::vector<Field> fields = SqliteCursor::sqliteFields(stmt, hasRow);
        sqlite3_finalize(stmt);
        return fields;
    }

    // The record source prepared, lock held on the database; what a
    // read-only connection refuses raises, and a statement without columns
    // is run where it may change things and gives no statement.
    // A read-only connection proves each text anew, never trusting a
    // statement SQLite may have prepared again since.
    bool keepsStatements() const { return access_ == Access::ReadWrite; }

    // The statement for a record source: the cache's where the connection
    // keeps them, else prepared (and proven); null for a text with none.
    sqlite3_stmt* keptOrPrepared(SqliteDatabase& database, const QString& recordSource, const QByteArray& sql,
                                 std::unique_lock<std::recursive_mutex>& lock)
    {
        if (keepsStatements()) {
            lock.lock();
            if (sqlite3_stmt* kept = database.takeKept(sql))
                return kept;
        }
        return prepareRecordSource(recordSource, sql, lock);
    }

    sqlite3_stmt* prepareRecordSource(const QString& recordSource, std::unique_lock<std::recursive_mutex>& lock)
    {
        return prepareRecordSource(recordSource, sqlText(recordSource), lock);
    }
    // The same, given the record source's text as SQLite is given it.
    sqlite3_stmt* prepareRecordSource(const QString& recordSource, const QByteArray& sql,
                                      std::unique_lock<std::recursive_mutex>& lock)
    {
        sqlite3* db = handle();
        // The same scanner as every other path; SQLite's own reading of the
        // tail below stays as a second proof.
        if (maySeveralStatements(recordSource) && statementCount(recordSource, "SQLite") > 1)
            throw holdsMoreThanOneStatement(recordSource);
        if (!lock.owns_lock())
            lock.lock();
        sqlite3_stmt* stmt = prepareSqliteRecordSource(db, sql, recordSource, access_ == Access::ReadOnly);
        if (sqlite3_column_count(stmt) == 0) {
            // Run where it may change things; a read-only statement without
            // rows (BEGIN, ATTACH) has nothing to show, so it is not run,
            // and says so.
            if (access_ == Access::ReadOnly) {
                sqlite3_finalize(stmt);
                throw notRunForNoRows(recordSource);
            }
            const int rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw Error(message(db));
            return nullptr;
        }
        return stmt;
    }

    QString recordSourceForTable(const QString& table) override
    {
        return "select * from " + bracketedName(table, "SQLite");
    }

    qint64 executeBound(const QString& statement, const std::vector<Parameter>& parameters) override
    {
        const std::shared_ptr<SqliteDatabase> database = live();
        std::lock_guard lock(database->busy);
        const QByteArray sql = sqlText(statement);
        sqlite3_stmt* stmt = prepareBound(*database, sql, parameters);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const QString error = message(database->db);
            database->keep(sql, stmt);
            throw Error(error);
        }
        database->keep(sql, stmt);
        return sqlite3_changes64(database->db);
    }

    Recordset openBound(const QString& statement, const std::vector<Parameter>& parameters) override
    {
        const std::shared_ptr<SqliteDatabase> database = live();
        std::unique_lock lock(database->busy);
        QByteArray sql = sqlText(statement);
        sqlite3_stmt* stmt = prepareBound(*database, sql, parameters);
        lock.unlock();
        auto cursor = std::make_unique<SqliteCursor>(database, stmt, std::move(sql));
        Recordset rows(std::move(cursor), statement);
        rows.waitForFetch();
        return rows;
    }

    // Immediate: the write lock is taken now, so a save never meets another
    // writer half way through.
    void beginTransaction() override { runOwn("begin immediate"); }
    void commitTransaction() override { runOwn("commit"); }
    void rollbackTransaction() override
    {
        const std::shared_ptr<SqliteDatabase> database = live();
        std::lock_guard lock(database->busy);
        // Nothing to end where a failure has ended it already.
        if (sqlite3_get_autocommit(database->db) == 0)
            runOwn("rollback");
    }

    void close() override
    {
        std::lock_guard lock(databaseMutex_);
        database_.reset();
    }

private:
    sqlite3* handle() const { return live()->db; }

    void runOwn(const char* statement)
    {
        if (access_ == Access::ReadOnly)
            throw readOnlyRunsNoWrites();
        const std::shared_ptr<SqliteDatabase> database = live();
        std::lock_guard lock(database->busy);
        if (sqlite3_exec(database->db, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(message(database->db));
    }

    // The statement of sql, kept or prepared, its parameters bound; the
    // lock held. One statement only.
    sqlite3_stmt* prepareBound(SqliteDatabase& database, const QByteArray& sql,
                               const std::vector<Parameter>& parameters)
    {
        if (access_ == Access::ReadOnly)
            throw readOnlyRunsNoWrites();
        sqlite3_stmt* stmt = database.takeKept(sql);
        if (stmt == nullptr) {
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(database.db, sql.constData(), static_cast<int>(sql.size()), &stmt, &tail)
                != SQLITE_OK)
                throw Error(message(database.db));
            if (stmt == nullptr)
                throw Error("There is no statement to run.");
        }
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const int at = static_cast<int>(i) + 1;
            const Value& value = parameters[i].value;
            int rc = SQLITE_OK;
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt, at);
            } else {
                switch (value.typeId()) {
                case QMetaType::LongLong:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(stmt, at, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt, at, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    rc = parameters[i].textBytes
                        ? sqlite3_bind_text64(stmt, at, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                              SQLITE_TRANSIENT, SQLITE_UTF8)
                        : sqlite3_bind_blob64(stmt, at, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                              SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const QByteArray text = value.toString().toUtf8();
                    rc = sqlite3_bind_text64(stmt, at, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK) {
                const QString error = message(database.db);
                sqlite3_finalize(stmt);
                throw Error(error);
            }
        }
        return stmt;
    }

    // The open database; raises once the connection is closed.
    std::shared_ptr<SqliteDatabase> live() const
    {
        std::lock_guard lock(databaseMutex_);
        if (!database_)
            throw Error("Operation is not allowed when the object is closed.");
        return database_;
    }

    QString connectionString_;
    mutable std::mutex databaseMutex_;  // for cancel(), from any thread
    std::shared_ptr<SqliteDatabase> database_;
    Access access_;
};

} // namespace

void setSqliteBusyTimeoutForTesting(int milliseconds) { busyTimeoutOverride = milliseconds; }

std::shared_ptr<Connection> openSqlite(const QString& connectionString, const QString& path, Access access)
{
    if (path.isEmpty())
        throw Error("The connection string names no database file (Data Source=...).");
    // By the name's own bytes, which need not be UTF-8.
    const QByteArray name = toPathBytes(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw notADatabaseFile(path);
    // SQLite counts every allocation under a lock of its own for statistics
    // nothing here reads; a script of many short statements would pay for
    // it at each one. Set once, before SQLite starts (after, it is refused).
    static const bool noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)noMemoryStatistics;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto database = std::make_shared<SqliteDatabase>(db);
    if (rc != SQLITE_OK)
        throw Error("Cannot open \"" + path + "\": " + message(db));
    const int timeout = busyTimeoutOverride.load();
    sqlite3_busy_timeout(db, timeout > 0 ? timeout : SqliteBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);
    // Reading the schema tells a file that is not a database at once.
    char* error = nullptr;
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw Error("Cannot open \"" + path + "\": " + text);
    }
    // Beside the check of each record source: SQLite itself then refuses
    // any change through this connection.
    if (access == Access::ReadOnly && sqlite3_exec(db, "pragma query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error("Cannot open \"" + path + "\": " + message(db));
    return std::make_shared<SqliteConnection>(connectionString, std::move(database), access);
}

} // namespace fq
