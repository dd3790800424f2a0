#include "data/DataControl.h"

#include "data/Connection.h"

namespace fq {

DataControl::DataControl() = default;
DataControl::~DataControl() { close(); }
DataControl::DataControl(DataControl&&) noexcept = default;

DataControl& DataControl::operator=(DataControl&&) noexcept = default;

void DataControl::refresh(Recordset::FetchListener listener)
{
    // Closing the last cursor on the rows stops their fetch and waits for it,
    // so its statement is gone before the next one runs on the connection.
    recordset_.close();
    const bool previousFetchDone = !fetchDone_ || fetchDone_->load();
    fetchDone_.reset();
    // A clone still fetching holds a statement on the kept connection, and
    // many drivers allow one statement at a time: that one stays with the
    // clone, and this refresh takes a connection of its own.
    if (connection_ && (connectionKey_ != wantedKey() || !previousFetchDone))
        dropConnection();
    try {
        if (!connection_) {
            connection_ = Connection::open(connectionString, access);
            connectionKey_ = wantedKey();
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The fetch ends its statement before it reports the end.
        auto tracked = [done, inner = std::move(listener)](qint64 rows, bool finished) {
            if (finished)
                done->store(true);
            if (inner)
                inner(rows, finished);
        };
        recordset_ = connection_->openRecordset(recordSource, std::move(tracked));
        if (recordset_.isOpen())
            fetchDone_ = std::move(done);
    } catch (...) {
        // The failure may be the connection's own: the next refresh starts afresh.
        dropConnection();
        throw;
    }
}

void DataControl::close()
{
    recordset_.close();
    fetchDone_.reset();
    dropConnection();
}

void DataControl::dropConnection()
{
    if (!connection_)
        return;
    const auto connection = std::move(connection_);
    try {
        // Cursors still fetching keep what they need of it.
        connection->close();
    } catch (const std::exception&) {
        // A connection that will not close cleanly is let go all the same.
    }
}

} // namespace fq
