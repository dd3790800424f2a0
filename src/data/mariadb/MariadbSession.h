#pragma once

#include "data/connection/StreamGate.h"
#include "data/mariadb/MariadbNames.h"

#include <QString>

#include <mutex>

typedef struct st_mysql MYSQL;

namespace fq {

// One connection to the server, shared by the connection object and the
// cursors of its recordsets, whose rows stream (mysql_use_result) one
// statement at a time (StreamGate).
class MariadbSession : public StreamGate {
public:
    // Connects, with utf8mb4 as the connection's character set; raises
    // fq::Error with the connector's message.
    MariadbSession(const MariadbParameters& parameters, bool readOnly);
    ~MariadbSession();
    MariadbSession(const MariadbSession&) = delete;
    MariadbSession& operator=(const MariadbSession&) = delete;

    // A stream ends, the lock held: the results after its own drained and,
    // on a read-only connection, its transaction rolled back.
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
    std::mutex cancelMutex_;
};

// A connection made as every connection of this backend is; raises
// fq::Error with the connector's message.
MYSQL* connectMariadb(const MariadbParameters& parameters);

} // namespace fq
