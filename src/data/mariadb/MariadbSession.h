#pragma once

#include "data/mariadb/MariadbNames.h"

#include <QString>

#include <condition_variable>
#include <mutex>

typedef struct st_mysql MYSQL;

namespace fq {

// One connection to the server, shared by the connection object and the
// cursors of its recordsets. A recordset's rows stream from the server
// (mysql_use_result) until their end, and nothing else can be sent
// meanwhile: whatever else wants the connection waits for the stream to end
// (its rows fetched, or its cursor gone).
class MariadbSession {
public:
    // Connects, with utf8mb4 as the connection's character set; raises
    // fq::Error with the connector's message.
    MariadbSession(const MariadbParameters& parameters, bool readOnly);
    ~MariadbSession();
    MariadbSession(const MariadbSession&) = delete;
    MariadbSession& operator=(const MariadbSession&) = delete;

    // The connection, once no stream holds it; the lock guards every call.
    std::unique_lock<std::mutex> acquire();
    // The connection for the stream's own cursor, which holds it meanwhile.
    std::unique_lock<std::mutex> lockForStream() { return std::unique_lock(mutex_); }
    // A stream starts (the lock held) and ends: the results after its own
    // drained and, on a read-only connection, its transaction rolled back.
    void startStream() { streaming_ = true; }
    void endStream();

    // Runs a statement, reading and dropping any rows it gives; raises
    // fq::Error with the server's message when it fails.
    void run(const QString& statement);

    // Reads and drops every result left of what was sent (a procedure's
    // call gives more than one), so the next statement can go; the first
    // failure's message, else empty.
    QString drain();

    // The connector's message for the last failure.
    QString message() const;

    // Asks the server, on a connection of its own, to end what this
    // connection runs now (KILL QUERY): a statement still working, or the
    // rows it is still sending, end with the server's "Query execution was
    // interrupted". Safe from any thread while another uses the connection;
    // false when the request could not be made (the server is gone).
    bool cancel();

    MYSQL* const connection;
    const bool readOnly;

private:
    MariadbParameters parameters_; // for the connection a cancel is sent on
    unsigned long threadId_ = 0;
    std::mutex mutex_;
    std::mutex cancelMutex_;
    std::condition_variable streamEnded_;
    bool streaming_ = false;
};

// A connection made as every connection of this backend is; raises
// fq::Error with the connector's message.
MYSQL* connectMariadb(const MariadbParameters& parameters);

} // namespace fq
