/*
 * Owns one libpq connection and readies it for the next statement. run turns a failed result into
 * an Error, drain reads a sent query to its end, and endStream uses both to close a stream before
 * telling the gate.
 */
#include "data/postgres/PostgresSession.h"

#include "common/Error.h"

#include <libpq-fe.h>

namespace fq {

PostgresSession::PostgresSession(PGconn* connection_, bool readOnly_)
    : connection(connection_), readOnly(readOnly_), canceller(connection_)
{
}

PostgresSession::~PostgresSession() { PQfinish(connection); }

void PostgresSession::endStream()
{
    drain();
    if (readOnly) {
        // A cursor's destructor calls this, so the Error must not get out.
        try {
            run("rollback");
        } catch (const Error&) {
            // The connection is gone; its next use says so.
        }
    }
    streamHasEnded();
}

void PostgresSession::run(const char* statement)
{
    PGresult* result = PQexec(connection, statement);
    const ExecStatusType status = PQresultStatus(result);
    const QString failure = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? QString() : message(result);
    PQclear(result);
    if (!failure.isEmpty())
        throw Error(failure);
}

QString PostgresSession::drain()
{
    QString failure;
    // libpq takes no new asynchronous command until PQgetResult has given null, so the loop goes
    // on past an error.
    while (PGresult* result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (failure.isEmpty() && (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE))
            failure = message(result);
        PQclear(result);
    }
    return failure;
}

QString PostgresSession::message(const PGresult* result) const
{
    QString text = QString::fromUtf8(result != nullptr ? PQresultErrorMessage(result) : "").trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    // run and the cursor take an empty message for success, so a failure must have some text.
    if (text.isEmpty())
        text = "The PostgreSQL server did not answer.";
    return text;
}

} // namespace fq
