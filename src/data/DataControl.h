#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>

#include <atomic>
#include <memory>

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
    void refresh(Recordset::FetchListener listener = {});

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

    Recordset recordset_;
    std::shared_ptr<Connection> connection_;
    ConnectionKey connectionKey_;
    // Set by the fetch of the latest recordset once its statement is closed;
    // until then a clone may still be reading from connection_.
    std::shared_ptr<std::atomic<bool>> fetchDone_;
};

} // namespace fq
