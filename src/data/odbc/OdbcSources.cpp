/*
 * Lists the data sources and drivers that the ODBC driver manager knows. Each listing makes its
 * own short-lived environment, walks the entries from first to next, and copies each name out of a
 * stack buffer that the following call overwrites. Without an environment the list comes back
 * empty.
 */
#include "data/odbc/OdbcSources.h"

#include <sql.h>
#include <sqlext.h>

namespace fq {

namespace {

// An ODBC environment for the listing calls, freed on every path.
class Environment {
public:
    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_))) {
            // The null handle is how the listings see the failure, and it keeps the destructor
            // from freeing anything.
            handle_ = SQL_NULL_HENV;
            return;
        }
        // The driver manager refuses the listing calls until the environment has a version, so
        // this comes before them.
        SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment()
    {
        if (handle_ != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, handle_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV handle() const { return handle_; }

private:
    SQLHENV handle_ = SQL_NULL_HENV;
};

QString text(const SQLCHAR* chars)
{
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(chars));
}

} // namespace

std::vector<OdbcDataSource> odbcDataSources()
{
    std::vector<OdbcDataSource> sources;
    Environment env;
    if (env.handle() == SQL_NULL_HENV)
        return sources;
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // Ends at SQL_NO_DATA or an error alike, keeping what was gathered. Text too long for its
    // buffer is cut but still counts as success, so the listing goes on.
    while (SQL_SUCCEEDED(SQLDataSources(env.handle(), direction, name, sizeof name, &nameLength,
                                        description, sizeof description, &descriptionLength))) {
        sources.push_back({text(name), text(description)});
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

QStringList odbcDrivers()
{
    QStringList drivers;
    Environment env;
    if (env.handle() == SQL_NULL_HENV)
        return drivers;
    SQLCHAR name[512];
    SQLCHAR attributes[2048];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env.handle(), direction, name, sizeof name, &nameLength,
                                    attributes, sizeof attributes, &attributesLength))) {
        drivers << text(name);
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}

} // namespace fq
