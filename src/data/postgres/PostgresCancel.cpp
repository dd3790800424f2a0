/*
 * Takes a cancel handle from the connection once, at construction, and sends each request through
 * it under a mutex, one at a time.
 */
#include "data/postgres/PostgresCancel.h"

#include <libpq-fe.h>

namespace fq {

PostgresCancel::PostgresCancel(PGconn* connection) : cancel_(PQgetCancel(connection)) {}

PostgresCancel::~PostgresCancel()
{
    if (cancel_ != nullptr)
        PQfreeCancel(cancel_);
}

bool PostgresCancel::cancel()
{
    std::lock_guard lock(mutex_);
    if (cancel_ == nullptr)
        return false;
    char error[256] = {};
    return PQcancel(cancel_, error, static_cast<int>(sizeof error)) == 1;
}

} // namespace fq
