#include "data/connection/DataControl.h"

#include "common/Error.h"
#include "data/connection/Connection.h"

namespace fq {

DataControl::DataControl() = default;
DataControl::~DataControl() { close(); }
DataControl::DataControl(DataControl&&) noexcept = default;

DataControl& DataControl::operator=(DataControl&&) noexcept = default;

void DataControl::refresh(Recordset::FetchListener listener, const std::stop_token& stop)
{
    runHere([&](Pending& pending) { runRefresh(pending, std::move(listener), stop); });
}

void DataControl::runHere(const std::function<void(Pending&)>& run)
{
    // Closing the last cursor on the rows stops their fetch and waits for it,
    // so its statement is gone before the next one runs on the connection.
    recordset_.close();
    Pending pending = beginRefresh();
    run(pending);
    const Outcome outcome = pending.outcome;
    const QString error = pending.error;
    endRefresh(std::move(pending));
    if (outcome == Outcome::Stopped)
        throw Stopped(error);
    if (outcome == Outcome::Failed)
        throw Error(error);
}

DataControl::Pending DataControl::beginRefresh(std::shared_ptr<Connection> handedOver)
{
    Pending pending;
    pending.connectionString = connectionString;
    pending.recordSource = recordSource;
    pending.access = access;
    if (handedOver) {
        dropConnection();
        pending.connection = std::move(handedOver);
        connectionKey_ = wantedKey();
        return pending;
    }
    const bool previousFetchDone = !fetchDone_ || fetchDone_->load();
    if (connection_ && connectionKey_ == wantedKey()) {
        pending.connection = std::move(connection_);
        pending.connectionFree = previousFetchDone;
    } else {
        dropConnection();
    }
    connection_.reset();
    connectionKey_ = wantedKey();
    return pending;
}

void DataControl::runRefresh(Pending& pending, Recordset::FetchListener listener, const std::stop_token& stop)
{
    runOpen(pending, stop, [&listener](Pending& p) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto tracked = [done, inner = std::move(listener)](qint64 rows, bool finished) {
            if (finished)
                done->store(true);
            if (inner)
                inner(rows, finished);
        };
        p.recordset = p.connection->openRecordset(p.recordSource, std::move(tracked));
        if (p.recordset.isOpen())
            p.fetchDone = std::move(done);
    });
}

void DataControl::runToEnd(const std::stop_token& stop)
{
    QString laterFailure;
    runHere([&](Pending& pending) {
        runOpen(pending, stop,
                [&laterFailure, &stop](Pending& p) { laterFailure = p.connection->readToEnd(p.recordSource, stop); });
    });
    if (laterFailure.isEmpty())
        return;
    // The engine's words for the cancel a stop sent are no failure.
    if (stop.stop_requested())
        throw Stopped();
    throw Error(laterFailure);
}

void DataControl::runOpen(Pending& pending, const std::stop_token& stop, const std::function<void(Pending&)>& open)
{
    // The rows shown stay until the new ones are there, so a fetch of
    // theirs may still hold a statement on the kept connection; many
    // drivers allow one statement at a time, so that one stays with it and
    // this refresh takes a connection of its own.
    std::shared_ptr<Connection> busy;
    if (pending.connection && !pending.connectionFree)
        busy = std::move(pending.connection);
    try {
        if (!pending.connection)
            pending.connection = Connection::open(pending.connectionString, pending.access);
        const CancelOnStop cancel(stop, pending.connection);
        open(pending);
    } catch (const Stopped& e) {
        pending.outcome = Outcome::Stopped;
        pending.error = describe(e);
    } catch (const std::exception& e) {
        // What the engine says of the cancel a stop sent is the stop's, not a failure.
        const bool stopped = stop.stop_requested();
        pending.outcome = stopped ? Outcome::Stopped : Outcome::Failed;
        pending.error = stopped ? Stopped().description() : describe(e);
        if (pending.error.isEmpty())
            pending.error = "The record source could not be opened.";
    }
    if (busy)
        closeQuietly(busy);
}

void DataControl::endRefresh(Pending&& pending)
{
    if (pending.outcome != Outcome::Done) {
        // The failure may be the connection's own: the next refresh starts afresh.
        if (pending.connection)
            closeQuietly(pending.connection);
        return;
    }
    recordset_.close();
    dropConnection();
    recordset_ = std::move(pending.recordset);
    connection_ = std::move(pending.connection);
    connectionKey_ = {pending.connectionString, pending.access};
    fetchDone_ = std::move(pending.fetchDone);
}

std::shared_ptr<Connection> DataControl::editConnection() const
{
    return editConnectionString_ == connectionString ? editConnection_ : nullptr;
}

std::shared_ptr<Connection> DataControl::openEditConnection(const QString& connectionString)
{
    return Connection::open(connectionString, Access::ReadWrite);
}

void DataControl::keepEditConnection(std::shared_ptr<Connection> connection)
{
    if (editConnection_ && editConnection_ != connection)
        closeQuietly(std::move(editConnection_));
    editConnection_ = std::move(connection);
    editConnectionString_ = editConnection_ ? connectionString : QString();
}

void DataControl::close()
{
    recordset_.close();
    fetchDone_.reset();
    dropConnection();
    if (editConnection_)
        closeQuietly(std::move(editConnection_));
    editConnection_.reset();
}

void DataControl::dropConnection()
{
    if (connection_)
        closeQuietly(std::move(connection_));
    connection_.reset();
}

void DataControl::closeQuietly(std::shared_ptr<Connection> connection)
{
    try {
        // Cursors still fetching keep what they need of it.
        connection->close();
    } catch (const std::exception&) {
        // A connection that will not close cleanly is let go all the same.
    }
}

} // namespace fq
