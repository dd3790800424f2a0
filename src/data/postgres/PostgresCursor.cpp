/*
 * Turns the results of one query, sent in libpq's single-row mode, into the rows of a Cursor. The
 * constructor takes the fields from the first result and keeps that result for the first fetch;
 * later fetches read one more result each and convert its cells by the column's kind. The
 * connection is shared, so results are read under the session's stream lock. The stream is ended
 * once: by the fetch that finds no row, or else by the destructor.
 */
#include "data/postgres/PostgresCursor.h"

#include "common/Error.h"
#include "data/postgres/PostgresTypes.h"

#include <libpq-fe.h>

#include <charconv>

namespace fq {

namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresCursor : public Cursor {
public:
    PostgresCursor(std::shared_ptr<PostgresSession> session, PGresult* firstResult, QString source)
        : session_(std::move(session)), next_(firstResult), source_(std::move(source))
    {
        // A query without rows still has its columns here, as libpq describes them on the closing
        // PGRES_TUPLES_OK result too. fields_ and cells_ are filled in step, so index i is the
        // same column in both.
        const int count = PQnfields(next_.get());
        for (int i = 0; i < count; ++i) {
            const PostgresColumnType type = postgresColumnType(PQftype(next_.get(), i), PQfmod(next_.get(), i));
            fields_.push_back({QString::fromUtf8(PQfname(next_.get(), i)), type.ado.type, type.ado.definedSize,
                               type.cell == PostgresCell::Money});
            cells_.push_back(type.cell);
        }
    }

    ~PostgresCursor() override
    {
        // The last fetch has ended the stream already; ending it again could drain the results of
        // a statement started since by another user of the session.
        if (ended_)
            return;
        auto lock = session_->lockForStream();
        next_.reset();
        // The rest of the rows are not wanted: the server stops sending them.
        session_->canceller.cancel();
        // Drains what was still on its way, any error from the cancel included, and drops the
        // message. Without the cancel first, this would read every row left.
        session_->endStream();
    }

    const std::vector<Field>& fields() const override { return fields_; }

    // PQcancel is safe from any thread while another reads the rows.
    void cancel() override { session_->canceller.cancel(); }

    bool fetch(RowWriter& row) override
    {
        if (ended_)
            return false;
        auto lock = session_->lockForStream();
        if (!next_)
            next_.reset(PQgetResult(session_->connection));
        Result result = std::move(next_);
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE) {
            write(result.get(), row);
            return true;
        }
        // Set before the throw below, so that the destructor does not end the stream a second time
        // after a failed query.
        ended_ = true;
        // The text is copied before the result is freed. message() gives some text for every
        // failure, so an empty one means the rows ended well.
        const QString failure = status == PGRES_TUPLES_OK ? QString() : session_->message(result.get());
        result.reset();
        session_->endStream();
        if (!failure.isEmpty())
            throw Error(failure);
        return false;
    }

private:
    void write(const PGresult* result, RowWriter& row)
    {
        for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
            if (PQgetisnull(result, 0, i)) {
                row.null();
                continue;
            }
            const std::string_view text(PQgetvalue(result, 0, i), static_cast<std::size_t>(PQgetlength(result, 0, i)));
            switch (cells_[i]) {
            case PostgresCell::Integer: {
                qint64 value = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                // A bit(5) column comes here too: its "00101" is read as the decimal number 101.
                if (error != std::errc() || end != text.data() + text.size())
                    row.text(text);  // past 64 bits: as the server wrote it
                else
                    row.integer(value);
                break;
            }
            case PostgresCell::Real:
                row.real(realValue(text));
                break;
            case PostgresCell::Boolean:
                row.integer(text == "t" ? 1 : 0);
                break;
            case PostgresCell::Money:
                // With two digits, "$1,234.50" becomes "1234.5".
                row.text(moneyText(text, session_->moneyDigits));
                break;
            case PostgresCell::Text:
                row.text(text);
                break;
            case PostgresCell::Timestamp:
                row.text(timestampWithoutZone(text));
                break;
            case PostgresCell::Guid:
                bytes_.assign(text);
                for (char& c : bytes_)
                    c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                row.text(bytes_);
                break;
            case PostgresCell::Binary:
                decodeBytea(text, bytes_);
                row.blob(bytes_);
                break;
            }
        }
    }

    std::shared_ptr<PostgresSession> session_;
    Result next_;  // read ahead: the first result, before the first fetch
    QString source_;
    std::vector<Field> fields_;
    std::vector<PostgresCell> cells_;
    bool ended_ = false;
    std::string bytes_;  // reused for every converted cell
};

} // namespace

std::unique_ptr<Cursor> makePostgresCursor(std::shared_ptr<PostgresSession> session, PGresult* firstResult,
                                           QString source)
{
    return std::make_unique<PostgresCursor>(std::move(session), firstResult, std::move(source));
}

} // namespace fq
