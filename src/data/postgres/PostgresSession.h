#pragma once

#include "data/postgres/PostgresCancel.h"

#include <QString>

#include <condition_variable>
#include <mutex>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace fq {

// One libpq connection, shared by the connection object and the cursors of
// its recordsets. A recordset's rows stream from the server until their end,
// and nothing else can be sent meanwhile: whatever else wants the connection
// waits for the stream to end (its rows fetched, or its cursor gone).
class PostgresSession {
public:
    PostgresSession(PGconn* connection, bool readOnly);
    ~PostgresSession();
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // The connection, once no stream holds it; the lock guards every call.
    std::unique_lock<std::mutex> acquire();
    // The connection for the stream's own cursor, which holds it meanwhile.
    std::unique_lock<std::mutex> lockForStream() { return std::unique_lock(mutex_); }
    // A stream starts (the lock held) and ends: its results drained and, on a
    // read-only connection, its transaction rolled back.
    void startStream() { streaming_ = true; }
    void endStream();

    // Runs a statement whose result is no more than a status; raises
    // fq::Error with the server's message when it fails.
    void run(const char* statement);

    // Reads every result left of what was sent; the first error's message
    // when one failed, else empty.
    QString drain();

    // The server's message for a failed result, or the connection's.
    QString message(const PGresult* result) const;

    PGconn* const connection;
    const bool readOnly;
    PostgresCancel canceller;
    // Money comes in lc_monetary's form; its value is its digits, this many
    // of them after the point. Set once, before any recordset opens.
    int moneyDigits = 2;

private:
    std::mutex mutex_;
    std::condition_variable streamEnded_;
    bool streaming_ = false;
};

} // namespace fq
