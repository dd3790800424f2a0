/*
 * Turns a connection string into the list of database files behind it, going through odbc.ini when
 * the string gives a DSN in place of the details.
 */
#include "data/DatabaseFiles.h"

#include "common/Error.h"
#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"

namespace fq {

QStringList filesReadBy(const QString& connectionString)
{
    try {
        const ConnectionString parsed(connectionString);
        if (parsed.backend() != ConnectionString::Backend::Odbc)
            return {parsed.value("Data Source")};
        QStringList files;
        if (parsed.has("DBQ"))
            files << parsed.value("DBQ");
        const QString dsn = parsed.value("DSN").trimmed();
        // A Driver in the string wins over the DSN's; with neither, the name stays empty and the
        // SQLite branch is skipped.
        const QString driver = parsed.has("Driver") ? parsed.value("Driver")
                             : dsn.isEmpty()        ? QString()
                                                    : odbcIniSetting(dsn, "Driver", "odbc.ini");
        if (driver.contains("sqlite", Qt::CaseInsensitive)) {
            files << (parsed.has("Database") || dsn.isEmpty() ? parsed.value("Database")
                                                              : odbcIniSetting(dsn, "Database", "odbc.ini"));
        }
        // A setting that came back empty would otherwise be listed as a file without a name.
        files.removeAll(QString());
        return files;
    } catch (const Error&) {
        // A string that cannot be read opens nothing, so it reads no file either.
        return {};
    }
}

} // namespace fq
