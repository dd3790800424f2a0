/*
 * Gives Connection its fallback behaviour, for a backend to override where it can do better, along
 * with the shared error texts and name quoting. The two reading fallbacks go through the backend's
 * own openRecordset, so they refuse what it refuses, while the fallbacks for bound statements and
 * transactions just raise. CancelOnStop ties a stop token to a connection for the length of one
 * statement.
 */
#include "data/connection/Connection.h"

#include "common/Encoding.h"
#include "common/Error.h"

#include <sys/stat.h>

namespace fq {

QString recordSourceForTable(const QString& connectionString, const QString& table)
{
    auto connection = Connection::open(connectionString, Access::ReadOnly);
    const QString source = connection->recordSourceForTable(table);
    connection->close();
    return source;
}

Error wouldChangeTheDatabase(const QString& recordSource)
{
    return Error("The record source \"" + recordSource
                 + "\" would change the database; here a record source can only read rows.");
}

Error notRunForNoRows(const QString& recordSource)
{
    return Error("The record source \"" + recordSource
                 + "\" was not run: it shows no rows, and here a record source can only read rows.");
}

Error readOnlyRunsNoWrites() { return Error("This connection only reads: it runs no statement that writes."); }

namespace {

Error noBoundStatements(const QString& dbms)
{
    return Error("Rows cannot be written on " + dbms + " here: it takes no statements with parameters.");
}

} // namespace

// The index is ignored because "?" markers are matched by position; a backend with numbered
// markers must override this.
QString Connection::parameterMarker(int) const { return QStringLiteral("?"); }

qint64 Connection::executeBound(const QString&, const std::vector<Parameter>&) { throw noBoundStatements(dbmsName()); }

Recordset Connection::openBound(const QString&, const std::vector<Parameter>&) { throw noBoundStatements(dbmsName()); }

void Connection::beginTransaction() { throw noBoundStatements(dbmsName()); }

void Connection::commitTransaction() { throw noBoundStatements(dbmsName()); }

void Connection::rollbackTransaction() { throw noBoundStatements(dbmsName()); }

Error notADatabaseFile(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link is judged by its target and a dangling one counts as
    // missing.
    if (::stat(toPathBytes(path).constData(), &st) != 0)
        return Error("The database file \"" + path + "\" does not exist.");
    if (S_ISDIR(st.st_mode))
        return Error("The database file \"" + path + "\" is a folder, not a database file.");
    // Whatever is left ends up here, a regular file too, so call this only for a path already
    // known not to be one.
    return Error("The database file \"" + path + "\" is not a regular file (a pipe, socket or device), "
                 "so it cannot be a database file.");
}

std::vector<Field> Connection::fieldsOf(const QString& recordSource)
{
    Recordset rows = openRecordset(recordSource);
    if (!rows.isOpen())
        return {};
    std::vector<Field> fields = rows.fields();
    rows.close();
    return fields;
}

QString Connection::readToEnd(const QString& recordSource, const std::stop_token& stop)
{
    Recordset rows = openRecordset(recordSource);
    if (!rows.isOpen())
        return {};
    // Declared after rows, so it is destroyed first: its destructor waits for a callback running
    // on another thread, which therefore never touches a dead recordset.
    const std::stop_callback stopFetch(stop, [&rows] { rows.stopFetch(); });
    try {
        rows.waitForFetch();
    } catch (const std::exception& e) {
        return describe(e);
    }
    // A stopped fetch may end without raising; without this check it would pass for a complete
    // read.
    if (rows.fetchStopped())
        return Stopped().description();
    return {};
}

CancelOnStop::CancelOnStop(const std::stop_token& stop, std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)),
      callback_(stop, std::function<void()>([connection = connection_] {
          if (connection)
              connection->cancel();
      }))
{
    // Thrown before watchStop is set, since the destructor does not run when a constructor throws.
    if (stop.stop_requested())
        throw Stopped("Stopped before the statement ran.");
    if (connection_)
        connection_->watchStop(stop);
}

CancelOnStop::~CancelOnStop()
{
    if (connection_)
        connection_->watchStop(std::nullopt);
}

Error holdsMoreThanOneStatement(const QString& recordSource)
{
    return Error("The record source \"" + recordSource
                 + "\" holds more than one statement; a record source is one statement.");
}

QString bracketedName(const QString& name, const QString& dbmsName)
{
    QString escaped = name;
    // On SQLite, a]b`c becomes `a]b``c`; elsewhere a]b becomes [a]]b].
    if (dbmsName.compare("SQLite", Qt::CaseInsensitive) == 0 && name.contains(']')) {
        escaped.replace('`', "``");
        return "`" + escaped + "`";
    }
    escaped.replace(']', "]]");
    return "[" + escaped + "]";
}

} // namespace fq
