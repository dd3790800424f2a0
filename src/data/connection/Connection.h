#pragma once

#include "common/Error.h"
#include "data/rows/Recordset.h"
#include "sql/Statements.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace fq {

// One row of the schema query for tables.
struct TableInfo {
    QString name;
    QString type;  // "TABLE", "VIEW", "SYSTEM TABLE", or what the driver says
};

// What a connection may do. A read-only connection is for record sources
// that only show rows (the table picker's, export's, generate's): it refuses,
// before running it, a statement that would change the database, and where
// the database cannot tell beforehand (ODBC), runs each statement in a
// transaction that is rolled back, so nothing it does is ever committed.
enum class Access { ReadWrite, ReadOnly };

// How long every backend waits for a server to take a new connection: to
// connect, and to answer the handshake and the login. A server that accepts
// and never answers fails the open then, instead of hanging it. Statements
// have no such limit: a long query is ended by Stop, not by a clock.
inline constexpr int ConnectTimeoutSeconds = 15;

// The failure of an open begun at started. One that waited the whole of a
// connect timeout is said to be the server's silence: the driver's words
// ("Lost connection ... system error: 110") seldom say so.
inline QString connectFailure(const QString& failure, std::chrono::steady_clock::time_point started)
{
    const auto waited =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    if (waited < ConnectTimeoutSeconds)
        return failure;
    return "The database server did not answer for " + QString::number(waited) + " seconds: " + failure;
}

// A value bound to a statement's parameter, never spliced into its text: a
// null Value binds NULL, an integer, a real, text, or bytes.
struct Parameter {
    Value value;
    // A QByteArray bound as text of those bytes, not as bytes: SQLite's
    // text that is no UTF-8, matched as it is stored.
    bool textBytes = false;
};

// An open connection to a database, opened from a connection string (see
// ConnectionString.h for the backends). Every failure raises fq::Error with
// the database's own message.
class Connection {
public:
    virtual ~Connection() = default;

    // Opens the backend that the connection string names.
    static std::shared_ptr<Connection> open(const QString& connectionString,
                                            Access access = Access::ReadWrite);

    // The complete connection string of the open connection.
    virtual QString connectionString() const = 0;

    // Which database this is, as ODBC's SQL_DBMS_NAME names it ("SQLite",
    // "PostgreSQL", "MariaDB", "ACCESS", ...): how it reads a statement.
    virtual QString dbmsName() const = 0;

    // How the database reads a statement now, its session's settings
    // included, as its own guards read it (PostgreSQL's
    // standard_conforming_strings, MariaDB's sql_mode); for a database
    // without a reading of its own, sqlReadingFor(dbmsName()).
    virtual SqlReading sqlReading() = 0;

    // Runs a statement; returns the records it affected (-1 when unknown).
    virtual qint64 execute(const QString& statement) = 0;

    // The tables of the database, in the order the database gives them.
    virtual std::vector<TableInfo> tables() = 0;

    // Opens a recordset on a record source: one statement. A statement that
    // returns no columns is run, and gives a closed recordset. On a read-only
    // connection a statement that would change the database is refused.
    virtual Recordset openRecordset(const QString& recordSource,
                                    Recordset::FetchListener listener = {}) = 0;

    // Runs a record source as openRecordset does and reads its rows to the
    // end without keeping any, for a caller that only needs to know it ran.
    // What openRecordset raises this raises; a row after the first that
    // fails is no raise but its words, returned (empty when every row was
    // read), as a recordset's fetch would tell it. A stop cancels the read
    // as it cancels a fetch. This fallback fetches a recordset and lets it
    // go; a backend that can step a statement by itself overrides it.
    virtual QString readToEnd(const QString& recordSource, const std::stop_token& stop);

    // The fields a recordset on the record source would have, in its order,
    // with the names, types and sizes openRecordset gives them, learnt
    // without fetching its rows (what a generator needs). Refuses what
    // openRecordset refuses; a statement that returns no columns gives none.
    // This fallback opens a recordset and closes it at once; a backend that
    // can describe a statement without reading its rows overrides it.
    virtual std::vector<Field> fieldsOf(const QString& recordSource);

    // The record source that selects every row of a table, quoted as this
    // database wants it.
    virtual QString recordSourceForTable(const QString& table) = 0;

    virtual void close() = 0;

    // Statements with bound parameters, in a transaction of the program's
    // own: what a save of a grid's edits runs, and nothing else writes
    // through them. A read-only connection refuses every one of them.
    //
    // The text that stands for parameter index (1-based) in a statement:
    // "?", or PostgreSQL's "$1".
    virtual QString parameterMarker(int index) const;
    // Runs one statement with parameters bound to its markers; the records
    // it affected (-1 when unknown). Raises fq::Error with the database's
    // message.
    virtual qint64 executeBound(const QString& statement, const std::vector<Parameter>& parameters);
    // Opens one statement with parameters bound as a recordset whose rows
    // are read as openRecordset reads them, every one before it returns
    // (a save reads few).
    virtual Recordset openBound(const QString& statement, const std::vector<Parameter>& parameters);
    // Begins a transaction, and ends it: every bound statement between
    // is kept, or none is.
    virtual void beginTransaction();
    virtual void commitTransaction();
    virtual void rollbackTransaction();

    // Cancels the statement running on this connection now, and the fetch
    // of its recordsets: callable from any thread, at any time (nothing
    // when nothing runs, or once closed). What it cuts short fails with the
    // engine's own message. How a stop reaches the engine (CancelOnStop).
    virtual void cancel() {}

    // The stop a CancelOnStop watches, while it lives; none after. An
    // engine that looks at it as its statement runs also hears a stop that
    // came after the guard but before the statement started, which its own
    // cancel would miss.
    virtual void watchStop(std::optional<std::stop_token> stop) { (void)stop; }
};

// Cancels a connection's statement when stop is requested, for as long as
// it lives; register one around each statement that may run long. A stop
// already requested raises Stopped at once: an engine forgets a cancel that
// comes before its statement starts, so that statement must not start.
class CancelOnStop {
public:
    CancelOnStop(const std::stop_token& stop, std::shared_ptr<Connection> connection);
    ~CancelOnStop();
    CancelOnStop(const CancelOnStop&) = delete;
    CancelOnStop& operator=(const CancelOnStop&) = delete;

private:
    std::shared_ptr<Connection> connection_;
    std::stop_callback<std::function<void()>> callback_;
};

// How many connections Connection::open has been asked for so far, so tests
// can tell how many a piece of work opens.
int connectionsOpenedForTesting();

// What a read-only connection says of a record source it refuses: one that
// would change the database, or one that holds a second statement.
Error wouldChangeTheDatabase(const QString& recordSource);
Error holdsMoreThanOneStatement(const QString& recordSource);
// What a read-only connection says of a statement it did not run because it
// shows no rows (attach, begin).
Error notRunForNoRows(const QString& recordSource);
// What a read-only connection says of a bound statement or a transaction of
// the program's own: it runs none.
Error readOnlyRunsNoWrites();
// What a database path that is not a regular file is: missing, a folder,
// a pipe or a device.
Error notADatabaseFile(const QString& path);

// The record source for a table on the connection string's database; opens
// a connection to learn the quoting rule.
QString recordSourceForTable(const QString& connectionString, const QString& table);

// A table name for a database that takes [name], so that no name can end
// its quoting early: SQL Server and Access read "]]" inside the brackets as
// one "]"; SQLite ends a bracketed name at the first "]" and has no escape
// there, so on SQLite a name with a "]" goes in backquotes instead ("``"
// inside). Not double quotes: generated code embeds the record source in
// double-quoted strings.
QString bracketedName(const QString& name, const QString& dbmsName);

} // namespace fq
