#pragma once

#include "data/connection/StreamGate.h"
#include "data/postgres/PostgresCancel.h"

#include <QString>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace fq {

// One libpq connection, shared by the connection object and the cursors of
// its recordsets, whose rows stream one statement at a time (StreamGate).
class PostgresSession : public StreamGate {
public:
    PostgresSession(PGconn* connection, bool readOnly);
    ~PostgresSession();
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // A stream ends, the lock held: its results drained and, on a read-only
    // connection, its transaction rolled back.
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
};

} // namespace fq
