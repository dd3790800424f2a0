#include "data/odbc/OdbcBackend.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/ErrorLog.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/LeftOutPassword.h"
#include "data/odbc/OdbcChecks.h"
#include "data/odbc/OdbcCursor.h"
#include "data/odbc/OdbcHandles.h"
#include "data/odbc/MariadbOdbc.h"
#include "data/odbc/OdbcNames.h"
#include "data/odbc/PsqlOdbc.h"
#include "data/odbc/SqliteOdbc.h"
#include "data/mariadb/MariadbNames.h"
#include "data/postgres/PostgresNames.h"
#include "data/postgres/PostgresTypes.h"
#include "data/sqlite/SqliteReadOnly.h"
#include "sql/Statements.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace fq {

namespace {

// A statement run on its own; the cursor choice above applies.
SQLRETURN execDirect(const OdbcHandles& handles, SQLHSTMT stmt, const QString& statement)
{
    const WithoutAddedCursor plain(handles, statement);
    return SQLExecDirectW(stmt, wide(statement), SQL_NTS);
}

// The rows a statement that ran changed; a change that matched none gives
// SQL_NO_DATA.
qint64 rowsAffected(const OdbcStatement& statement, SQLRETURN rc)
{
    if (rc == SQL_NO_DATA)
        return 0;
    statement.checked(rc, "Running the statement");
    SQLLEN affected = -1;
    SQLRowCount(statement.stmt, &affected);
    return affected;
}

// A record source is sent prepared where the driver takes that: a server
// that prepares (PostgreSQL's extended protocol) runs one statement only,
// so a second one the scanner missed fails instead of running. typed gets
// the SQLite ODBC driver's types for columns it types from the first row.
SQLRETURN prepare(const std::shared_ptr<OdbcHandles>& handles, std::unique_ptr<OdbcStatement>& prepared,
                  const QString& source, std::vector<OdbcColumnType>& typed)
{
    // The SQLite driver refuses a ";" with a comment after it ("only one SQL
    // statement allowed"), and the copies below put the source inside
    // another statement, where no ";" may stand.
    const QString statement = handles->sqliteDriver ? soleStatement(source, "SQLite") : source;
    SQLRETURN rc = SQLPrepareW(prepared->stmt, wide(statement), SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    // Stepping, the SQLite ODBC driver gives a column without a declared
    // type no type of its first row, so that is read before, from a copy
    // of the source cut to it. Where the copy does not run, the source is
    // read whole as the driver types it then: a static cursor makes it do
    // that, and a prepared statement's cursor type is fixed, so it is
    // prepared again on a statement of its own.
    if (handles->sqliteDriver) {
        const std::vector<SQLUSMALLINT> untyped = sqliteColumnsTypedByFirstRow(prepared->stmt);
        if (!untyped.empty()) {
            SQLSMALLINT count = 0;
            SQLNumResultCols(prepared->stmt, &count);
            if (auto types = sqliteFirstRowTypes(handles, statement, untyped, count)) {
                typed = std::move(*types);
            } else {
                prepared = std::make_unique<OdbcStatement>(handles);
                SQLSetStmtAttr(prepared->stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC),
                               0);
                rc = SQLPrepareW(prepared->stmt, wide(statement), SQL_NTS);
                // Read whole as the driver types it: its cells are not wrapped.
                return rc;
            }
        }
        // Each cell as it is stored, whatever its column's type.
        if (auto cells = sqliteStoredCells(handles, prepared->stmt, statement, typed)) {
            prepared = std::move(cells->statement);
            typed = std::move(cells->types);
        }
    }
    return rc;
}

SQLRETURN prepareAndExecute(const std::shared_ptr<OdbcHandles>& handles, std::unique_ptr<OdbcStatement>& prepared,
                            const QString& statement, std::vector<OdbcColumnType>& typed)
{
    const WithoutAddedCursor plain(*handles, statement);
    // No ";" but at its end: no driver or server can split a second
    // statement from it, so the call that runs at once runs just what the
    // prepared one would, in one round trip instead of three or four.
    if (handles->runsInOneCall && !maySeveralStatements(statement))
        return SQLExecDirectW(prepared->stmt, wide(statement), SQL_NTS);
    const SQLRETURN rc = prepare(handles, prepared, statement, typed);
    if (!SQL_SUCCEEDED(rc))
        return rc;
    return SQLExecute(prepared->stmt);
}

// A database whose tables live in schemas (or databases) of which the
// driver's own listing gives names that do not open: its catalog is read
// as the native backend reads it, so both list the same names.
enum class CatalogDialect { None, Postgres, Mariadb };

CatalogDialect catalogDialect(const QString& dbms)
{
    if (dbms.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
        return CatalogDialect::Postgres;
    if (dbms.compare("MySQL", Qt::CaseInsensitive) == 0 || dbms.compare("MariaDB", Qt::CaseInsensitive) == 0)
        return CatalogDialect::Mariadb;
    return CatalogDialect::None;
}

std::atomic<bool> noTransactionLogged{false};
std::atomic<bool> refuseAutocommitOffForTesting{false};

class OdbcConnection : public Connection {
public:
    OdbcConnection(QString completeString, std::shared_ptr<OdbcHandles> handles, QString namesAs)
        : connectionString_(std::move(completeString)), handles_(std::move(handles)), namesAs_(std::move(namesAs))
    {
        // Asked once, while nothing runs: the answer never changes.
        dbmsName_ = namesAs_.isEmpty() ? infoText(handles_->dbc, SQL_DBMS_NAME) : namesAs_;
    }

    QString connectionString() const override { return connectionString_; }
    QString dbmsName() const override { return dbmsName_; }
    SqlReading sqlReading() override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        return sessionReading(handles).value_or(sqlReadingFor(dbmsName_));
    }

    void cancel() override
    {
        std::shared_ptr<OdbcHandles> handles;
        {
            std::lock_guard lock(handlesMutex_);
            handles = handles_;
        }
        if (handles)
            handles->cancel();
    }

    qint64 execute(const QString& statementText) override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        OdbcStatement statement(handles);
        if (isTransactionStatement(statementText))
            handles->transactionStatementsRun = true;
        const SQLRETURN rc = execDirect(*handles, statement.stmt, statementText);
        return rowsAffected(statement, rc);
    }

    std::vector<TableInfo> tables() override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        if (catalogDialect(infoText(handles->dbc, SQL_DBMS_NAME)) != CatalogDialect::None)
            return listedTables(catalog(handles));
        // The SQLite ODBC driver calls its own sqlite_% tables "TABLE"; they are
        // system tables, as the SQLite backend reports them.
        const bool sqlite = handles->sqliteDriver;
        // That driver lists no tables, and no error, for a file that is not a
        // database ("file is not a database"): a first read of the schema says it.
        if (sqlite) {
            OdbcStatement schema(handles);
            schema.checked(execDirect(*handles, schema.stmt, "select count(*) from sqlite_master"),
                           "Reading the schema");
        }
        OdbcStatement statement(handles);
        statement.checked(SQLTablesW(statement.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
                          "Listing the tables");
        std::vector<TableInfo> result;
        for (;;) {
            const SQLRETURN rc = SQLFetch(statement.stmt);
            if (rc == SQL_NO_DATA)
                break;
            statement.checked(rc, "Listing the tables");
            TableInfo table{column(statement, 3), column(statement, 4)};
            if (sqlite && table.name.startsWith("sqlite_", Qt::CaseInsensitive))
                table.type = "SYSTEM TABLE";
            result.push_back(table);
        }
        return result;
    }

    Recordset openRecordset(const QString& recordSource, Recordset::FetchListener listener) override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        refuseBeforeSending(handles, recordSource);
        auto statement = std::make_unique<OdbcStatement>(handles);
        std::vector<OdbcColumnType> typed;
        OdbcRefetch refetch;
        SQLRETURN rc = SQL_ERROR;
        try {
            rc = readsThroughOwnCursor(*handles, recordSource)
                ? openOwnCursor(*handles, *statement, recordSource, refetch)
                : prepareAndExecute(handles, statement, recordSource, typed);
        } catch (const Error&) {
            statement.reset();
            handles->rollback();
            throw;
        }
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
            const QString description =
                diagnostics(SQL_HANDLE_STMT, statement->stmt, "Opening the record source failed.");
            statement.reset();
            handles->rollback();
            throw Error(description);
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement->stmt, &columns);
        // A transaction begun for the program's own cursor ends with it.
        const bool inOwnTransaction = refetch.inOwnTransaction;
        if (columns == 0) {
            statement.reset();
            if (inOwnTransaction)
                handles->ownCursorEnded(false);
            handles->rollback();
            return Recordset();
        }
        std::unique_ptr<Cursor> cursor;
        try {
            cursor = makeOdbcCursor(handles, std::move(statement), recordSource, typed, std::move(refetch));
        } catch (const Error&) {
            if (inOwnTransaction)
                handles->ownCursorEnded(true);
            handles->rollback();
            throw;
        }
        return Recordset(std::move(cursor), recordSource, std::move(listener));
    }

    // Described once prepared; a driver that describes a statement only
    // once it has run (0 columns, or a failure) runs it, and no row is
    // fetched. The prepared statement is never run where it describes.
    std::vector<Field> fieldsOf(const QString& recordSource) override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        refuseBeforeSending(handles, recordSource);
        auto statement = std::make_unique<OdbcStatement>(handles);
        std::vector<Field> fields;
        try {
            const WithoutAddedCursor plain(*handles, recordSource);
            std::vector<OdbcColumnType> typed;
            SQLRETURN rc = prepare(handles, statement, recordSource, typed);
            statement->checked(rc, "Opening the record source");
            SQLSMALLINT columns = 0;
            if (!SQL_SUCCEEDED(SQLNumResultCols(statement->stmt, &columns)) || columns == 0) {
                rc = SQLExecute(statement->stmt);
                if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc))
                    throw Error(diagnostics(SQL_HANDLE_STMT, statement->stmt, "Opening the record source failed."));
            }
            fields = describeOdbcFields(*statement, typed);
        } catch (const Error&) {
            statement.reset();
            handles->rollback();
            throw;
        }
        statement.reset();
        handles->rollback();
        return fields;
    }

    QString recordSourceForTable(const QString& table) override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        const QString dbms = namesAs_.isEmpty() ? infoText(handles->dbc, SQL_DBMS_NAME) : namesAs_;
        if (catalogDialect(dbms) != CatalogDialect::None) {
            const std::vector<CatalogTable> tables = catalog(handles);
            return "select * from " + identifierForListed(table, tables, identifierRules(handles));
        }
        SQLUSMALLINT identifierCase = SQL_IC_SENSITIVE;
        if (!SQL_SUCCEEDED(
                SQLGetInfoW(handles->dbc, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr)))
            identifierCase = SQL_IC_SENSITIVE;
        const UnquotedNames unquoted = identifierCase == SQL_IC_LOWER ? UnquotedNames::Lowered
            : identifierCase == SQL_IC_UPPER                          ? UnquotedNames::Uppered
                                                                      : UnquotedNames::KeptAsWritten;
        // Asked only where brackets do not serve: MDBTools leaves its quote
        // character unterminated, and the driver manager reads on past it.
        const QString quote = dbmsTakesBrackets(dbms) ? QString() : infoText(handles->dbc, SQL_IDENTIFIER_QUOTE_CHAR);
        return odbcRecordSource(table, dbms, quote, unquoted);
    }

    void close() override
    {
        std::lock_guard lock(handlesMutex_);
        handles_.reset();
    }

    qint64 executeBound(const QString& text, const std::vector<Parameter>& parameters) override
    {
        auto handles = writable();
        std::lock_guard lock(handles->busy);
        OdbcStatement statement(handles);
        BoundParameters bound(*handles, statement, parameters);
        const SQLRETURN rc = SQLExecDirectW(statement.stmt, wide(text), SQL_NTS);
        return rowsAffected(statement, rc);
    }

    Recordset openBound(const QString& text, const std::vector<Parameter>& parameters) override
    {
        auto handles = writable();
        std::lock_guard lock(handles->busy);
        const WithoutAddedCursor plain(*handles, text);
        auto statement = std::make_unique<OdbcStatement>(handles);
        BoundParameters bound(*handles, *statement, parameters);
        const SQLRETURN rc = SQLExecDirectW(statement->stmt, wide(text), SQL_NTS);
        if (rc != SQL_NO_DATA)
            statement->checked(rc, "Running the statement");
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement->stmt, &columns);
        if (columns == 0)
            return Recordset();
        Recordset rows(makeOdbcCursor(handles, std::move(statement), text), text);
        rows.waitForFetch();
        return rows;
    }

    void beginTransaction() override
    {
        auto handles = writable();
        std::lock_guard lock(handles->busy);
        check(SQLSetConnectAttr(handles->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, handles->dbc, "Beginning a transaction");
    }
    void commitTransaction() override { endTransaction(SQL_COMMIT); }
    void rollbackTransaction() override { endTransaction(SQL_ROLLBACK); }

private:
    // The handles of a connection that may write; a read-only one refuses.
    std::shared_ptr<OdbcHandles> writable() const
    {
        auto handles = live();
        if (handles->readOnly)
            throw readOnlyRunsNoWrites();
        return handles;
    }

    void endTransaction(SQLSMALLINT completion)
    {
        auto handles = writable();
        std::lock_guard lock(handles->busy);
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, handles->dbc, completion);
        const QString failure =
            SQL_SUCCEEDED(rc) ? QString() : diagnostics(SQL_HANDLE_DBC, handles->dbc, "Ending the transaction failed.");
        // Back in autocommit, as every other statement of the connection runs.
        SQLSetConnectAttr(handles->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        if (!failure.isEmpty())
            throw Error(failure);
    }

    // A statement's parameters bound, the buffers they are read from kept
    // until it has run.
    class BoundParameters {
    public:
        BoundParameters(const OdbcHandles& handles, OdbcStatement& statement, const std::vector<Parameter>& parameters)
        {
            const std::size_t n = parameters.size();
            integers_.resize(n);
            reals_.resize(n);
            bytes_.resize(n);
            lengths_.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                const Value& value = parameters[i].value;
                const auto at = static_cast<SQLUSMALLINT>(i + 1);
                SQLRETURN rc;
                if (value.isNull()) {
                    lengths_[i] = SQL_NULL_DATA;
                    rc = SQLBindParameter(statement.stmt, at, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr,
                                          0, &lengths_[i]);
                } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
                           || value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::UInt) {
                    integers_[i] = value.toLongLong();
                    rc = SQLBindParameter(statement.stmt, at, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                          &integers_[i], 0, nullptr);
                } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
                    reals_[i] = value.toDouble();
                    rc = SQLBindParameter(statement.stmt, at, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                          &reals_[i], 0, nullptr);
                } else if (value.typeId() == QMetaType::QByteArray && !parameters[i].textBytes) {
                    bytes_[i] = value.toByteArray();
                    lengths_[i] = bytes_[i].size();
                    rc = SQLBindParameter(statement.stmt, at, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                          static_cast<SQLULEN>(std::max<qsizetype>(bytes_[i].size(), 1)), 0,
                                          bytes_[i].data(), lengths_[i], &lengths_[i]);
                } else if (handles.textAsUtf8 || parameters[i].textBytes) {
                    // UTF-8 where the driver reads text so; bytes as they are.
                    bytes_[i] =
                        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
                    lengths_[i] = bytes_[i].size();
                    rc = SQLBindParameter(statement.stmt, at, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                                          static_cast<SQLULEN>(std::max<qsizetype>(bytes_[i].size(), 1)), 0,
                                          bytes_[i].data(), lengths_[i], &lengths_[i]);
                } else {
                    const QString text = value.toString();
                    bytes_[i] = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                    lengths_[i] = bytes_[i].size();
                    rc = SQLBindParameter(statement.stmt, at, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR,
                                          static_cast<SQLULEN>(std::max<qsizetype>(text.size(), 1)), 0,
                                          bytes_[i].data(), lengths_[i], &lengths_[i]);
                }
                statement.checked(rc, "Binding a parameter");
            }
        }

    private:
        std::vector<SQLBIGINT> integers_;
        std::vector<double> reals_;
        std::vector<QByteArray> bytes_;
        std::vector<SQLLEN> lengths_;
    };

    std::shared_ptr<OdbcHandles> live() const
    {
        std::lock_guard lock(handlesMutex_);
        if (!handles_)
            throw Error("Operation is not allowed when the object is closed.");
        return handles_;
    }

    // Proven before anything is sent: what the server ran could not be
    // taken back where the source commits for itself. Each database by its
    // own reading of the session; on a read-only connection a server runs
    // only what reads, and through the SQLite driver SQLite's own parser
    // decides, as on the embedded backend.
    static void refuseBeforeSending(const std::shared_ptr<OdbcHandles>& handles, const QString& recordSource)
    {
        // One statement in every reading, on a connection that may change
        // things: nothing to refuse, and no round trip to ask the session.
        if (!handles->readOnly && !maySeveralStatements(recordSource))
            return;
        const std::optional<SqlReading> reading = sessionReading(handles);
        if (!reading) {
            if (statementCount(recordSource) > 1)
                throw holdsMoreThanOneStatement(recordSource);
            if (handles->readOnly && recordSourceMayChange(recordSource))
                throw wouldChangeTheDatabase(recordSource);
            return;
        }
        if (statementCount(recordSource, *reading) > 1)
            throw holdsMoreThanOneStatement(recordSource);
        if (!handles->readOnly)
            return;
        if (reading->dialect == SqlDialect::SQLite) {
            if (handles->sqliteFile)
                proveSqliteRecordSourceReads(*handles->sqliteFile, soleStatement(recordSource, "SQLite"));
            else if (recordSourceMayChange(recordSource))
                throw wouldChangeTheDatabase(recordSource);
        } else if (!recordSourceOnlyReads(recordSource, *reading)) {
            throw wouldChangeTheDatabase(recordSource);
        }
    }

    // How the session reads a text now: PostgreSQL's standard_conforming_strings
    // and MariaDB's sql_mode are asked each time, as a statement may change
    // them; nothing for a database of no known reading. Where the session
    // does not answer, the reading that lets a backslash escape, which a
    // server in doubt is read as.
    static std::optional<SqlReading> sessionReading(const std::shared_ptr<OdbcHandles>& handles)
    {
        std::optional<SqlReading> reading = readingFor(infoText(handles->dbc, SQL_DBMS_NAME));
        if (!reading || reading->dialect == SqlDialect::SQLite)
            return reading;
        const bool postgres = reading->dialect == SqlDialect::PostgreSQL;
        const std::optional<QString> setting =
            firstValue(handles, postgres ? "show standard_conforming_strings" : "select @@session.sql_mode");
        if (postgres)
            return postgresReading(setting.value_or("off").compare("off", Qt::CaseInsensitive) != 0);
        return mariadbReading(setting.value_or(QString()));
    }

    // The first value of a statement's first row; nothing when it fails.
    static std::optional<QString> firstValue(const std::shared_ptr<OdbcHandles>& handles, const QString& text)
    {
        OdbcStatement statement(handles);
        if (!SQL_SUCCEEDED(execDirect(*handles, statement.stmt, text)) || !SQL_SUCCEEDED(SQLFetch(statement.stmt)))
            return std::nullopt;
        try {
            return column(statement, 1);
        } catch (const Error&) {
            return std::nullopt;
        }
    }

    // The rows of a catalog query, each value as text; nothing when failOk
    // and the server refuses it. Nothing of it is kept on a read-only
    // connection, whose transaction it ends.
    static std::optional<std::vector<QStringList>> rowsOf(const std::shared_ptr<OdbcHandles>& handles,
                                                          const QString& text, bool failOk = false)
    {
        std::vector<QStringList> rows;
        try {
            OdbcStatement statement(handles);
            statement.checked(execDirect(*handles, statement.stmt, text), "Reading the catalog");
            SQLSMALLINT columns = 0;
            SQLNumResultCols(statement.stmt, &columns);
            for (;;) {
                const SQLRETURN rc = SQLFetch(statement.stmt);
                if (rc == SQL_NO_DATA)
                    break;
                statement.checked(rc, "Reading the catalog");
                QStringList row;
                for (SQLSMALLINT c = 1; c <= columns; ++c)
                    row << column(statement, static_cast<SQLUSMALLINT>(c));
                rows.push_back(row);
            }
        } catch (const Error&) {
            handles->rollback();
            if (failOk)
                return std::nullopt;
            throw;
        }
        handles->rollback();
        return rows;
    }

    static std::vector<CatalogTable> catalog(const std::shared_ptr<OdbcHandles>& handles)
    {
        const bool postgres = catalogDialect(infoText(handles->dbc, SQL_DBMS_NAME)) == CatalogDialect::Postgres;
        return catalogFromRows(*rowsOf(handles, postgres ? PostgresCatalogStatement : MariadbCatalogStatement));
    }

    // Asked once: the words do not change while the server runs.
    const IdentifierRules& identifierRules(const std::shared_ptr<OdbcHandles>& handles)
    {
        if (!rules_) {
            const bool postgres = catalogDialect(infoText(handles->dbc, SQL_DBMS_NAME)) == CatalogDialect::Postgres;
            const auto rows =
                rowsOf(handles, postgres ? PostgresReservedWordsStatement : MariadbKeywordsStatement, !postgres);
            QStringList words;
            for (const QStringList& row : rows.value_or(std::vector<QStringList>{}))
                words << row[0];
            rules_ = postgres ? postgresIdentifierRules(words) : mariadbIdentifierRules(words, rows.has_value());
        }
        return *rules_;
    }

    static QString column(OdbcStatement& statement, SQLUSMALLINT n)
    {
        SQLWCHAR buffer[1024] = {};
        SQLLEN indicator = 0;
        statement.checked(SQLGetData(statement.stmt, n, SQL_C_WCHAR, buffer, sizeof buffer, &indicator),
                          "Reading a value");
        if (indicator == SQL_NULL_DATA)
            return {};
        return fromWideTerminated(buffer, std::size(buffer) - 1);
    }

    QString connectionString_;
    // Guarded for cancel(), which comes from any thread.
    mutable std::mutex handlesMutex_;
    std::shared_ptr<OdbcHandles> handles_;
    QString namesAs_;
    QString dbmsName_;
    std::optional<IdentifierRules> rules_;
};

// Where the server can refuse changes itself, it is asked to, so a change
// hidden where the first word does not show it ("with d as (delete ...)")
// fails with the server's own message instead of running to be rolled back.
// psqlODBC, for one, ignores SQL_ATTR_ACCESS_MODE.
void askServerForReadOnly(const std::shared_ptr<OdbcHandles>& handles)
{
    const QString dbms = infoText(handles->dbc, SQL_DBMS_NAME);
    QString statement;
    if (dbms.compare("SQLite", Qt::CaseInsensitive) == 0)
        statement = "pragma query_only = 1"; // SQLite then refuses every change itself
    else if (dbms.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
        statement = "set session characteristics as transaction read only";
    else if (dbms.compare("MySQL", Qt::CaseInsensitive) == 0 || dbms.compare("MariaDB", Qt::CaseInsensitive) == 0)
        statement = "set session transaction read only";
    if (statement.isEmpty())
        return;
    OdbcStatement set(handles);
    // Not every version takes it; the rolled-back transaction still holds.
    SQLExecDirectW(set.stmt, wide(statement), SQL_NTS);
}

// The first value of a query's first row as the driver's SQL_C_CHAR bytes,
// a short value whole; none for NULL or a query that fails.
std::optional<QByteArray> firstValueBytes(const std::shared_ptr<OdbcHandles>& handles, const char* query)
{
    OdbcStatement statement(handles);
    if (!SQL_SUCCEEDED(SQLExecDirectW(statement.stmt, wide(query), SQL_NTS))
        || !SQL_SUCCEEDED(SQLFetch(statement.stmt)))
        return std::nullopt;
    char bytes[64] = {};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement.stmt, 1, SQL_C_CHAR, bytes, sizeof bytes, &indicator))
        || indicator == SQL_NULL_DATA)
        return std::nullopt;
    return QByteArray(bytes, static_cast<qsizetype>(qstrnlen(bytes, sizeof bytes - 1)));
}

// Whether the server sends text in UTF-8 (utf8mb4, or utf8mb3), as the
// connection's character set (CHARSET) makes it: then SQL_C_CHAR gives a
// value's bytes as they are, where the connector's SQL_C_WCHAR gives short
// lengths. Whatever set it, a DSN or the string, the server says.
bool resultsInUtf8(const std::shared_ptr<OdbcHandles>& handles)
{
    const auto name = firstValueBytes(handles, "select @@character_set_results");
    return name && name->startsWith("utf8");
}

// Whether psqlODBC hands text on as SQL_C_CHAR in the UTF-8 the server
// sends, which spares it a conversion to UTF-16 a value and the program
// one back. It converts to the locale's character set instead where that
// is another (LC_CTYPE, PGCLIENTENCODING), so a value says which it does.
bool passesTextAsUtf8(const std::shared_ptr<OdbcHandles>& handles)
{
    return firstValueBytes(handles, "select chr(233)") == QByteArray("\xC3\xA9");
}

// psqlODBC fixes DateStyle itself and nothing else; the native path's other
// settings are made here too, so both paths read one text.
void fixPostgresSettings(const std::shared_ptr<OdbcHandles>& handles)
{
    if (infoText(handles->dbc, SQL_DBMS_NAME).compare("PostgreSQL", Qt::CaseInsensitive) != 0)
        return;
    for (const char* setting : PostgresSessionSettings) {
        OdbcStatement set(handles);
        // A server without the setting has only the one form.
        SQLExecDirectW(set.stmt, wide(setting), SQL_NTS);
    }
    // As the native path learns it: lc_monetary decides how many of money's
    // stored digits are cents. A server without money has none to read.
    handles->postgresMoneyDigits = 2;
    OdbcStatement scale(handles);
    SQLINTEGER digits = 0;
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLExecDirectW(scale.stmt, wide("select scale('1'::money::numeric)"), SQL_NTS))
        && SQL_SUCCEEDED(SQLFetch(scale.stmt))
        && SQL_SUCCEEDED(SQLGetData(scale.stmt, 1, SQL_C_SLONG, &digits, sizeof digits, &indicator))
        && indicator != SQL_NULL_DATA)
        handles->postgresMoneyDigits = digits;
}

// The file of the SQLite driver's main database, as its engine names it,
// by its bytes, which need not be UTF-8.
std::optional<QString> sqliteMainFile(const std::shared_ptr<OdbcHandles>& handles)
{
    OdbcStatement statement(handles);
    if (!SQL_SUCCEEDED(SQLExecDirectW(statement.stmt,
                                      wide("select cast(file as blob) from pragma_database_list where name = 'main'"),
                                      SQL_NTS))
        || !SQL_SUCCEEDED(SQLFetch(statement.stmt)))
        return std::nullopt;
    char buffer[4096] = {};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement.stmt, 1, SQL_C_BINARY, buffer, sizeof buffer, &indicator))
        || indicator > static_cast<SQLLEN>(sizeof buffer))
        return std::nullopt;
    if (indicator == SQL_NULL_DATA || indicator <= 0)
        return QString();
    return fromPathBytes(QByteArray(buffer, static_cast<qsizetype>(indicator)));
}

} // namespace

void setOdbcRefusesTransactionsForTesting(bool refuse)
{
    refuseAutocommitOffForTesting = refuse;
    noTransactionLogged = false;
}

namespace {

// Whether a failed login asks for a password: the standard's "invalid
// authorization" state, or a driver that words it (psqlODBC's
// "fe_sendauth: no password supplied" comes as 08001).
bool loginWantsPassword(SQLHDBC dbc)
{
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_DBC, dbc, record, state, &native, text,
                                          static_cast<SQLSMALLINT>(std::size(text)), &length)))
            break;
        if (fromWide(state, 5) == "28000"
            || fromWide(text, std::min<qsizetype>(length, std::size(text) - 1))
                   .contains("password", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::shared_ptr<Connection> openOdbcWith(const QString& userConnectionString, Access access, const QString& namesAs,
                                         bool passwordLeftOut)
{
    checkBeforeOdbcConnect(userConnectionString);
    // psqlODBC and MariaDB's connector would otherwise read every row of a
    // result into memory at once.
    const QString withCursorFetch = withPostgresCursorFetch(userConnectionString);
    const QString odbcConnectionString = withSqliteStepping(
        withSqliteBusyTimeout(withMariadbConnectTimeout(withMariadbCharset(withMariadbStreaming(withCursorFetch)))));
    auto handles = std::make_shared<OdbcHandles>();
    // Drivers that take it (psqlODBC) wait no longer for a server; MariaDB's
    // is given its own key above.
    SQLSetConnectAttr(handles->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(ConnectTimeoutSeconds)), 0);
    // A hint the driver may ignore; the rolled-back transaction below is what holds.
    if (access == Access::ReadOnly)
        SQLSetConnectAttr(handles->dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    QString completeString = odbcConnectionString;
    SQLRETURN rc = SQL_ERROR;
    const auto connectStarted = std::chrono::steady_clock::now();
    if (holdsPathBytes(odbcConnectionString)) {
        // A path that is no UTF-8 keeps its bytes only through the narrow
        // call: the driver manager would spell UTF-16 for an ANSI driver
        // (the SQLite one) as UTF-8.
        const QByteArray bytes = toPathBytes(odbcConnectionString);
        SQLCHAR complete[4096] = {};
        SQLSMALLINT completeLength = 0;
        rc = SQLDriverConnect(handles->dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(bytes.constData())),
                              SQL_NTS, complete, static_cast<SQLSMALLINT>(std::size(complete)), &completeLength,
                              SQL_DRIVER_NOPROMPT);
        if (completeLength > 0)
            completeString = fromPathBytes(QByteArray(reinterpret_cast<const char*>(complete),
                                                      std::min<qsizetype>(completeLength, std::size(complete) - 1)));
    } else {
        SQLWCHAR complete[4096] = {};
        SQLSMALLINT completeLength = 0;
        rc = SQLDriverConnectW(handles->dbc, nullptr, wide(odbcConnectionString), SQL_NTS, complete,
                               static_cast<SQLSMALLINT>(std::size(complete)), &completeLength, SQL_DRIVER_NOPROMPT);
        if (completeLength > 0)
            completeString = fromWideTerminated(complete, std::size(complete) - 1);
    }
    if (passwordLeftOut && !SQL_SUCCEEDED(rc) && loginWantsPassword(handles->dbc))
        throw PasswordNeeded(diagnostics(SQL_HANDLE_DBC, handles->dbc, "Connecting failed."));
    if (!SQL_SUCCEEDED(rc))
        throw Error(connectFailure(diagnostics(SQL_HANDLE_DBC, handles->dbc, "Connecting failed."), connectStarted));
    handles->connected = true;
    handles->cursorFetchAdded = withCursorFetch != userConnectionString;
    if (handles->cursorFetchAdded)
        handles->cursorFetchRows = postgresFetchRows(completeString);
    const bool sqlite = infoText(handles->dbc, SQL_DBMS_NAME).compare("SQLite", Qt::CaseInsensitive) == 0;
    handles->sqliteDriver = sqlite;
    if (sqlite && access == Access::ReadOnly)
        handles->sqliteFile = sqliteMainFile(handles);
    if (sqlite)
        handles->cancelByInterrupter();
    if (!SQL_SUCCEEDED(SQLGetInfoW(handles->dbc, SQL_GETDATA_EXTENSIONS, &handles->getDataExtensions,
                                   sizeof handles->getDataExtensions, nullptr)))
        handles->getDataExtensions = 0;
    // MariaDB's connector (3.1) claims both, but once SQLSetPos has moved to
    // another row of a block SQLGetData answers SQL_NO_DATA for a column it
    // read on the row before: its rows come one at a time. They are still
    // bound (a call a row, not a call a cell) where text comes as UTF-8: a
    // bound UTF-16 buffer that cuts a value inside a surrogate pair fails the
    // whole fetch ("Ansi to Unicode conversion error"), so there every value
    // is read with SQLGetData alone.
    if (infoText(handles->dbc, SQL_DRIVER_NAME).contains("maodbc", Qt::CaseInsensitive)) {
        handles->textAsUtf8 = resultsInUtf8(handles);
        handles->getDataExtensions &= ~static_cast<SQLUINTEGER>(SQL_GD_BLOCK);
        if (!handles->textAsUtf8)
            handles->getDataExtensions &= ~static_cast<SQLUINTEGER>(SQL_GD_BOUND);
    }
    if (infoText(handles->dbc, SQL_DRIVER_NAME).contains("psqlodbc", Qt::CaseInsensitive)) {
        handles->nonCharacterTextAsChar = true;
        handles->textAsUtf8 = passesTextAsUtf8(handles);
    }
    // Both run such a call as a prepared statement still, unnamed, in one
    // send: PostgreSQL's extended protocol, MariaDB's binary one.
    const QString driverName = infoText(handles->dbc, SQL_DRIVER_NAME);
    handles->runsInOneCall =
        driverName.contains("psqlodbc", Qt::CaseInsensitive) || driverName.contains("maodbc", Qt::CaseInsensitive);
    // MDBTools answers SQL_DRIVER_NAME with an error; its DBMS name is its own.
    handles->bindsNothing = infoText(handles->dbc, SQL_DBMS_NAME).compare("MDBTOOLS", Qt::CaseInsensitive) == 0
        || odbcDriverNamed(ConnectionString(odbcConnectionString), {"mdbtools"});
    // Committed at once: no transaction has begun yet.
    fixPostgresSettings(handles);
    if (access == Access::ReadOnly) {
        // Before the transaction starts: a rollback would undo the setting.
        askServerForReadOnly(handles);
        handles->readOnly = true;
        // The SQLite ODBC driver steps rows only outside a transaction it
        // began itself: there the transaction is this program's own.
        if (refuseAutocommitOffForTesting)
            handles->rolledBack = false;
        else if (sqlite)
            handles->rolledBack = handles->ownTransaction = true;
        else
            handles->rolledBack = SQL_SUCCEEDED(SQLSetConnectAttr(handles->dbc, SQL_ATTR_AUTOCOMMIT,
                                                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
        if (handles->ownTransaction)
            handles->beginOwnTransaction();
        // A driver without transactions (a read-only Access driver) still
        // lists and opens: the scanner's refusal and the driver's read-only
        // mode hold there alone.
        if (!handles->rolledBack && !noTransactionLogged.exchange(true)) {
            LogError("Connection", "Open",
                     "The driver takes no transaction, so a read-only connection relies on refusing every "
                     "statement that may change the database and on the driver's read-only mode: "
                         + diagnostics(SQL_HANDLE_DBC, handles->dbc, "autocommit cannot be turned off."));
        }
    }
    return std::make_shared<OdbcConnection>(completeString, std::move(handles), namesAs);
}

} // namespace

std::shared_ptr<Connection> openOdbc(const QString& userConnectionString, Access access, const QString& namesAs)
{
    const ConnectionString parsed(userConnectionString);
    // A password its DSN sets is not left out; the SQLite and MDBTools
    // drivers take none.
    if (!parsed.leavesPasswordOut() || odbcKeySet(parsed, {"PWD", "Password"})
        || odbcDriverNamed(parsed, {"sqlite", "mdb"}))
        return openOdbcWith(userConnectionString, access, namesAs, false);
    return openLeavingPasswordOut(userConnectionString, [&](const std::optional<QString>& password) {
        if (!password)
            return openOdbcWith(userConnectionString, access, namesAs, true);
        return openOdbcWith(withOdbcKeys(userConnectionString, "PWD=" + connectionStringBraced(*password) + ";"),
                            access, namesAs, false);
    });
}

} // namespace fq
