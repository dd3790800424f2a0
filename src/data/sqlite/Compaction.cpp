#include "data/sqlite/Compaction.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/connection/Connection.h"

#include <QString>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

namespace {

const char* const CompactionStopped = "The compaction was stopped; the file was not changed.";

// In WAL mode a reader does not keep the vacuum out: it commits into the
// -wal, and only a checkpoint copies it into the file and shrinks it. A
// reader's snapshot still needs the old pages, so while one reads, the file
// and its -wal stay as large as before or larger. Empty when all went back.
QString checkpointed(sqlite3* db, const QString& path)
{
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copiedFrames);
    // Not in WAL mode, nothing waits in a -wal (both counts are -1).
    if (rc == SQLITE_OK && copiedFrames == logFrames)
        return {};
    return path + " could not be compacted fully: another connection is using it, so the compacted database "
                  "waits in " + path + "-wal and the file keeps its size. Its rows are all there; close the "
                  "other connection and compact again.";
}

// Raises Stopped when the stop interrupted it; else what went wrong, empty
// when nothing did.
QString vacuum(const QString& path, const std::stop_token& stop)
{
    sqlite3* db = nullptr;
    const QByteArray name = toPathBytes(path);
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString error;
    bool stopped = false;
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
            stopped = true;
        else if (rc != SQLITE_OK)
            error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        else
            error = checkpointed(db, path);
        sqlite3_free(message);
    } else {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    }
    sqlite3_close_v2(db);
    if (stopped)
        throw Stopped(CompactionStopped);
    return error;
}

} // namespace

DatabaseFileKind databaseFileKind(const QString& path)
{
    // Never waits: a pipe without a writer gives no bytes at once.
    const int fd = ::open(toPathBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return DatabaseFileKind::Other;
    QByteArray header(32, '\0');
    const ssize_t n = ::read(fd, header.data(), static_cast<std::size_t>(header.size()));
    ::close(fd);
    header.truncate(n < 0 ? 0 : n);
    if (header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return DatabaseFileKind::Sqlite;
    const QByteArray jet = header.mid(4, 15);
    if (jet == "Standard Jet DB" || jet == "Standard ACE DB")
        return DatabaseFileKind::Access;
    return DatabaseFileKind::Other;
}

void CompactAccessDatabase(const QString& path, std::stop_token stop)
{
    // Looked at before it is opened: a pipe would wait for a writer for ever.
    struct stat st {};
    if (::stat(toPathBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        throw notADatabaseFile(path);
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
        error = path + " is not a SQLite database; only SQLite database files can be compacted. The file was not changed.";
        break;
    }
    if (!error.isEmpty())
        throw Error(error);
}

} // namespace fq
