#include "data/OdbcBackend.h"

#include "common/Error.h"
#include "data/ConnectionString.h"
#include "data/Cursor.h"
#include "data/OdbcChecks.h"
#include "data/TypeCodes.h"

#include <QRegularExpression>
#include <QStringList>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <mutex>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC is expected to use UTF-16 SQLWCHAR");

namespace fq {

namespace {

SQLWCHAR* wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The driver's diagnostic records, joined; never a bare return code.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    QStringList messages;
    for (SQLSMALLINT record = 1; record <= 20; ++record) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                            static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const QString message = fromWide(text, std::min<qsizetype>(length, std::size(text) - 1)).trimmed();
        if (!message.isEmpty() && !messages.contains(message))
            messages << message;
    }
    return messages.isEmpty() ? fallback : messages.join("\n");
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what)
{
    if (!SQL_SUCCEEDED(rc))
        throw Error(diagnostics(handleType, handle, QString::fromLatin1(what) + " failed."));
}

// Environment and connection handles, shared by the connection and its
// cursors so a recordset still fetching keeps the connection open.
class OdbcHandles {
public:
    OdbcHandles()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            throw Error("The ODBC driver manager could not be started.");
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "Allocating an ODBC connection");
    }
    ~OdbcHandles()
    {
        if (connected) {
            // Many drivers refuse to disconnect inside a transaction.
            if (readOnly)
                SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    OdbcHandles(const OdbcHandles&) = delete;
    OdbcHandles& operator=(const OdbcHandles&) = delete;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    // Every statement runs in a transaction that is rolled back (Access::ReadOnly).
    bool readOnly = false;
    // This program, not the user, had psqlODBC fetch through a cursor.
    bool cursorFetchAdded = false;
    // One statement at a time on a connection: many drivers allow no more.
    std::recursive_mutex busy;

    // Ends a read-only connection's transaction; nothing it did is kept.
    void rollback()
    {
        if (!readOnly)
            return;
        std::lock_guard lock(busy);
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    }
};

class Statement {
public:
    explicit Statement(const std::shared_ptr<OdbcHandles>& handles) : handles_(handles)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, handles->dbc, &stmt), SQL_HANDLE_DBC, handles->dbc,
              "Allocating an ODBC statement");
    }
    ~Statement()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void checked(SQLRETURN rc, const char* what) const
    {
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw Error(diagnostics(SQL_HANDLE_STMT, stmt, QString::fromLatin1(what) + " failed."));
    }

    SQLHSTMT stmt = SQL_NULL_HSTMT;

private:
    std::shared_ptr<OdbcHandles> handles_;
};

enum class Fetch { Integer, Real, Text, Binary };

class OdbcCursor : public Cursor {
public:
    OdbcCursor(std::shared_ptr<OdbcHandles> handles, std::unique_ptr<Statement> statement, QString source)
        : handles_(std::move(handles)), statement_(std::move(statement)), source_(std::move(source))
    {
        SQLSMALLINT columns = 0;
        statement_->checked(SQLNumResultCols(statement_->stmt, &columns), "Reading the result columns");
        for (SQLSMALLINT i = 1; i <= columns; ++i) {
            SQLWCHAR name[512] = {};
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            statement_->checked(SQLDescribeColW(statement_->stmt, static_cast<SQLUSMALLINT>(i), name,
                                                static_cast<SQLSMALLINT>(std::size(name)), &nameLength,
                                                &sqlType, &size, &digits, &nullable),
                                "Describing a result column");
            const AdoTypeInfo info = adoTypeForOdbc(sqlType, static_cast<qint64>(std::min<SQLULEN>(size, 2147483647)));
            fields_.push_back({fromWide(name, std::min<qsizetype>(nameLength, std::size(name) - 1)), info.type,
                               info.definedSize});
            fetchAs_.push_back(fetchKind(sqlType));
        }
    }

    ~OdbcCursor() override
    {
        std::lock_guard lock(handles_->busy);
        statement_.reset();
        // The fetch is over: a read-only connection holds no transaction
        // (nor the locks some databases take for it) past its rows.
        handles_->rollback();
    }

    const std::vector<Field>& fields() const override { return fields_; }

    bool fetch(RowWriter& row) override
    {
        std::lock_guard lock(handles_->busy);
        const SQLRETURN rc = SQLFetch(statement_->stmt);
        if (rc == SQL_NO_DATA) {
            // A batch behind the rows ("select ...; drop ...") is an error
            // here, never a success; its work is rolled back with the rest.
            if (handles_->readOnly && SQL_SUCCEEDED(SQLMoreResults(statement_->stmt)))
                throw holdsMoreThanOneStatement(source_);
            return false;
        }
        statement_->checked(rc, "Fetching a row");
        for (std::size_t i = 0; i < fields_.size(); ++i)
            readColumn(static_cast<SQLUSMALLINT>(i + 1), fetchAs_[i], row);
        return true;
    }

private:
    static Fetch fetchKind(SQLSMALLINT sqlType)
    {
        switch (sqlType) {
        case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
            return Fetch::Integer;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
            return Fetch::Real;
        case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
            return Fetch::Binary;
        default:
            return Fetch::Text;
        }
    }

    void readColumn(SQLUSMALLINT column, Fetch kind, RowWriter& row)
    {
        SQLLEN indicator = 0;
        switch (kind) {
        case Fetch::Integer: {
            SQLBIGINT v = 0;
            statement_->checked(SQLGetData(statement_->stmt, column, SQL_C_SBIGINT, &v, sizeof v, &indicator), "Reading a value");
            if (indicator == SQL_NULL_DATA) row.null(); else row.integer(v);
            return;
        }
        case Fetch::Real: {
            double v = 0;
            statement_->checked(SQLGetData(statement_->stmt, column, SQL_C_DOUBLE, &v, sizeof v, &indicator), "Reading a value");
            if (indicator == SQL_NULL_DATA) row.null(); else row.real(v);
            return;
        }
        case Fetch::Binary:
        case Fetch::Text:
            readLong(column, kind, row);
            return;
        }
    }

    // Text and binary values come in pieces of any length.
    void readLong(SQLUSMALLINT column, Fetch kind, RowWriter& row)
    {
        const bool text = kind == Fetch::Text;
        const SQLSMALLINT cType = text ? SQL_C_WCHAR : SQL_C_BINARY;
        QByteArray bytes;
        char buffer[8192];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(statement_->stmt, column, cType, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            statement_->checked(rc, "Reading a value");
            if (indicator == SQL_NULL_DATA) {
                row.null();
                return;
            }
            qsizetype got;
            if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)))
                got = text ? static_cast<qsizetype>(sizeof buffer - sizeof(SQLWCHAR)) : static_cast<qsizetype>(sizeof buffer);
            else
                got = static_cast<qsizetype>(indicator);
            bytes.append(buffer, got);
            if (rc == SQL_SUCCESS)
                break;
        }
        if (text) {
            const QByteArray utf8 = fromWide(reinterpret_cast<const SQLWCHAR*>(bytes.constData()),
                                             bytes.size() / static_cast<qsizetype>(sizeof(SQLWCHAR))).toUtf8();
            row.text(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        } else {
            row.blob(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
    }

    std::shared_ptr<OdbcHandles> handles_;
    std::unique_ptr<Statement> statement_;
    QString source_;
    std::vector<Field> fields_;
    std::vector<Fetch> fetchAs_;
};

// Whether a statement's first word says it changes the database, so a
// read-only connection refuses it before it runs. Not a parser: what it
// misses is still rolled back.
bool namesAChange(const QString& statement)
{
    static const QRegularExpression firstWord(R"(^[\s(]*([A-Za-z]+))");
    static const QStringList changing = {
        "insert", "update", "delete", "merge", "upsert", "replace", "drop", "create", "alter",
        "truncate", "rename", "grant", "revoke", "comment", "copy", "vacuum", "reindex", "cluster",
        "refresh", "lock", "begin", "commit", "rollback", "end", "savepoint", "release", "start",
        "set", "reset", "discard", "do", "load", "import", "attach", "detach", "pragma"};
    const QRegularExpressionMatch match = firstWord.match(statement);
    return match.hasMatch() && changing.contains(match.captured(1).toLower());
}

// The first word of a statement, past blanks, parentheses and comments.
QString firstWord(const QString& statement)
{
    qsizetype i = 0;
    const qsizetype n = statement.size();
    for (;;) {
        while (i < n && (statement[i].isSpace() || statement[i] == '('))
            ++i;
        if (QStringView(statement).mid(i, 2) == u"--") {
            i = statement.indexOf('\n', i);
        } else if (QStringView(statement).mid(i, 2) == u"/*") {
            i = statement.indexOf("*/", i + 2);
            if (i >= 0)
                i += 2;
        } else {
            break;
        }
        if (i < 0)
            return {};
    }
    qsizetype end = i;
    while (end < n && statement[end].isLetter())
        ++end;
    return statement.mid(i, end - i);
}

// psqlODBC's own connection attribute, SQL_ATTR_PGOPT_USE_DECLAREFETCH: read
// as each statement is sent.
constexpr SQLINTEGER PsqlOdbcUseDeclareFetch = 65539;

// PostgreSQL refuses a cursor over a WITH that changes data ("with gone as
// (delete ...) select ..."), so a statement starting with WITH runs without
// the cursor this program asked psqlODBC for, its rows read whole as before.
class WithoutAddedCursor {
public:
    WithoutAddedCursor(const OdbcHandles& handles, const QString& statement)
        : dbc_(handles.dbc),
          active_(handles.cursorFetchAdded && firstWord(statement).compare("with", Qt::CaseInsensitive) == 0)
    {
        if (active_)
            SQLSetConnectAttr(dbc_, PsqlOdbcUseDeclareFetch, reinterpret_cast<SQLPOINTER>(SQLULEN{0}), 0);
    }
    ~WithoutAddedCursor()
    {
        if (active_)
            SQLSetConnectAttr(dbc_, PsqlOdbcUseDeclareFetch, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    }
    WithoutAddedCursor(const WithoutAddedCursor&) = delete;
    WithoutAddedCursor& operator=(const WithoutAddedCursor&) = delete;

private:
    SQLHDBC dbc_;
    bool active_;
};

// A statement run on its own; the cursor choice above applies.
SQLRETURN execDirect(const OdbcHandles& handles, SQLHSTMT stmt, const QString& statement)
{
    const WithoutAddedCursor plain(handles, statement);
    return SQLExecDirectW(stmt, wide(statement), SQL_NTS);
}

QString infoText(SQLHDBC dbc, SQLUSMALLINT info)
{
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, info, buffer, sizeof buffer, &length)))
        return {};
    return fromWide(buffer, std::min<qsizetype>(length / static_cast<qsizetype>(sizeof(SQLWCHAR)), std::size(buffer) - 1));
}

class OdbcConnection : public Connection {
public:
    OdbcConnection(QString completeString, std::shared_ptr<OdbcHandles> handles)
        : connectionString_(std::move(completeString)), handles_(std::move(handles))
    {
    }

    QString connectionString() const override { return connectionString_; }

    qint64 execute(const QString& statementText) override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        Statement statement(handles);
        const SQLRETURN rc = execDirect(*handles, statement.stmt, statementText);
        if (rc == SQL_NO_DATA)
            return 0;
        statement.checked(rc, "Running the statement");
        SQLLEN affected = -1;
        SQLRowCount(statement.stmt, &affected);
        return affected;
    }

    std::vector<TableInfo> tables() override
    {
        auto handles = live();
        std::lock_guard lock(handles->busy);
        Statement statement(handles);
        statement.checked(SQLTablesW(statement.stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
                          "Listing the tables");
        // The SQLite ODBC driver calls its own sqlite_% tables "TABLE"; they are
        // system tables, as the SQLite backend reports them.
        const bool sqlite = infoText(handles->dbc, SQL_DBMS_NAME).compare("SQLite", Qt::CaseInsensitive) == 0;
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
        if (handles->readOnly && namesAChange(recordSource))
            throw wouldChangeTheDatabase(recordSource);
        auto statement = std::make_unique<Statement>(handles);
        const SQLRETURN rc = execDirect(*handles, statement->stmt, recordSource);
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) {
            const QString description = diagnostics(SQL_HANDLE_STMT, statement->stmt, "Opening the record source failed.");
            statement.reset();
            handles->rollback();
            throw Error(description);
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement->stmt, &columns);
        if (columns == 0) {
            statement.reset();
            handles->rollback();
            return Recordset();
        }
        auto cursor = std::make_unique<OdbcCursor>(handles, std::move(statement), recordSource);
        return Recordset(std::move(cursor), recordSource, std::move(listener));
    }

    QString recordSourceForTable(const QString& table) override
    {
        auto handles = live();
        SQLUSMALLINT identifierCase = SQL_IC_SENSITIVE;
        if (!SQL_SUCCEEDED(SQLGetInfoW(handles->dbc, SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase,
                                       nullptr)))
            identifierCase = SQL_IC_SENSITIVE;
        const UnquotedNames unquoted = identifierCase == SQL_IC_LOWER ? UnquotedNames::Lowered
                                     : identifierCase == SQL_IC_UPPER ? UnquotedNames::Uppered
                                                                      : UnquotedNames::KeptAsWritten;
        return odbcRecordSource(table, infoText(handles->dbc, SQL_DBMS_NAME),
                                infoText(handles->dbc, SQL_IDENTIFIER_QUOTE_CHAR), unquoted);
    }

    void close() override { handles_.reset(); }

private:
    std::shared_ptr<OdbcHandles> live() const
    {
        if (!handles_)
            throw Error("Operation is not allowed when the object is closed.");
        return handles_;
    }

    static QString column(Statement& statement, SQLUSMALLINT n)
    {
        SQLWCHAR buffer[1024] = {};
        SQLLEN indicator = 0;
        statement.checked(SQLGetData(statement.stmt, n, SQL_C_WCHAR, buffer, sizeof buffer, &indicator), "Reading a value");
        if (indicator == SQL_NULL_DATA || indicator < 0)
            return {};
        return fromWide(buffer, std::min<qsizetype>(indicator / static_cast<qsizetype>(sizeof(SQLWCHAR)), std::size(buffer) - 1));
    }

    QString connectionString_;
    std::shared_ptr<OdbcHandles> handles_;
};

} // namespace

bool dbmsTakesBrackets(const QString& dbmsName)
{
    return dbmsName.compare("SQLite", Qt::CaseInsensitive) == 0
        || dbmsName.compare("Microsoft SQL Server", Qt::CaseInsensitive) == 0
        || dbmsName.compare("ACCESS", Qt::CaseInsensitive) == 0;
}

QString odbcRecordSource(const QString& table, const QString& dbmsName, const QString& quote,
                         UnquotedNames unquoted)
{
    if (dbmsTakesBrackets(dbmsName))
        return "select * from " + bracketedName(table, dbmsName);
    static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_]*$");
    const bool keptBare = unquoted == UnquotedNames::KeptAsWritten
                       || (unquoted == UnquotedNames::Lowered && table == table.toLower())
                       || (unquoted == UnquotedNames::Uppered && table == table.toUpper());
    if (keptBare && plain.match(table).hasMatch())
        return "select * from " + table;
    const QString q = quote.trimmed().isEmpty() ? QString("\"") : quote.trimmed();
    QString escaped = table;
    escaped.replace(q, q + q);
    return "select * from " + q + escaped + q;
}

namespace {

// A key of a section of odbc.ini or odbcinst.ini, as unixODBC finds it
// (the user's file, then the system's); empty when there is none.
QString iniSetting(const QString& section, const char* key, const char* file)
{
    const QByteArray name = section.toLocal8Bit();
    char buffer[4096] = {};
    const int length = SQLGetPrivateProfileString(name.constData(), key, "", buffer, sizeof buffer, file);
    if (length <= 0)
        return {};
    return QString::fromLocal8Bit(buffer, std::min<qsizetype>(length, sizeof buffer - 1));
}

// Rows psqlODBC asks the server for at a time when it fetches through a cursor.
constexpr int PostgresFetchRows = 1000;

} // namespace

QString withPostgresCursorFetch(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    const QString dsn = parsed.value("DSN").trimmed();
    const QString driver = parsed.has("Driver") ? parsed.value("Driver").trimmed()
                         : dsn.isEmpty()        ? QString()
                                                : iniSetting(dsn, "Driver", "odbc.ini");
    if (driver.isEmpty())
        return odbcConnectionString;
    // By its library (psqlodbcw.so, psqlodbca.so), named as the Driver or in
    // the driver's section of odbcinst.ini: other drivers for PostgreSQL may
    // read these keys otherwise.
    const auto isPsqlOdbc = [](const QString& library) { return library.contains("psqlodbc", Qt::CaseInsensitive); };
    if (!isPsqlOdbc(driver) && !isPsqlOdbc(iniSetting(driver, "Driver", "odbcinst.ini")))
        return odbcConnectionString;
    // The user's choice wins wherever it was made: in the string (psqlODBC
    // also reads B6, and CX holds it among other flags), in the data source
    // or in the driver's section.
    for (const char* key : {"UseDeclareFetch", "B6", "CX"}) {
        if (parsed.has(key) || (!dsn.isEmpty() && !iniSetting(dsn, key, "odbc.ini").isEmpty())
            || !iniSetting(driver, key, "odbcinst.ini").isEmpty())
            return odbcConnectionString;
    }
    QString result = odbcConnectionString;
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(';'))
        result += ';';
    result += "UseDeclareFetch=1;";
    if (!parsed.has("Fetch") && !parsed.has("A7"))
        result += "Fetch=" + QString::number(PostgresFetchRows) + ";";
    return result;
}

// Where the server can refuse changes itself, it is asked to, so a change
// hidden where the first word does not show it ("with d as (delete ...)")
// fails with the server's own message instead of running to be rolled back.
// psqlODBC, for one, ignores SQL_ATTR_ACCESS_MODE.
static void askServerForReadOnly(const std::shared_ptr<OdbcHandles>& handles)
{
    const QString dbms = infoText(handles->dbc, SQL_DBMS_NAME);
    QString statement;
    if (dbms.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
        statement = "set session characteristics as transaction read only";
    else if (dbms.compare("MySQL", Qt::CaseInsensitive) == 0 || dbms.compare("MariaDB", Qt::CaseInsensitive) == 0)
        statement = "set session transaction read only";
    if (statement.isEmpty())
        return;
    Statement set(handles);
    // Not every version takes it; the rolled-back transaction still holds.
    SQLExecDirectW(set.stmt, wide(statement), SQL_NTS);
}

std::shared_ptr<Connection> openOdbc(const QString& userConnectionString, Access access)
{
    checkBeforeOdbcConnect(userConnectionString);
    // psqlODBC would otherwise read every row of a result into memory at once.
    const QString odbcConnectionString = withPostgresCursorFetch(userConnectionString);
    auto handles = std::make_shared<OdbcHandles>();
    SQLSetConnectAttr(handles->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    // A hint the driver may ignore; the rolled-back transaction below is what holds.
    if (access == Access::ReadOnly)
        SQLSetConnectAttr(handles->dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    SQLWCHAR complete[4096] = {};
    SQLSMALLINT completeLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(handles->dbc, nullptr, wide(odbcConnectionString), SQL_NTS, complete,
                                           static_cast<SQLSMALLINT>(std::size(complete)), &completeLength,
                                           SQL_DRIVER_NOPROMPT);
    check(rc, SQL_HANDLE_DBC, handles->dbc, "Connecting");
    handles->connected = true;
    handles->cursorFetchAdded = odbcConnectionString != userConnectionString;
    if (access == Access::ReadOnly) {
        // Before the transaction starts: a rollback would undo the setting.
        askServerForReadOnly(handles);
        check(SQLSetConnectAttr(handles->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, handles->dbc, "Opening a read-only connection (a transaction that is rolled back)");
        handles->readOnly = true;
    }
    const QString completeString =
        completeLength > 0 ? fromWide(complete, std::min<qsizetype>(completeLength, std::size(complete) - 1))
                           : odbcConnectionString;
    return std::make_shared<OdbcConnection>(completeString, std::move(handles));
}

} // namespace fq
