#include "data/sqlite/Compaction.h"

#include "common/Error.h"

#include <QFile>

#include <sqlite3.h>

namespace fq {

namespace {

const char* const CompactionStopped = "The compaction was stopped; the file was not changed.";

QString vacuum(const QString& path, const std::stop_token& stop)
{
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        // No busy timeout: a database in use fails at once instead of waiting.
        char* message = nullptr;
        // A stop interrupts the vacuum, which then leaves the file as it was.
        if (stop.stop_possible()) {
            sqlite3_progress_handler(db, 1000, [](void* token) -> int {
                return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0;
            }, const_cast<std::stop_token*>(&stop));
        }
        rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, &message);
        if (rc == SQLITE_INTERRUPT)
            error = CompactionStopped;
        else if (rc != SQLITE_OK)
            error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
    } else {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close_v2(db);
    return error;
}

} // namespace

DatabaseFileKind databaseFileKind(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Other;
    const QByteArray header = file.read(32);
    if (header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return DatabaseFileKind::Sqlite;
    const QByteArray jet = header.mid(4, 15);
    if (jet == "Standard Jet DB" || jet == "Standard ACE DB")
        return DatabaseFileKind::Access;
    return DatabaseFileKind::Other;
}

void CompactAccessDatabase(const QString& path, std::stop_token stop)
{
    QString error;
    switch (databaseFileKind(path)) {
    case DatabaseFileKind::Sqlite:
        error = vacuum(path, stop);
        break;
    case DatabaseFileKind::Access:
        error = path + " is a Microsoft Access database. Access databases cannot be compacted on this system;"
                       " the file was not changed.";
        break;
    case DatabaseFileKind::Other:
        error = QFile::exists(path)
            ? path + " is not a SQLite database; only SQLite database files can be compacted. The file was not changed."
            : "The database file " + path + " does not exist.";
        break;
    }
    if (!error.isEmpty())
        throw Error(error);
}

} // namespace fq
