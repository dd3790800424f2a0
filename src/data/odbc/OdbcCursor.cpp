#include "data/odbc/OdbcCursor.h"

#include "common/Error.h"
#include "data/TypeCodes.h"
#include "data/connection/Connection.h"
#include "data/postgres/PostgresTypes.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace fq {

namespace {

// Unsigned: a bigint unsigned, whose values past the signed range are
// kept whole as their digits. Single: a single-precision column, read at
// its own precision. Stored: the SQLite ODBC driver's own text of a
// value, which is what it holds of every cell, read as its bytes
// (SQL_C_CHAR), never converted by it; tagged as sqliteStoredCells writes
// it where the source took that. Money: PostgreSQL's, which psqlODBC
// reports as a float and turns into a double, losing cents past 15 digits;
// read as the server's text, whose digits are its value.
enum class Fetch { Integer, Unsigned, Single, Real, Text, Binary, Stored, Money };

// A block's bound buffers stay within a few MiB.
constexpr SQLLEN BlockBytes = 4 * 1024 * 1024;
constexpr SQLULEN MaxBlockRows = 1024;
// A text column of more characters than this, a long type or an unknown
// size is bound for its first characters only; longer values are read
// again whole with SQLGetData. Binary columns likewise, in bytes.
constexpr SQLULEN LongColumnSize = 4000;
constexpr SQLLEN FirstPieceBytes = 2048;
// A money value's text in any locale's form ("-92.233.720.368.547.758,08 €")
// fits in this many characters; a longer one is read again whole.
constexpr SQLULEN MoneyCharacters = 64;

std::atomic<int> blockRowsOverride{0};
std::atomic<qint64> blocksFetched{0};

// A result column and how it is bound: width bytes a row.
struct Column {
    Fetch kind = Fetch::Text;
    SQLULEN size = 0;  // the driver's column size
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT cType = SQL_C_WCHAR; // SQL_C_CHAR: UTF-8 text
    SQLLEN width = 0;
    // A Stored value that reads as a number is written as one.
    bool numbers = false;
    // A Stored value encoded by sqliteStoredCells.
    bool encoded = false;
    // An Integer or Real read as the driver's text of it (SQL_C_CHAR) and
    // converted here.
    bool parsed = false;
};

SQLLEN terminatorBytes(const Column& column)
{
    return column.cType == SQL_C_CHAR ? 1 : static_cast<SQLLEN>(sizeof(SQLWCHAR));
}

bool isCharacterType(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

bool isLongType(SQLSMALLINT sqlType)
{
    return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

// The text of any 64-bit integer or double, with room to spare.
constexpr SQLLEN ParsedNumberBytes = 64;

SQLLEN boundWidth(const Column& column)
{
    if (column.parsed)
        return ParsedNumberBytes;
    const bool whole = column.size > 0 && column.size <= LongColumnSize && !isLongType(column.sqlType);
    switch (column.kind) {
    case Fetch::Integer:
    case Fetch::Unsigned:
        return sizeof(SQLBIGINT);
    case Fetch::Single:
        return sizeof(float);
    case Fetch::Real:
        return sizeof(double);
    case Fetch::Binary:
        return whole ? static_cast<SQLLEN>(column.size) : FirstPieceBytes;
    case Fetch::Stored:
        // A number column's buffer holds any number's text and a short
        // text besides; a longer one, rare there, is read whole where rows
        // come one at a time, and fails the fetch in a block (the driver
        // cannot go back to a row of it). A text's characters take up to
        // four bytes, and its tag one.
        return column.numbers ? 256 : whole ? static_cast<SQLLEN>(column.size) * 4 + 2 : FirstPieceBytes;
    case Fetch::Money:
        return column.cType == SQL_C_CHAR ? MoneyCharacters * 4 + 1
                                          : (MoneyCharacters + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
    case Fetch::Text:
        break;
    }
    if (!whole)
        return FirstPieceBytes;
    // A number's size counts its digits, not its sign and decimal point.
    const bool number = column.sqlType == SQL_DECIMAL || column.sqlType == SQL_NUMERIC;
    const auto characters = static_cast<SQLLEN>(column.size) + (number ? 2 : 0);
    // Four bytes a character at most in UTF-8.
    if (column.cType == SQL_C_CHAR)
        return characters * 4 + 1;
    return (characters + 1) * static_cast<SQLLEN>(sizeof(SQLWCHAR));
}

// Whether a bound text or binary value may have been cut to fit its
// buffer; a text buffer keeps room for a terminator.
bool cut(const Column& column, SQLLEN indicator)
{
    if ((column.kind != Fetch::Text && column.kind != Fetch::Binary && column.kind != Fetch::Stored
         && column.kind != Fetch::Money)
        || indicator == SQL_NULL_DATA)
        return false;
    if (indicator == SQL_NO_TOTAL || indicator < 0)
        return true;
    const SQLLEN room = column.kind == Fetch::Binary ? column.width : column.width - terminatorBytes(column);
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

// A result column as the driver describes it, or as typed says.
struct DescribedColumn {
    Field field;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    bool stored = false;  // encoded by sqliteStoredCells
};

std::vector<DescribedColumn> describeColumns(const OdbcStatement& statement, const std::vector<OdbcColumnType>& typed)
{
    std::vector<DescribedColumn> described;
    SQLSMALLINT count = 0;
    statement.checked(SQLNumResultCols(statement.stmt, &count), "Reading the result columns");
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        statement.checked(SQLDescribeColW(statement.stmt, static_cast<SQLUSMALLINT>(i), name,
                                          static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &sqlType, &size,
                                          &digits, &nullable),
                          "Describing a result column");
        bool stored = false;
        for (const OdbcColumnType& type : typed) {
            if (type.column == i) {
                sqlType = type.sqlType;
                size = type.size;
                stored = type.stored;
            }
        }
        const AdoTypeInfo info = adoTypeForOdbc(sqlType, static_cast<qint64>(std::min<SQLULEN>(size, 2147483647)));
        described.push_back(
            {{fromWideTerminated(name, std::size(name) - 1), info.type, info.definedSize}, sqlType, size, stored});
    }
    return described;
}

class OdbcCursor : public Cursor {
public:
    OdbcCursor(std::shared_ptr<OdbcHandles> handles, std::unique_ptr<OdbcStatement> statement, QString source,
               const std::vector<OdbcColumnType>& typed, OdbcRefetch refetch)
        : handles_(std::move(handles)), statement_(std::move(statement)), source_(std::move(source)),
          refetch_(std::move(refetch))
    {
        const std::vector<DescribedColumn> described = describeColumns(*statement_, typed);
        for (std::size_t c = 0; c < described.size(); ++c) {
            const auto i = static_cast<SQLUSMALLINT>(c + 1);
            const SQLSMALLINT sqlType = described[c].sqlType;
            const SQLULEN size = described[c].size;
            fields_.push_back(described[c].field);
            Column column;
            column.kind = fetchKind(sqlType);
            if (sqlType == SQL_BIGINT && isUnsigned(i))
                column.kind = Fetch::Unsigned;
            if (column.kind == Fetch::Real && handles_->postgresMoneyDigits >= 0 && isMoney(i)) {
                column.kind = Fetch::Money;
                fields_.back().numberText = true;
            }
            column.size = size;
            column.sqlType = sqlType;
            column.cType = column.kind == Fetch::Integer ? SQL_C_SBIGINT
                : column.kind == Fetch::Unsigned         ? SQL_C_UBIGINT
                : column.kind == Fetch::Single           ? SQL_C_FLOAT
                : column.kind == Fetch::Real             ? SQL_C_DOUBLE
                : column.kind == Fetch::Binary           ? SQL_C_BINARY
                : handles_->textAsUtf8                   ? SQL_C_CHAR
                                                         : SQL_C_WCHAR;
            if (handles_->nonCharacterTextAsChar) {
                if (column.kind == Fetch::Text && !isCharacterType(sqlType))
                    column.cType = SQL_C_CHAR;
                // psqlODBC turns the server's text of these into numbers
                // slowly (strtoll; strtod after comparing with every name of
                // infinity, in the locale's form); the text, the shortest
                // that reads back under extra_float_digits 1, reads back to
                // the same value here. Booleans and singles keep the
                // driver's own conversion.
                const bool integer = sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER || sqlType == SQL_BIGINT;
                const bool real = sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE;
                if ((column.kind == Fetch::Integer && integer) || (column.kind == Fetch::Real && real)) {
                    column.parsed = true;
                    column.cType = SQL_C_CHAR;
                }
            }
            // The SQLite driver keeps each cell as SQLite's text of it and
            // converts that to the C type asked for, a value of another
            // storage class than the column's type lost on the way ('zz'
            // as a number is NULL, 2.5 is 2): the text is read instead.
            if (described[c].stored || (handles_->sqliteDriver && column.kind != Fetch::Binary)) {
                column.numbers = column.kind == Fetch::Integer || column.kind == Fetch::Unsigned
                              || column.kind == Fetch::Single || column.kind == Fetch::Real;
                column.encoded = described[c].stored;
                column.kind = Fetch::Stored;
                column.cType = SQL_C_CHAR;
            }
            column.width = boundWidth(column);
            columns_.push_back(column);
        }
        plan();
    }

    ~OdbcCursor() override
    {
        std::lock_guard lock(handles_->busy);
        statement_.reset();
        if (refetch_.inOwnTransaction)
            handles_->ownCursorEnded(failed_, refetch_.ended);
        else if (!refetch_.ended.isEmpty())
            handles_->runApart(refetch_.ended);
        // The fetch is over: a read-only connection holds no transaction
        // (nor the locks some databases take for it) past its rows.
        handles_->rollback();
    }

    const std::vector<Field>& fields() const override { return fields_; }

    void cancel() override { handles_->cancel(); }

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
                readColumn(static_cast<SQLUSMALLINT>(i + 1), columns_[i], row);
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
        case SQL_REAL:
            return Fetch::Single;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return Fetch::Real;
        case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
            return Fetch::Binary;
        default:
            return Fetch::Text;
        }
    }

    // SQL_DESC_TYPE_NAME money: PostgreSQL's, named so by psqlODBC.
    bool isMoney(SQLUSMALLINT column) const
    {
        SQLWCHAR name[32] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(
                SQLColAttributeW(statement_->stmt, column, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr)))
            return false;
        return fromWideTerminated(name, std::size(name) - 1).compare("money", Qt::CaseInsensitive) == 0;
    }

    // SQL_DESC_UNSIGNED; a driver that cannot say has signed columns.
    bool isUnsigned(SQLUSMALLINT column) const
    {
        SQLLEN flag = SQL_FALSE;
        if (!SQL_SUCCEEDED(SQLColAttributeW(statement_->stmt, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &flag)))
            return false;
        return flag == SQL_TRUE;
    }

    // Every column is bound; rows come a block at a time where a value too
    // long for its buffer can still be read again whole (SQLSetPos, then
    // SQLGetData on the bound column), else one at a time. A driver that
    // cannot read a bound column again gets every cell through SQLGetData.
    void plan()
    {
        const bool anyVariable = std::any_of(columns_.begin(), columns_.end(), [](const Column& c) {
            return c.kind == Fetch::Text || c.kind == Fetch::Binary || c.kind == Fetch::Money
                || (c.kind == Fetch::Stored && !c.numbers);
        });
        const SQLUINTEGER getData = handles_->getDataExtensions;
        if (handles_->bindsNothing || (anyVariable && (getData & SQL_GD_BOUND) == 0))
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
    // refuses them or cannot say how many rows a block held.
    SQLULEN blockRows(SQLULEN wanted)
    {
        SQLHSTMT stmt = statement_->stmt;
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(wanted), 0)))
            return 1;
        // Zero where a driver answers without writing (MDBTools does).
        SQLULEN taken = 0;
        if (!SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &taken, sizeof taken, nullptr)) || taken < 1)
            taken = 1;
        taken = std::min(taken, wanted);
        try {
            if (taken > 1) {
                rows_ = taken;
                bind(block_);
                return taken;
            }
        } catch (const Error&) {
            // Not for this driver: rows one at a time.
        }
        rows_ = 1;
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
            SQLRETURN rc = SQLFetch(stmt);
            ++blocksFetched;
            while (rc == SQL_NO_DATA && refetched()) {
                rc = SQLFetch(stmt);
                ++blocksFetched;
            }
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
            resultRows_ += block.fetched;
            if (!bound_)
                return;
            const auto statuses = block.rowStatus.begin() + static_cast<std::ptrdiff_t>(rows_ == 1 ? 0 : block.fetched);
            if (rc == SQL_SUCCESS_WITH_INFO && std::find(block.rowStatus.begin(), statuses, SQL_ROW_ERROR) != statuses)
                block.rowError = diagnostics(SQL_HANDLE_STMT, stmt, {});
            readCutValues(block);
        } catch (const std::exception& e) {
            block.error = describe(e);
            failed_ = true;
        }
    }

    // Runs the refetch statement after a full result; false when the last
    // result held fewer rows, the end.
    bool refetched()
    {
        if (refetch_.statement.isEmpty() || resultRows_ < refetch_.rows)
            return false;
        resultRows_ = 0;
        SQLFreeStmt(statement_->stmt, SQL_CLOSE);
        statement_->checked(SQLExecDirectW(statement_->stmt, wide(refetch_.statement), SQL_NTS), "Fetching rows");
        return true;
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
        // Only the block size the driver took: one that refuses blocks
        // refuses these too.
        if (rows_ > 1) {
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
            readWhole(static_cast<SQLUSMALLINT>(i + 1), columns_[i], block.longBytes);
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
        if (column.parsed) {
            writeParsed(column, std::string_view(value, length), row);
            return;
        }
        switch (column.kind) {
        case Fetch::Integer: {
            SQLBIGINT v = 0;
            std::memcpy(&v, value, sizeof v);
            row.integer(v);
            return;
        }
        case Fetch::Unsigned: {
            SQLUBIGINT v = 0;
            std::memcpy(&v, value, sizeof v);
            writeUnsigned(v, row);
            return;
        }
        case Fetch::Single: {
            float v = 0;
            std::memcpy(&v, value, sizeof v);
            row.real(v);
            return;
        }
        case Fetch::Real: {
            double v = 0;
            std::memcpy(&v, value, sizeof v);
            row.real(v);
            return;
        }
        case Fetch::Text:
            writeText(column, value, length, row);
            return;
        case Fetch::Binary:
            row.blob(std::string_view(value, length));
            return;
        case Fetch::Stored:
            writeStored(column, std::string_view(value, length), row);
            return;
        case Fetch::Money:
            writeMoney(column, value, length, row);
            return;
        }
    }

    // The server's text of a money value, as the native path writes it.
    void writeMoney(const Column& column, const char* text, std::size_t bytes, RowWriter& row)
    {
        if (column.cType == SQL_C_CHAR) {
            row.text(moneyText(std::string_view(text, bytes), handles_->postgresMoneyDigits));
            return;
        }
        wide_.resize(bytes / sizeof(char16_t));
        std::memcpy(wide_.data(), text, wide_.size() * sizeof(char16_t));
        utf8_.clear();
        appendUtf8(wide_, utf8_);
        row.text(moneyText(utf8_, handles_->postgresMoneyDigits));
    }

    void writeStored(const Column& column, std::string_view bytes, RowWriter& row)
    {
        if (column.encoded && !bytes.empty() && bytes.front() == 't') {
            row.text(bytes.substr(1));
            return;
        }
        if (column.encoded && !bytes.empty() && (bytes.front() == 'x' || bytes.front() == 'b')) {
            decoded_.clear();
            for (std::size_t i = 1; i + 1 < bytes.size(); i += 2)
                decoded_.push_back(static_cast<char>(hexDigit(bytes[i]) << 4 | hexDigit(bytes[i + 1])));
            if (bytes.front() == 'x')
                row.text(decoded_);
            else
                row.blob(decoded_);
            return;
        }
        // Encoded, anything else is a number.
        if ((column.numbers || column.encoded) && !bytes.empty()) {
            const char* end = bytes.data() + bytes.size();
            qint64 whole = 0;
            if (auto [at, error] = std::from_chars(bytes.data(), end, whole); error == std::errc() && at == end) {
                row.integer(whole);
                return;
            }
            double real = 0;
            if (auto [at, error] = std::from_chars(bytes.data(), end, real); error == std::errc() && at == end) {
                row.real(real);
                return;
            }
        }
        row.text(bytes);
    }

    // A number's text as the typed read would have it; a text that is none
    // (never from the drivers this serves) as it came.
    static void writeParsed(const Column& column, std::string_view text, RowWriter& row)
    {
        const char* end = text.data() + text.size();
        if (column.kind == Fetch::Integer) {
            qint64 whole = 0;
            if (auto [at, error] = std::from_chars(text.data(), end, whole); error == std::errc() && at == end) {
                row.integer(whole);
                return;
            }
        } else {
            double real = 0;
            if (auto [at, error] = std::from_chars(text.data(), end, real); error == std::errc() && at == end) {
                row.real(real);
                return;
            }
        }
        row.text(text);
    }

    static int hexDigit(char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; }

    // A value past the signed range is kept whole as its digits.
    static void writeUnsigned(SQLUBIGINT v, RowWriter& row)
    {
        if (v <= static_cast<SQLUBIGINT>(std::numeric_limits<qint64>::max())) {
            row.integer(static_cast<qint64>(v));
            return;
        }
        row.text(std::to_string(v));
    }

    // UTF-8 as it came, or UTF-16 from the driver written as UTF-8 through
    // a reused buffer.
    void writeText(const Column& column, const char* text, std::size_t bytes, RowWriter& row)
    {
        if (column.cType == SQL_C_CHAR) {
            row.text(std::string_view(text, bytes));
            return;
        }
        const char* utf16 = text;
        wide_.resize(bytes / sizeof(char16_t));
        std::memcpy(wide_.data(), utf16, wide_.size() * sizeof(char16_t));
        utf8_.clear();
        appendUtf8(wide_, utf8_);
        row.text(utf8_);
    }

    void readColumn(SQLUSMALLINT column, Column& described, RowWriter& row)
    {
        SQLLEN indicator = 0;
        if (described.parsed) {
            long_.clear();
            if (!readWhole(column, described, long_))
                row.null();
            else
                writeParsed(described, long_, row);
            return;
        }
        switch (described.kind) {
        case Fetch::Integer:
            readInteger(described, column, row);
            return;
        case Fetch::Unsigned: {
            SQLUBIGINT v = 0;
            statement_->checked(SQLGetData(statement_->stmt, column, SQL_C_UBIGINT, &v, sizeof v, &indicator),
                                "Reading a value");
            if (indicator == SQL_NULL_DATA)
                row.null();
            else
                writeUnsigned(v, row);
            return;
        }
        case Fetch::Single: {
            float v = 0;
            statement_->checked(SQLGetData(statement_->stmt, column, SQL_C_FLOAT, &v, sizeof v, &indicator),
                                "Reading a value");
            if (indicator == SQL_NULL_DATA)
                row.null();
            else
                row.real(v);
            return;
        }
        case Fetch::Real: {
            double v = 0;
            statement_->checked(SQLGetData(statement_->stmt, column, SQL_C_DOUBLE, &v, sizeof v, &indicator), "Reading a value");
            if (indicator == SQL_NULL_DATA) {
                row.null();
            } else if (indicator == static_cast<SQLLEN>(sizeof(float))) {
                // MDBTools writes a single's float whatever type is asked
                // for, and says so in its length.
                float single = 0;
                std::memcpy(&single, &v, sizeof single);
                row.real(single);
            } else {
                row.real(v);
            }
            return;
        }
        case Fetch::Binary:
        case Fetch::Text:
        case Fetch::Stored:
        case Fetch::Money:
            long_.clear();
            if (!readWhole(column, described, long_))
                row.null();
            else if (described.kind == Fetch::Text)
                writeText(described, long_.data(), long_.size(), row);
            else if (described.kind == Fetch::Money)
                writeMoney(described, long_.data(), long_.size(), row);
            else if (described.kind == Fetch::Stored)
                writeStored(described, long_, row);
            else
                row.blob(long_);
            return;
        }
    }

    // A whole number as 64 bits where the driver gives it so, else as 32
    // (MDBTools gives no more), else as the driver's text of it; the first
    // that works for a column is kept for its later rows.
    void readInteger(Column& c, SQLUSMALLINT column, RowWriter& row)
    {
        SQLLEN indicator = 0;
        if (c.cType == SQL_C_SBIGINT) {
            SQLBIGINT v = 0;
            if (SQL_SUCCEEDED(SQLGetData(statement_->stmt, column, SQL_C_SBIGINT, &v, sizeof v, &indicator))) {
                if (indicator == SQL_NULL_DATA) row.null(); else row.integer(v);
                return;
            }
            c.cType = SQL_C_SLONG;
        }
        if (c.cType == SQL_C_SLONG) {
            SQLINTEGER v = 0;
            if (SQL_SUCCEEDED(SQLGetData(statement_->stmt, column, SQL_C_SLONG, &v, sizeof v, &indicator))) {
                if (indicator == SQL_NULL_DATA) row.null(); else row.integer(v);
                return;
            }
            c.cType = SQL_C_WCHAR;
        }
        Column asText = c;
        asText.kind = Fetch::Text;
        long_.clear();
        if (!readWhole(column, asText, long_))
            row.null();
        else
            writeText(asText, long_.data(), long_.size(), row);
    }

    // Appends a text (in the column's C type) or binary value, which comes
    // in pieces of any length; false for NULL.
    bool readWhole(SQLUSMALLINT column, const Column& described, std::string& bytes)
    {
        const bool text = described.kind == Fetch::Text || described.kind == Fetch::Stored
            || described.kind == Fetch::Money || described.parsed;
        const SQLSMALLINT cType = described.cType;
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
                got = text ? sizeof buffer - static_cast<std::size_t>(terminatorBytes(described)) : sizeof buffer;
            else
                got = static_cast<std::size_t>(indicator);
            bytes.append(buffer, got);
            if (rc == SQL_SUCCESS)
                return true;
        }
    }

    std::shared_ptr<OdbcHandles> handles_;
    std::unique_ptr<OdbcStatement> statement_;
    QString source_;
    OdbcRefetch refetch_;
    bool failed_ = false;
    SQLULEN resultRows_ = 0;  // rows of the statement's current result so far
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
    std::string decoded_;
};

} // namespace

std::unique_ptr<Cursor> makeOdbcCursor(std::shared_ptr<OdbcHandles> handles, std::unique_ptr<OdbcStatement> statement,
                                       QString source, const std::vector<OdbcColumnType>& typed, OdbcRefetch refetch)
{
    return std::make_unique<OdbcCursor>(std::move(handles), std::move(statement), std::move(source), typed,
                                        std::move(refetch));
}

std::vector<Field> describeOdbcFields(const OdbcStatement& statement, const std::vector<OdbcColumnType>& typed)
{
    std::vector<Field> fields;
    for (const DescribedColumn& column : describeColumns(statement, typed))
        fields.push_back(column.field);
    return fields;
}

void setOdbcBlockRowsForTesting(int rows) { blockRowsOverride = rows; }

qint64 odbcBlocksFetchedForTesting() { return blocksFetched.load(); }

} // namespace fq
