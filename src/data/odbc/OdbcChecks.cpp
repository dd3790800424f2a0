/*
 * Inspects an ODBC connection string before it is used to connect: refuses one that is too long or
 * names no usable SQLite file, and answers which driver and settings it leads to. The driver and
 * key lookups start from the string, then follow its DSN into odbc.ini and the driver's name into
 * odbcinst.ini. The SQLite timeout is added on the strength of those answers, so a value already
 * set stays in place. Failed checks throw, and the first one ends the checking.
 */
#include "data/odbc/OdbcChecks.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/ConnectionString.h"
#include "data/sqlite/SqliteBackend.h"


#include <algorithm>

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <sys/stat.h>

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
    // The buffer holds at most 4095 bytes before its terminator, so a larger reported length is
    // cut to that instead of reading past the end.
    return QString::fromLocal8Bit(buffer, std::min<qsizetype>(length, sizeof buffer - 1));
}

void checkOdbcLengths(const ConnectionString& parsed)
{
    for (const auto& [key, value] : parsed.keyValues()) {
        // The limit depends on the key, in any case: a Driver of 255 characters passes and one of
        // 256 is refused.
        const qsizetype limit = key.compare("Driver", Qt::CaseInsensitive) == 0 ? MaxDriverLength
                              : key.compare("DSN", Qt::CaseInsensitive) == 0    ? MaxDsnLength
                                                                                 : MaxValueLength;
        if (value.size() > limit)
            throw tooLong("The value of " + key + " in the connection string", value.size(), limit, "characters");
    }
    // Counted in bytes, over the whole string: 6,000 three-byte characters spread over values that
    // each pass still make 18,000 bytes and are refused.
    const qsizetype bytes = parsed.text().toUtf8().size();
    if (bytes > MaxUtf8Bytes)
        throw tooLong("The connection string", bytes, MaxUtf8Bytes, "bytes (UTF-8)");
}

QString odbcDriverOf(const ConnectionString& parsed)
{
    const QString dsn = parsed.value("DSN").trimmed();
    // A Driver in the string decides even when its value is empty; the DSN is asked only when the
    // key is absent.
    return parsed.has("Driver") ? parsed.value("Driver").trimmed()
         : dsn.isEmpty()        ? QString()
                                : dsnSetting(dsn, "Driver");
}

bool odbcDriverNamed(const ConnectionString& parsed, std::initializer_list<const char*> words)
{
    const QString driver = odbcDriverOf(parsed);
    if (driver.isEmpty())
        return false;
    const auto named = [&](const QString& name) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* word) { return name.contains(word, Qt::CaseInsensitive); });
    };
    // A driver registered under an unrelated name is still recognised by its library: for
    // Driver=Mine, a section [Mine] whose Driver is libsqlite3odbc.so matches "sqlite".
    return named(driver) || named(odbcIniSetting(driver, "Driver", "odbcinst.ini"));
}

bool odbcKeySet(const ConnectionString& parsed, std::initializer_list<const char*> keys, bool driverSection)
{
    const QString dsn = parsed.value("DSN").trimmed();
    const QString driver = driverSection ? odbcDriverOf(parsed) : QString();
    return std::any_of(keys.begin(), keys.end(), [&](const char* key) {
        // In the string a key counts even without a value; in the ini files only a non-empty
        // setting does. Without driverSection the driver stays empty, which skips odbcinst.ini.
        return parsed.has(key) || (!dsn.isEmpty() && !dsnSetting(dsn, key).isEmpty())
               || (!driver.isEmpty() && !odbcIniSetting(driver, key, "odbcinst.ini").isEmpty());
    });
}

QString withOdbcKeys(const QString& odbcConnectionString, const QString& keys)
{
    QString result = odbcConnectionString;
    // "DSN=a" gains a semicolon so the added keys do not run into its value; a blank string needs
    // none.
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(';'))
        result += ';';
    return result + keys;
}

QString withSqliteBusyTimeout(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    if (!odbcDriverNamed(parsed, {"sqlite"}) || odbcKeySet(parsed, {"Timeout"}))
        return odbcConnectionString;
    return withOdbcKeys(odbcConnectionString, "Timeout=" + QString::number(SqliteBusyTimeoutMs) + ";");
}

void checkSqliteOdbcDatabase(const ConnectionString& parsed)
{
    const QString dsn = parsed.value("DSN").trimmed();
    if (!odbcDriverNamed(parsed, {"sqlite"}))
        return;
    const QString database = parsed.has("Database") || dsn.isEmpty() ? parsed.value("Database")
                                                                      : dsnSetting(dsn, "Database");
    if (database == ":memory:")
        return;
    // Without a Database the driver makes a file named after the string.
    if (database.isEmpty())
        throw Error("The connection string names no database file (Database=...).");
    // By the name's own bytes, which need not be UTF-8.
    struct stat st {};
    // stat follows links, so a link to a regular file passes, while a directory or a missing file
    // is refused.
    if (::stat(toPathBytes(database).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw notADatabaseFile(database);
}

void checkBeforeOdbcConnect(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    // Lengths go first, so an overlong DSN or Driver is refused before the SQLite check looks it
    // up in the ini files.
    checkOdbcLengths(parsed);
    checkSqliteOdbcDatabase(parsed);
}

} // namespace fq
