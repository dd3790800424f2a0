#include "data/odbc/OdbcChecks.h"

#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/ConnectionString.h"
#include "data/sqlite/SqliteBackend.h"

#include <QFileInfo>

#include <algorithm>

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

namespace fq {

namespace {

// unixODBC rejects a longer data source name anyway.
constexpr qsizetype MaxDsnLength = SQL_MAX_DSN_LENGTH;
// unixODBC 2.3.11 aborts ("buffer overflow detected") on a Driver of 1,001 characters or more.
constexpr qsizetype MaxDriverLength = 255;
// No driver here failed on values up to 32,000 characters; a file path (PATH_MAX) is the longest real one.
constexpr qsizetype MaxValueLength = 4096;
// psqlODBC crashes once the string reaches 32,768 bytes of UTF-8 (a 16-bit length); half of that.
constexpr qsizetype MaxUtf8Bytes = 16384;

Error tooLong(const QString& what, qsizetype length, qsizetype limit, const char* unit)
{
    return Error(what + " is " + QString::number(length) + " " + unit + " long; the most this program hands to ODBC is "
                 + QString::number(limit) + ".");
}

QString dsnSetting(const QString& dsn, const char* key) { return odbcIniSetting(dsn, key, "odbc.ini"); }

} // namespace

QString odbcIniSetting(const QString& section, const char* key, const char* file)
{
    const QByteArray name = section.toLocal8Bit();
    char buffer[4096] = {};
    const int length = SQLGetPrivateProfileString(name.constData(), key, "", buffer, sizeof buffer, file);
    if (length <= 0)
        return {};
    return QString::fromLocal8Bit(buffer, std::min<qsizetype>(length, sizeof buffer - 1));
}

void checkOdbcLengths(const ConnectionString& parsed)
{
    for (const auto& [key, value] : parsed.keyValues()) {
        const qsizetype limit = key.compare("Driver", Qt::CaseInsensitive) == 0 ? MaxDriverLength
                              : key.compare("DSN", Qt::CaseInsensitive) == 0    ? MaxDsnLength
                                                                                 : MaxValueLength;
        if (value.size() > limit)
            throw tooLong("The value of " + key + " in the connection string", value.size(), limit, "characters");
    }
    const qsizetype bytes = parsed.text().toUtf8().size();
    if (bytes > MaxUtf8Bytes)
        throw tooLong("The connection string", bytes, MaxUtf8Bytes, "bytes (UTF-8)");
}

namespace {

// Whether the string's driver, or its DSN's, is the SQLite ODBC driver.
bool forSqliteDriver(const ConnectionString& parsed)
{
    const QString dsn = parsed.value("DSN").trimmed();
    const QString driver = parsed.has("Driver") ? parsed.value("Driver")
                         : dsn.isEmpty()        ? QString()
                                                : dsnSetting(dsn, "Driver");
    return driver.contains("sqlite", Qt::CaseInsensitive);
}

} // namespace

QString withSqliteBusyTimeout(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    if (!forSqliteDriver(parsed) || parsed.has("Timeout"))
        return odbcConnectionString;
    const QString dsn = parsed.value("DSN").trimmed();
    if (!dsn.isEmpty() && !dsnSetting(dsn, "Timeout").isEmpty())
        return odbcConnectionString;
    QString result = odbcConnectionString;
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(';'))
        result += ';';
    return result + "Timeout=" + QString::number(SqliteBusyTimeoutMs) + ";";
}

void checkSqliteOdbcDatabase(const ConnectionString& parsed)
{
    const QString dsn = parsed.value("DSN").trimmed();
    if (!forSqliteDriver(parsed))
        return;
    const QString database = parsed.has("Database") || dsn.isEmpty() ? parsed.value("Database")
                                                                      : dsnSetting(dsn, "Database");
    if (database == ":memory:")
        return;
    // Without a Database the driver makes a file named after the string.
    if (database.isEmpty())
        throw Error("The connection string names no database file (Database=...).");
    if (!QFileInfo(database).isFile())
        throw notADatabaseFile(database);
}

void checkBeforeOdbcConnect(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    checkOdbcLengths(parsed);
    checkSqliteOdbcDatabase(parsed);
}

} // namespace fq
