#include "data/OdbcBackend.h"

#include "common/Error.h"
#include "data/ConnectionString.h"
#include "data/Cursor.h"
#include "data/OdbcChecks.h"
#include "data/TypeCodes.h"

#include <QRegularExpression>
#include <QStringList>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <atomic>
#include <cstring>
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
    // SQL_GETDATA_EXTENSIONS: what SQLGetData may do besides the basics.
    SQLUINTEGER getDataExtensions = 0;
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

// A block's bound buffers stay within a few MiB.
constexpr SQLLEN BlockBytes = 4 * 1024 * 1024;
constexpr SQLULEN MaxBlockRows = 1024;
// A text column of more characters than this, a long type or an unknown
// size is bound for its first characters only; longer values are read
// again whole with SQLGetData. Binary columns likewise, in bytes.
constexpr SQLULEN LongColumnSize = 4000;
constexpr SQLLEN FirstPieceBytes = 2048;

std::atomic<int> blockRowsOverride{0};
std::atomic<qint64> blocksFetched{0};

// A result column and how it is bound: width bytes a row.
struct Column {
    Fetch kind = Fetch::Text;
    SQLULEN size = 0;  // the driver's column size
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN width = 0;
};

bool isLongType(SQLSMALLINT sqlType)
{
    return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

SQLLEN boundWidth(const Column& column)
{
    const bool whole = column.size > 0 && column.size <= LongColumnSize && !isLongType(column.sqlType);
    switch (column.kind) {
    case Fetch::Integer:
        return sizeof(SQLBIGINT);
    case Fetch::Real:
        return sizeof(double);
    case Fetch::Binary:
        return whole ? static_cast<SQLLEN>(column.size) : FirstPieceBytes;
    case Fetch::Text:
        break;
    }
    if (!whole)
        return FirstPieceBytes;
    // A number's size counts its digits, not its sign and decimal point.
    const bool number = column.sqlType == SQL_DECIMAL || column.sqlType == SQL_NUMERIC;
    const auto characters = static_cast<SQLLEN>(column.size) + (number ? 2 : 0);
    return (characters + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
}

// Whether a bound text or binary value may have been cut to fit its
// buffer; a text buffer keeps room for a terminator.
bool cut(const Column& column, SQLLEN indicator)
{
    if ((column.kind != Fetch::Text && column.kind != Fetch::Binary) || indicator == SQL_NULL_DATA)
        return false;
    if (indicator == SQL_NO_TOTAL || indicator < 0)
        return true;
    const SQLLEN room = column.kind == Fetch::Text ? column.width - static_cast<SQLLEN>(sizeof(SQLWCHAR)) : column.width;
    return indicator > room;
}

// One block of rows as the driver left them. A value too long for its
// buffer is read whole into longBytes before the next block moves the
// cursor on.
struct Block {
    std::vector<std::vector<char>> values;  // a column's: width bytes a row
    std::vector<std::vector<SQLLEN>> indicators;
    std::vector<SQLUSMALLINT> rowStatus;
    SQLULEN fetched = 0;
    struct Long {
        std::size_t offset;
        std::size_t length;
    };
    std::vector<Long> longs;  // in row, then column order
    std::string longBytes;
    QString rowError;  // the diagnostics of a row in error (SQL_ROW_ERROR)
    bool end = false;  // no rows were left
    QString error;     // raised once the rows before it are handed out
};

class OdbcCursor : public Cursor {
public:
    OdbcCursor(std::shared_ptr<OdbcHandles> handles, std::unique_ptr<Statement> statement, QString source)
        : handles_(std::move(handles)), statement_(std::move(statement)), source_(std::move(source))
    {
        SQLSMALLINT count = 0;
        statement_->checked(SQLNumResultCols(statement_->stmt, &count), "Reading the result columns");
        for (SQLSMALLINT i = 1; i <= count; ++i) {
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
            Column column;
            column.kind = fetchKind(sqlType);
            column.size = size;
            column.sqlType = sqlType;
            column.cType = column.kind == Fetch::Integer ? SQL_C_SBIGINT
                         : column.kind == Fetch::Real    ? SQL_C_DOUBLE
                         : column.kind == Fetch::Binary  ? SQL_C_BINARY
                                                         : SQL_C_WCHAR;
            column.width = boundWidth(column);
            columns_.push_back(column);
        }
        plan();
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
        while (current_ == nullptr || next_ == current_->fetched) {
            if (current_ != nullptr && !current_->error.isEmpty())
                throw Error(current_->error);
            if (ended_ || !nextBlock())
                return false;
        }
        const SQLULEN r = next_++;
        if (!bound_) {
            for (std::size_t i = 0; i < columns_.size(); ++i)
                readColumn(static_cast<SQLUSMALLINT>(i + 1), columns_[i].kind, row);
            return true;
        }
        if (rows_ > 1 && current_->rowStatus[r] == SQL_ROW_ERROR)
            throw Error(current_->rowError.isEmpty() ? QString("Fetching a row failed.") : current_->rowError);
        for (std::size_t i = 0; i < columns_.size(); ++i)
            writeBound(r, i, row);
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

    // Every column is bound; rows come a block at a time where a value too
    // long for its buffer can still be read again whole (SQLSetPos, then
    // SQLGetData on the bound column), else one at a time. A driver that
    // cannot read a bound column again gets every cell through SQLGetData.
    void plan()
    {
        const bool anyVariable = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) {
            return c.kind == Fetch::Text || c.kind == Fetch::Binary;
        });
        const SQLUINTEGER getData = handles_->getDataExtensions;
        if (anyVariable && (getData & SQL_GD_BOUND) == 0)
            return;
        bound_ = true;
        SQLLEN rowBytes = 0;
        for (const Column& column : columns_)
            rowBytes += column.width + static_cast<SQLLEN>(sizeof(SQLLEN) + sizeof(SQLUSMALLINT));
        const int forced = blockRowsOverride.load();
        SQLULEN rows = forced > 0 ? static_cast<SQLULEN>(forced)
                                  : std::clamp<SQLULEN>(static_cast<SQLULEN>(BlockBytes / rowBytes), 1, MaxBlockRows);
        if (anyVariable && (getData & SQL_GD_BLOCK) == 0)
            rows = 1;
        for (const Column& column : columns_) {
            block_.values.emplace_back(static_cast<std::size_t>(column.width) * rows);
            block_.indicators.emplace_back(rows);
        }
        block_.rowStatus.assign(rows, SQL_ROW_NOROW);
        rows_ = rows > 1 ? blockRows(rows) : 1;
    }

    // Asks for blocks of rows; the number the driver takes, or 1 where it
    // cannot say how many rows a block held.
    SQLULEN blockRows(SQLULEN wanted)
    {
        SQLHSTMT stmt = statement_->stmt;
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(wanted), 0)))
            return 1;
        SQLULEN taken = 0;
        if (!SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &taken, sizeof taken, nullptr)) || taken < 1)
            taken = 1;
        taken = std::min(taken, wanted);
        try {
            if (taken > 1) {
                bind(block_);
                return taken;
            }
        } catch (const Error&) {
            // Not for this driver: rows one at a time.
        }
        boundTo_ = nullptr;
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
        return 1;
    }

    // Makes the next block current; false at the end of the rows.
    bool nextBlock()
    {
        fill(block_);
        current_ = &block_;
        next_ = 0;
        nextLong_ = 0;
        if (current_->end && current_->error.isEmpty()) {
            ended_ = true;
            return false;
        }
        return true;
    }

    // Fetches the next block into block; what fails is kept in it, to be
    // raised after the rows before it.
    void fill(Block& block)
    {
        block.fetched = 0;
        block.longs.clear();
        block.longBytes.clear();
        block.rowError.clear();
        block.error.clear();
        block.end = false;
        SQLHSTMT stmt = statement_->stmt;
        try {
            if (bound_)
                bind(block);
            const SQLRETURN rc = SQLFetch(stmt);
            ++blocksFetched;
            if (rc == SQL_NO_DATA) {
                block.end = true;
                // A batch behind the rows ("select ...; drop ...") is an error
                // here, never a success; its work is rolled back with the rest.
                if (handles_->readOnly && SQL_SUCCEEDED(SQLMoreResults(stmt)))
                    throw holdsMoreThanOneStatement(source_);
                return;
            }
            if (!SQL_SUCCEEDED(rc))
                block.fetched = 0;
            statement_->checked(rc, "Fetching a row");
            block.fetched = rows_ == 1 ? 1 : std::min(block.fetched, rows_);
            if (!bound_)
                return;
            const auto statuses = block.rowStatus.begin() + static_cast<std::ptrdiff_t>(rows_ == 1 ? 0 : block.fetched);
            if (rc == SQL_SUCCESS_WITH_INFO && std::find(block.rowStatus.begin(), statuses, SQL_ROW_ERROR) != statuses)
                block.rowError = diagnostics(SQL_HANDLE_STMT, stmt, {});
            readCutValues(block);
        } catch (const Error& e) {
            block.error = e.description();
        } catch (const std::exception& e) {
            block.error = QString::fromLocal8Bit(e.what());
        }
    }

    void bind(Block& block)
    {
        if (boundTo_ == &block)
            return;
        SQLHSTMT stmt = statement_->stmt;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            statement_->checked(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), columns_[i].cType,
                                           block.values[i].data(), columns_[i].width, block.indicators[i].data()),
                                "Binding a result column");
        }
        if (block.rowStatus.size() > 1) {
            statement_->checked(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &block.fetched, 0), "Fetching rows");
            statement_->checked(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, block.rowStatus.data(), 0),
                                "Fetching rows");
        }
        boundTo_ = &block;
    }

    // Reads whole each value its buffer cut, from its row's own position.
    // A failure leaves the rows before its own to be handed out.
    void readCutValues(Block& block)
    {
        for (SQLULEN r = 0; r < block.fetched; ++r) {
            try {
                readCutValues(block, r);
            } catch (const Error&) {
                block.fetched = r;
                throw;
            }
        }
    }

    void readCutValues(Block& block, SQLULEN r)
    {
        if (rows_ > 1 && block.rowStatus[r] == SQL_ROW_ERROR)
            return;
        bool positioned = rows_ == 1;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (!cut(columns_[i], block.indicators[i][r]))
                continue;
            if (!positioned) {
                statement_->checked(SQLSetPos(statement_->stmt, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION,
                                              SQL_LOCK_NO_CHANGE),
                                    "Reading a long value");
                positioned = true;
            }
            const std::size_t offset = block.longBytes.size();
            readWhole(static_cast<SQLUSMALLINT>(i + 1), columns_[i].kind, block.longBytes);
            block.longs.push_back({offset, block.longBytes.size() - offset});
        }
    }

    void writeBound(SQLULEN r, std::size_t i, RowWriter& row)
    {
        const Column& column = columns_[i];
        const SQLLEN indicator = current_->indicators[i][r];
        if (indicator == SQL_NULL_DATA) {
            row.null();
            return;
        }
        const char* value = current_->values[i].data() + static_cast<std::size_t>(column.width) * r;
        std::size_t length = static_cast<std::size_t>(indicator);
        if (cut(column, indicator)) {
            const Block::Long& whole = current_->longs.at(nextLong_++);
            value = current_->longBytes.data() + whole.offset;
            length = whole.length;
        }
        switch (column.kind) {
        case Fetch::Integer: {
            SQLBIGINT v = 0;
            std::memcpy(&v, value, sizeof v);
            row.integer(v);
            return;
        }
        case Fetch::Real: {
            double v = 0;
            std::memcpy(&v, value, sizeof v);
            row.real(v);
            return;
        }
        case Fetch::Text:
            writeText(value, length, row);
            return;
        case Fetch::Binary:
            row.blob(std::string_view(value, length));
            return;
        }
    }

    // UTF-16 from the driver, written as UTF-8 through a reused buffer.
    void writeText(const char* utf16, std::size_t bytes, RowWriter& row)
    {
        wide_.resize(bytes / sizeof(char16_t));
        std::memcpy(wide_.data(), utf16, wide_.size() * sizeof(char16_t));
        utf8_.clear();
        appendUtf8(wide_, utf8_);
        row.text(utf8_);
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
            long_.clear();
            if (!readWhole(column, kind, long_))
                row.null();
            else if (kind == Fetch::Text)
                writeText(long_.data(), long_.size(), row);
            else
                row.blob(long_);
            return;
        }
    }

    // Appends a text (UTF-16) or binary value, which comes in pieces of any
    // length; false for NULL.
    bool readWhole(SQLUSMALLINT column, Fetch kind, std::string& bytes)
    {
        const bool text = kind == Fetch::Text;
        const SQLSMALLINT cType = text ? SQL_C_WCHAR : SQL_C_BINARY;
        char buffer[8192];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(statement_->stmt, column, cType, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                return true;
            statement_->checked(rc, "Reading a value");
            if (indicator == SQL_NULL_DATA)
                return false;
            std::size_t got;
            if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)))
                got = text ? sizeof buffer - sizeof(SQLWCHAR) : sizeof buffer;
            else
                got = static_cast<std::size_t>(indicator);
            bytes.append(buffer, got);
            if (rc == SQL_SUCCESS)
                return true;
        }
    }

    std::shared_ptr<OdbcHandles> handles_;
    std::unique_ptr<Statement> statement_;
    QString source_;
    std::vector<Field> fields_;
    std::vector<Column> columns_;
    bool bound_ = false;
    SQLULEN rows_ = 1;  // rows a block holds
    Block block_;
    Block* boundTo_ = nullptr;
    // The reader's place: a block, its next row and next long value.
    Block* current_ = nullptr;
    SQLULEN next_ = 0;
    std::size_t nextLong_ = 0;
    bool ended_ = false;
    // Reused for every cell: no heap object per value.
    std::string utf8_;
    std::string long_;
    std::u16string wide_;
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
        std::unique_ptr<OdbcCursor> cursor;
        try {
            cursor = std::make_unique<OdbcCursor>(handles, std::move(statement), recordSource);
        } catch (const Error&) {
            handles->rollback();
            throw;
        }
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

void appendUtf8(std::u16string_view utf16, std::string& utf8)
{
    // Three bytes a unit at most: a pair of units makes four.
    const std::size_t start = utf8.size();
    utf8.resize(start + 3 * utf16.size());
    auto* out = reinterpret_cast<unsigned char*>(utf8.data() + start);
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t u = utf16[i];
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xc0 | (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *out++ = static_cast<unsigned char>(0xe0 | (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && i + 1 < n && utf16[i + 1] >= 0xdc00 && utf16[i + 1] <= 0xdfff) {
            const char32_t c = 0x10000 + ((u - 0xd800) << 10) + (utf16[++i] - 0xdc00);
            *out++ = static_cast<unsigned char>(0xf0 | (c >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        } else {
            *out++ = '?';
        }
    }
    utf8.resize(static_cast<std::size_t>(reinterpret_cast<char*>(out) - utf8.data()));
}

namespace {

// Rows psqlODBC asks the server for at a time when it fetches through a cursor.
constexpr int PostgresFetchRows = 1000;

} // namespace

QString withPostgresCursorFetch(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    const QString dsn = parsed.value("DSN").trimmed();
    const QString driver = parsed.has("Driver") ? parsed.value("Driver").trimmed()
                         : dsn.isEmpty()        ? QString()
                                                : odbcIniSetting(dsn, "Driver", "odbc.ini");
    if (driver.isEmpty())
        return odbcConnectionString;
    // By its library (psqlodbcw.so, psqlodbca.so), named as the Driver or in
    // the driver's section of odbcinst.ini: other drivers for PostgreSQL may
    // read these keys otherwise.
    const auto isPsqlOdbc = [](const QString& library) { return library.contains("psqlodbc", Qt::CaseInsensitive); };
    if (!isPsqlOdbc(driver) && !isPsqlOdbc(odbcIniSetting(driver, "Driver", "odbcinst.ini")))
        return odbcConnectionString;
    // The user's choice wins wherever it was made: in the string (psqlODBC
    // also reads B6, and CX holds it among other flags), in the data source
    // or in the driver's section.
    for (const char* key : {"UseDeclareFetch", "B6", "CX"}) {
        if (parsed.has(key) || (!dsn.isEmpty() && !odbcIniSetting(dsn, key, "odbc.ini").isEmpty())
            || !odbcIniSetting(driver, key, "odbcinst.ini").isEmpty())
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

void setOdbcBlockRowsForTesting(int rows) { blockRowsOverride = rows; }

qint64 odbcBlocksFetchedForTesting() { return blocksFetched.load(); }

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
    if (!SQL_SUCCEEDED(SQLGetInfoW(handles->dbc, SQL_GETDATA_EXTENSIONS, &handles->getDataExtensions,
                                   sizeof handles->getDataExtensions, nullptr)))
        handles->getDataExtensions = 0;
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
