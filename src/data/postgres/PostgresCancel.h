#pragma once

#include <mutex>

typedef struct pg_cancel PGcancel;
typedef struct pg_conn PGconn;

namespace fq {

// Asks the server to cancel what a connection runs now: a statement still
// working on the server, or the rows it is still sending, end with the
// server's "canceling statement due to user request". Safe from any thread
// while another uses the connection (PQcancel); a cancel with nothing
// running does nothing.
class PostgresCancel {
public:
    explicit PostgresCancel(PGconn* connection);
    ~PostgresCancel();
    PostgresCancel(const PostgresCancel&) = delete;
    PostgresCancel& operator=(const PostgresCancel&) = delete;

    // False when the request could not be sent (the server is gone).
    bool cancel();

private:
    std::mutex mutex_;
    PGcancel* cancel_;
};

} // namespace fq
