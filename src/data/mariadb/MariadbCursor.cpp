/*
 * Turns MariaDB results into the program's rows, by two routes that give the same kinds of cells.
 * MariadbCursor reads the text protocol straight off the session's connection, so it takes the
 * stream lock for each fetch and must end the stream once, when the rows end or on destruction.
 * MariadbStatementCursor reads a stored binary result out of buffers bound once in its
 * constructor. Both describe their columns through columnType, which also picks the cell kind that
 * later decides how a value is written.
 */
#include "data/mariadb/MariadbCursor.h"

#include "common/Error.h"
#include "data/mariadb/MariadbTypes.h"

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace fq {

namespace {

// The character set whose number a field gives for bytes.
constexpr unsigned int BinaryCharset = 63;

// Gathers what mariadbColumnType needs from the connector's field. A character set number the
// connector does not know counts as one byte per character, so the length then stands as the
// number of characters.
MariadbColumnType columnType(const MYSQL_FIELD& field)
{
    const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(field.charsetnr);
    return mariadbColumnType({static_cast<int>(field.type), field.length, field.flags, field.charsetnr == BinaryCharset,
                              charset != nullptr ? charset->char_maxlen : 1});
}

class MariadbCursor : public Cursor {
public:
    // The session must already be streaming this result. The cell kinds are worked out once, in
    // column order, so write can use one index for cells_, the values and their lengths.
    MariadbCursor(std::shared_ptr<MariadbSession> session, MYSQL_RES* result)
        : session_(std::move(session)), result_(result)
    {
        const unsigned int count = mysql_num_fields(result_);
        const MYSQL_FIELD* fields = mysql_fetch_fields(result_);
        fields_ = mariadbFields(fields, count);
        for (unsigned int i = 0; i < count; ++i)
            cells_.push_back(columnType(fields[i]).cell);
    }

    ~MariadbCursor() override
    {
        if (ended_)
            return;
        auto lock = session_->lockForStream();
        // The rest of the rows are not wanted: the server stops sending them,
        // and what it sent before is read past.
        session_->cancel();
        // Freeing an unbuffered result reads off the rows still pending. It must come before
        // endStream, whose rollback cannot be sent while they are.
        mysql_free_result(result_);
        session_->endStream();
    }

    const std::vector<Field>& fields() const override { return fields_; }

    // The kill goes on a connection of its own, so it is safe from any thread.
    void cancel() override { session_->cancel(); }

    // Gives one row, or false at the end and on each call after it. The lock is held while the row
    // is written, since the values point into the connector's memory, which the next fetch may
    // reuse.
    bool fetch(RowWriter& row) override
    {
        if (ended_)
            return false;
        auto lock = session_->lockForStream();
        if (MYSQL_ROW values = mysql_fetch_row(result_)) {
            write(values, mysql_fetch_lengths(result_), row);
            return true;
        }
        // A null row means either the end or a failure, and mysql_errno tells which. With ended_
        // set, the destructor does not free the result a second time, even when the error is
        // thrown below.
        ended_ = true;
        // Taken before endStream, because its rollback is a new command and would replace the
        // connection's error.
        const QString failure = mysql_errno(session_->connection) != 0 ? session_->message() : QString();
        mysql_free_result(result_);
        session_->endStream();
        if (!failure.isEmpty())
            throw Error(failure);
        return false;
    }

private:
    void write(MYSQL_ROW values, const unsigned long* lengths, RowWriter& row)
    {
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            // SQL NULL is a null pointer; an empty string is a valid pointer with length 0.
            if (values[i] == nullptr) {
                row.null();
                continue;
            }
            // Built with the length, as a binary value may hold zero bytes.
            const std::string_view text(values[i], lengths[i]);
            switch (cells_[i]) {
            case MariadbCell::Integer: {
                qint64 value = 0;
                // 9223372036854775807 is read as an integer; 9223372036854775808 gives a range
                // error and goes out as its digits.
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (error != std::errc() || end != text.data() + text.size())
                    row.text(text); // an unsigned bigint past 2^63: as the server wrote it
                else
                    row.integer(value);
                break;
            }
            case MariadbCell::Real:
                row.real(mariadbReal(text));
                break;
            case MariadbCell::Single:
                row.real(static_cast<double>(mariadbSingle(text)));
                break;
            case MariadbCell::Bit:
                // The value is a raw byte even in the text protocol, so it is compared with zero,
                // not with the digit '0'.
                row.integer(!text.empty() && text.back() != '\0' ? 1 : 0);
                break;
            case MariadbCell::Text:
                row.text(text);
                break;
            case MariadbCell::Binary:
                row.blob(text);
                break;
            }
        }
    }

    std::shared_ptr<MariadbSession> session_;
    MYSQL_RES* result_;
    std::vector<Field> fields_;
    std::vector<MariadbCell> cells_;
    // Once true, result_ has been freed and the stream ended, so neither may be touched again.
    bool ended_ = false;
};

// Rows already stored on the client: each fetch has the connector fill the bound buffers with the
// next row, then writes the cells from them. It therefore takes no session lock.
class MariadbStatementCursor : public Cursor {
public:
    MariadbStatementCursor(MYSQL_STMT* statement, MYSQL_RES* metadata) : statement_(statement), metadata_(metadata)
    {
        const unsigned int count = mysql_num_fields(metadata_);
        const MYSQL_FIELD* fields = mysql_fetch_fields(metadata_);
        fields_ = mariadbFields(fields, count);
        // The binds keep the addresses of elements in these vectors, so the vectors get their full
        // size before the loop and must not grow afterwards.
        binds_.assign(count, MYSQL_BIND{});
        integers_.assign(count, 0);
        reals_.assign(count, 0);
        singles_.assign(count, 0);
        buffers_.resize(count);
        lengths_.assign(count, 0);
        nulls_.assign(count, 0);
        for (unsigned int i = 0; i < count; ++i) {
            const MariadbCell cell = columnType(fields[i]).cell;
            cells_.push_back(cell);
            MYSQL_BIND& bind = binds_[i];
            bind.is_null = &nulls_[i];
            bind.length = &lengths_[i];
            switch (cell) {
            case MariadbCell::Integer:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &integers_[i];
                // An unsigned value is stored bit for bit in the signed long long; fetch looks at
                // this flag again to read it back.
                bind.is_unsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
                break;
            case MariadbCell::Real:
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &reals_[i];
                break;
            case MariadbCell::Single:
                bind.buffer_type = MYSQL_TYPE_FLOAT;
                bind.buffer = &singles_[i];
                break;
            default:
                // max_length is the longest value of the stored result, so one buffer serves every
                // row. It is 0 when the column holds nothing but nulls and empty values; the one
                // byte then still gives the bind a real address. Bit columns come this way too, as
                // bytes.
                buffers_[i].resize(std::max<unsigned long>(fields[i].max_length, 1));
                bind.buffer_type = cell == MariadbCell::Text ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
                bind.buffer = buffers_[i].data();
                bind.buffer_length = static_cast<unsigned long>(buffers_[i].size());
                break;
            }
        }
        if (mysql_stmt_bind_result(statement_, binds_.data()) != 0)
            throw Error(QString::fromUtf8(mysql_stmt_error(statement_)));
    }
    ~MariadbStatementCursor() override
    {
        mysql_free_result(metadata_);
        mysql_stmt_close(statement_);
    }

    const std::vector<Field>& fields() const override { return fields_; }

    bool fetch(RowWriter& row) override
    {
        const int rc = mysql_stmt_fetch(statement_);
        if (rc == MYSQL_NO_DATA)
            return false;
        // 1 is the connector's failure code; the reason is kept on the statement, not on the
        // connection.
        if (rc == 1)
            throw Error(QString::fromUtf8(mysql_stmt_error(statement_)));
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            // Tested first, because for a null the value's buffer does not hold anything of this
            // row.
            if (nulls_[i]) {
                row.null();
                continue;
            }
            switch (cells_[i]) {
            case MariadbCell::Integer:
                // An unsigned 18446744073709551615 sits here as -1. The cast restores it, and
                // since it is past INT64_MAX it is written as digits, just as the text protocol's
                // cursor does.
                if (binds_[i].is_unsigned && static_cast<unsigned long long>(integers_[i]) > quint64(INT64_MAX))
                    row.text(std::to_string(static_cast<unsigned long long>(integers_[i])));
                else
                    row.integer(integers_[i]);
                break;
            case MariadbCell::Real:
                row.real(reals_[i]);
                break;
            case MariadbCell::Single:
                row.real(static_cast<double>(singles_[i]));
                break;
            case MariadbCell::Bit: {
                const std::string_view bytes(buffers_[i].data(), lengths_[i]);
                row.integer(!bytes.empty() && bytes.back() != '\0' ? 1 : 0);
                break;
            }
            case MariadbCell::Text:
                row.text(std::string_view(buffers_[i].data(), lengths_[i]));
                break;
            case MariadbCell::Binary:
                row.blob(std::string_view(buffers_[i].data(), lengths_[i]));
                break;
            }
        }
        return true;
    }

private:
    MYSQL_STMT* statement_;
    MYSQL_RES* metadata_;
    std::vector<Field> fields_;
    std::vector<MariadbCell> cells_;
    std::vector<MYSQL_BIND> binds_;
    std::vector<long long> integers_;
    std::vector<double> reals_;
    std::vector<float> singles_;
    std::vector<std::vector<char>> buffers_;
    std::vector<unsigned long> lengths_;
    std::vector<my_bool> nulls_;
};

} // namespace

std::unique_ptr<Cursor> makeMariadbStatementCursor(MYSQL_STMT* statement, MYSQL_RES* metadata)
{
    return std::make_unique<MariadbStatementCursor>(statement, metadata);
}

// Uses the same columnType as the cursors' cells, so a field's declared type and the way its
// values are written cannot drift apart.
std::vector<Field> mariadbFields(const MYSQL_FIELD* fields, unsigned int count)
{
    std::vector<Field> described;
    for (unsigned int i = 0; i < count; ++i) {
        const MariadbColumnType type = columnType(fields[i]);
        described.push_back({QString::fromUtf8(fields[i].name, static_cast<qsizetype>(fields[i].name_length)),
                             type.ado.type, type.ado.definedSize});
    }
    return described;
}

std::unique_ptr<Cursor> makeMariadbCursor(std::shared_ptr<MariadbSession> session, MYSQL_RES* result)
{
    return std::make_unique<MariadbCursor>(std::move(session), result);
}

} // namespace fq
