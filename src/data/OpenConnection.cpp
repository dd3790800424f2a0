#include "data/connection/Connection.h"

#include "common/Error.h"
#include "data/connection/ConnectionString.h"
#include "data/mariadb/MariadbBackend.h"
#include "data/odbc/OdbcBackend.h"
#include "data/postgres/PostgresBackend.h"
#include "data/sqlite/SqliteBackend.h"

#include <atomic>

// The one place that knows every backend, so connection/ knows none of them.
namespace fq {

namespace {

std::atomic<int> opened{0};

} // namespace

int connectionsOpenedForTesting() { return opened.load(); }

std::shared_ptr<Connection> Connection::open(const QString& connectionString, Access access)
{
    ++opened;
    const ConnectionString parsed(connectionString);
    switch (parsed.backend()) {
    case ConnectionString::Backend::Sqlite:
        return openSqlite(connectionString, parsed.value("Data Source"), access);
    case ConnectionString::Backend::Jet: {
        // Access files are read through the MDBTools ODBC driver, if installed.
        const QString file = parsed.value("Data Source");
        // The driver takes DBQ up to the first ";" and a "DSN" anywhere in
        // its string before it: such a path would name another file.
        if (file.contains(';') || file.contains("DSN"))
            throw Error("The MDBTools ODBC driver cannot open a file whose path holds \";\" or \"DSN\": " + file);
        try {
            // Record sources bracket names, as on Access, whatever the driver calls itself.
            return openOdbc("Driver={MDBTools};DBQ=" + file + ";", access, "ACCESS");
        } catch (const Error& e) {
            throw Error("Access databases are read through the MDBTools ODBC driver, which could not be used: "
                        + e.description());
        }
    }
    case ConnectionString::Backend::Odbc:
        return openOdbc(parsed.withoutProvider(), access);
    case ConnectionString::Backend::Postgres:
        return openPostgres(connectionString, access);
    case ConnectionString::Backend::Mariadb:
        return openMariadb(connectionString, access);
    }
    throw Error("Unknown backend.");
}

} // namespace fq
