/*
 * Opens connections to the server and keeps one usable from statement to statement. The connector
 * refuses a new command while results of the last one are unread, so run and endStream both finish
 * with or begin by draining them. Cancelling goes round the busy connection: it opens a second one
 * from the saved parameters and names the first by its thread id.
 */
#include "data/mariadb/MariadbSession.h"

#include "common/Error.h"
#include "data/connection/LeftOutPassword.h"

#include <mysql.h>
#include <mysqld_error.h>

namespace fq {

namespace {

// mysql_init would do it too, but not safely from two threads at once.
void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// The connector's text belongs to the handle, so it is copied here and must be asked for before
// the handle is closed. An empty text gets a general message, so an error raised from it is never
// blank.
QString messageOf(MYSQL* connection)
{
    const QString text = QString::fromUtf8(mysql_error(connection)).trimmed();
    return text.isEmpty() ? QString("The MariaDB server did not answer.") : text;
}

} // namespace

MYSQL* connectMariadb(const MariadbParameters& parameters)
{
    initialiseLibrary();
    MYSQL* connection = mysql_init(nullptr);
    if (connection == nullptr)
        throw Error("Connecting to MariaDB failed: out of memory.");
    // As long as an ODBC login may take.
    const unsigned int timeout = 15;
    // Options take effect only when set between mysql_init and mysql_real_connect.
    mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A record source must not make the client send one of its own files.
    const unsigned int noLocalFiles = 0;
    mysql_optionsv(connection, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    const QByteArray server = parameters.server.toUtf8();
    const QByteArray socket = parameters.socket.toUtf8();
    const QByteArray user = parameters.user.toUtf8();
    const QByteArray password = parameters.password.toUtf8();
    const QByteArray database = parameters.database.toUtf8();
    // Empty settings are passed as null, which lets the connector use its own defaults; port 0
    // does the same. The byte arrays above are named variables because these pointers must outlive
    // the call.
    if (mysql_real_connect(connection, server.isEmpty() ? nullptr : server.constData(),
                           user.isEmpty() ? nullptr : user.constData(), password.constData(),
                           database.isEmpty() ? nullptr : database.constData(), parameters.port,
                           socket.isEmpty() ? nullptr : socket.constData(), 0)
        == nullptr) {
        // The message and the error number are both read before mysql_close, which frees the
        // handle holding them.
        const QString failure = messageOf(connection);
        // Refused with no password sent: the caller may ask for one.
        const bool needed = mysql_errno(connection) == ER_ACCESS_DENIED_ERROR && parameters.password.isEmpty();
        mysql_close(connection);
        if (needed)
            throw PasswordNeeded(failure);
        throw Error(failure);
    }
    return connection;
}

// The connection member is declared before threadId_ and so is set first, which the call to
// mysql_thread_id depends on. The id is kept so that cancel need not touch a connection another
// thread is using.
MariadbSession::MariadbSession(const MariadbParameters& parameters, bool readOnly_)
    : connection(connectMariadb(parameters)), readOnly(readOnly_), parameters_(parameters),
      threadId_(mysql_thread_id(connection))
{
}

MariadbSession::~MariadbSession() { mysql_close(connection); }

// The stream's own result must have been freed already. Draining comes first so that the rollback
// can be sent, and streamHasEnded is reached even when the rollback fails.
void MariadbSession::endStream()
{
    drain();
    if (readOnly) {
        try {
            run("rollback");
        } catch (const Error&) {
            // The connection is gone; its next use says so.
        }
    }
    streamHasEnded();
}

void MariadbSession::run(const QString& statement)
{
    const QByteArray text = statement.toUtf8();
    if (mysql_real_query(connection, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        throw Error(message());
    // No result is normal for a statement that gives no rows; only the error number tells that
    // from a failed read.
    if (MYSQL_RES* rows = mysql_store_result(connection))
        mysql_free_result(rows);
    else if (mysql_errno(connection) != 0)
        throw Error(message());
    const QString failure = drain();
    if (!failure.isEmpty())
        throw Error(failure);
}

QString MariadbSession::drain()
{
    QString failure;
    while (mysql_more_results(connection)) {
        // Above 0 is a failure, after which there is nothing further to read, so the loop stops
        // with its message.
        if (mysql_next_result(connection) > 0) {
            if (failure.isEmpty())
                failure = message();
            break;
        }
        if (MYSQL_RES* rows = mysql_store_result(connection))
            mysql_free_result(rows);
    }
    return failure;
}

QString MariadbSession::message() const { return messageOf(connection); }

bool MariadbSession::cancel()
{
    // Lets one cancel run at a time; it does not wait for the session's stream lock, which the
    // statement being cancelled may hold.
    const std::lock_guard lock(cancelMutex_);
    MYSQL* killer = nullptr;
    try {
        killer = connectMariadb(parameters_);
    } catch (const Error&) {
        return false;
    }
    const QByteArray kill = "KILL QUERY " + QByteArray::number(static_cast<qulonglong>(threadId_));
    // True means that the server accepted the request, not that the statement has already stopped.
    const bool sent = mysql_real_query(killer, kill.constData(), static_cast<unsigned long>(kill.size())) == 0;
    mysql_close(killer);
    return sent;
}

} // namespace fq
