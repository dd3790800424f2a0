#pragma once

#include "common/Outcome.h"
#include "data/connection/Connection.h"
#include "data/rows/Recordset.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

namespace fq {

class Connection;

// What a grid's data control holds: a connection string, a record source and,
// after Refresh, the recordset of that record source.
//
// The control keeps its connection from one refresh to the next while the
// connection string (and access) stays the same, as a connection pool would: a script of
// many queries opens one connection, and what one query leaves on it (a
// temporary table) is there for the next. A new connection string, a failed
// refresh, or a previous recordset still fetching elsewhere (a clone) gives
// the next refresh a fresh connection.
//
// A refresh can run in three steps, so that the statement runs off the
// user-interface thread while the rows shown stay: begin (takes what the
// refresh needs out of the control), run (on any thread), end (puts the new
// recordset in place, or on a failure leaves the old one).
class DataControl {
public:
    DataControl();
    ~DataControl();
    DataControl(DataControl&&) noexcept;
    DataControl& operator=(DataControl&&) noexcept;

    QString connectionString;
    int commandType = 1;  // adCmdText
    QString recordSource;
    // Read only for a record source that is only shown or written out, so
    // that it can never change the database.
    Access access = Access::ReadWrite;

    // Opens the record source; the recordset before it is closed first,
    // whether or not this succeeds. A record source that returns no rows
    // leaves a closed recordset. Raises fq::Error.
    // A stop requested while the statement runs cancels it in the engine.
    void refresh(Recordset::FetchListener listener = {}, const std::stop_token& stop = {});

    // Runs the record source as refresh does, on the same kept connection,
    // and reads its rows to the end without keeping them: for a caller that
    // shows none (a script on the command line). Leaves a closed recordset.
    // Raises what refresh raises, and fq::Error for a row after the first
    // that fails, which leaves the connection kept as a failed fetch does;
    // a stop requested meanwhile raises Stopped.
    void runToEnd(const std::stop_token& stop = {});

    // What one refresh carries from begin to end.
    struct Pending {
        QString connectionString;
        QString recordSource;
        Access access = Access::ReadWrite;
        std::shared_ptr<Connection> connection;  // kept or handed over; may be null
        bool connectionFree = true;  // no fetch of an earlier recordset still uses it
        Recordset recordset;         // the result
        std::shared_ptr<std::atomic<bool>> fetchDone;
        Outcome outcome = Outcome::Done;
        QString error;               // what failed, or what stopped it
    };
    // On the control's thread: the refresh's inputs and the kept connection.
    // A connection already open on the connection string (the table
    // picker's) may be handed over instead.
    Pending beginRefresh(std::shared_ptr<Connection> handedOver = {});
    // On any thread: opens the recordset. Never raises; how it ended is in
    // outcome, with the words for a failure in error.
    // A stop requested while the statement runs cancels it in the engine.
    static void runRefresh(Pending& pending, Recordset::FetchListener listener = {},
                           const std::stop_token& stop = {});
    // On the control's thread: on success the new recordset replaces the
    // old one; on a failure the old one stays and the connection goes.
    void endRefresh(Pending&& pending);

    // The read-write connection a grid's edits are checked and saved on, one
    // of their own beside the one the rows come from (which may be read only,
    // and busy with their fetch): null until one is kept for the present
    // connection string. Open one on a job's thread (openEditConnection) and
    // keep it on the control's (keepEditConnection).
    std::shared_ptr<Connection> editConnection() const;
    static std::shared_ptr<Connection> openEditConnection(const QString& connectionString);
    void keepEditConnection(std::shared_ptr<Connection> connection);

    Recordset& recordset() { return recordset_; }
    const Recordset& recordset() const { return recordset_; }

    // Closes the recordset and lets the kept connection go.
    void close();

private:
    // What the kept connection was opened for; a refresh that asks for
    // anything else opens a new one.
    struct ConnectionKey {
        QString connectionString;
        Access access = Access::ReadWrite;
        bool operator==(const ConnectionKey&) const = default;
    };
    ConnectionKey wantedKey() const { return {connectionString, access}; }
    void dropConnection();
    // Opens pending's connection where it has none and runs open on it, a
    // stop cancelling it; how that ended goes into pending.
    static void runOpen(Pending& pending, const std::stop_token& stop, const std::function<void(Pending&)>& open);
    // A refresh begun, run and ended on this thread; raises Stopped or
    // fq::Error as it ended.
    void runHere(const std::function<void(Pending&)>& run);
    static void closeQuietly(std::shared_ptr<Connection> connection);

    Recordset recordset_;
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<Connection> editConnection_;
    QString editConnectionString_;
    ConnectionKey connectionKey_;
    // Set by the fetch of the latest recordset once its statement is closed;
    // until then a clone may still be reading from connection_.
    std::shared_ptr<std::atomic<bool>> fetchDone_;
};

} // namespace fq
