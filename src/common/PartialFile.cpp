#include "common/PartialFile.h"

#include "common/Encoding.h"
#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

namespace {

QByteArray systemPath(const QString& path) { return toPathBytes(path); }

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool statOf(const QString& path, struct stat& st) { return ::stat(systemPath(path).constData(), &st) == 0; }
bool lstatOf(const QString& path, struct stat& st) { return ::lstat(systemPath(path).constData(), &st) == 0; }
bool exists(const QString& path)
{
    struct stat st {};
    return lstatOf(path, st);
}

QString randomSuffix() { return QString::number(QRandomGenerator::system()->generate64(), 36); }

// The prefix of every name this writer gives a file beside a target, so a
// journal's files and a killed run's are told from the user's.
const QString AsidePrefix = QStringLiteral(".formquill-");
const QString JournalPrefix = QStringLiteral(".formquill-journal-");

// A new file in folder that no one else can have opened: without a name
// where the file system allows it (so a killed run leaves nothing behind),
// else under a fresh name created exclusively, which never follows a link.
// Created as open(2) would, mode 0666 less the umask. Sets name to the
// file's path, or empty text for a file without one; -1 and errno on failure.
int createAside(const QString& folder, QString& name)
{
    name.clear();
    const QByteArray dir = systemPath(folder.isEmpty() ? QStringLiteral(".") : folder);
    int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QDir(folder).filePath(AsidePrefix + randomSuffix());
        fd = ::open(systemPath(candidate).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Gives a file without a name the name path; fails, as link(2) does, when
// path is taken.
bool linkAnonymous(int fd, const QString& path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, systemPath(path).constData(), AT_SYMLINK_FOLLOW) == 0;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(systemPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Same file: the same device and inode when both exist, else the same
// absolute path once the folder's links are resolved.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    if (statOf(a, sa) && statOf(b, sb))
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const auto resolved = [](const QString& path) {
        const QFileInfo info(path);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + "/" + info.fileName());
    };
    return resolved(a) == resolved(b);
}

// ---- The journal of a set of moves ----------------------------------------
//
// Written complete and synced before the first of its files gets its name:
//   formquill journal 1
//   ASIDE TAB BACKUP TAB TARGET     (percent-encoded; BACKUP empty for a new file)
//   ...
// followed by a state line appended as the moves go on: "commit" once every
// file is named and every old file has its second name, "rollback" once a
// failed rename started putting old files back. A run holds an exclusive
// lock on its journal while it lives.

const QByteArray JournalHeader = "formquill journal 1\n";

struct Move {
    QString aside;
    QString backup;
    QString target;
};

QByteArray encodeJournal(const std::vector<Move>& moves)
{
    QByteArray text = JournalHeader;
    for (const Move& move : moves) {
        text += systemPath(move.aside).toPercentEncoding() + '\t' + systemPath(move.backup).toPercentEncoding()
              + '\t' + systemPath(move.target).toPercentEncoding() + '\n';
    }
    return text + "end\n";
}

// Where each running journal is listed, so the windows' next start finds the
// folder of a run that was killed: a link to the journal, named as it is.
QString journalListFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + "/formquill/journals";
}

QString journalListEntry(const QString& journal)
{
    const QString list = journalListFolder();
    return list.isEmpty() ? QString() : list + "/" + QFileInfo(journal).fileName();
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

class Journal {
public:
    // Writes the journal beside the first move's target; raises on failure.
    Journal(const QString& folder, const std::vector<Move>& moves)
    {
        QString anonymousName;
        fd_ = createAside(folder, anonymousName);
        if (fd_ < 0)
            throw Error("Cannot write a journal in " + folder + ": " + systemMessage(errno));
        ::flock(fd_, LOCK_EX);
        const bool written = writeAll(fd_, encodeJournal(moves)) && ::fdatasync(fd_) == 0;
        const int error = errno;
        for (int attempt = 0; written && path_.isEmpty() && attempt < 100; ++attempt) {
            const QString candidate = QDir(folder).filePath(JournalPrefix + randomSuffix());
            if (anonymousName.isEmpty() ? linkAnonymous(fd_, candidate)
                                        : ::rename(systemPath(anonymousName).constData(),
                                                   systemPath(candidate).constData()) == 0)
                path_ = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (path_.isEmpty()) {
            const int cause = written ? errno : error;
            if (!anonymousName.isEmpty())
                ::unlink(systemPath(anonymousName).constData());
            ::close(fd_);
            throw Error("Cannot write a journal in " + folder + ": " + systemMessage(cause));
        }
        syncFolder(folder);
        const QString entry = journalListEntry(path_);
        if (!entry.isEmpty() && QDir().mkpath(journalListFolder()))
            QFile::link(QFileInfo(path_).absoluteFilePath(), entry);
    }

    ~Journal()
    {
        ::unlink(systemPath(path_).constData());
        const QString entry = journalListEntry(path_);
        if (!entry.isEmpty())
            ::unlink(systemPath(entry).constData());
        ::close(fd_);
    }

    void state(const QByteArray& line)
    {
        // Not reaching the disk only weakens what a crash leaves; the moves go on.
        if (!writeAll(fd_, line + "\n") || ::fdatasync(fd_) != 0) {
        }
    }

private:
    QString path_;
    int fd_ = -1;
};

// Moves a killed run's files as its journal says: forward when every new
// file was ready, back otherwise. False when a live run holds the journal.
bool replayJournal(const QString& journal)
{
    const int fd = ::open(systemPath(journal).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    QFile file;
    QByteArray text;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        text = file.readAll();
    std::vector<Move> moves;
    bool complete = false;
    bool commit = false;
    bool rollback = false;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 3) {
            moves.push_back({QFile::decodeName(QByteArray::fromPercentEncoding(parts[0])),
                             QFile::decodeName(QByteArray::fromPercentEncoding(parts[1])),
                             QFile::decodeName(QByteArray::fromPercentEncoding(parts[2]))});
        } else if (line == "end") {
            complete = true;
        } else if (line == "commit") {
            commit = true;
        } else if (line == "rollback") {
            rollback = true;
        }
    }
    const auto path = [](const QString& p) { return systemPath(p); };
    if (complete && commit && !rollback) {
        for (const Move& move : moves) {
            if (exists(move.aside))
                ::rename(path(move.aside).constData(), path(move.target).constData());
        }
    } else if (complete && rollback) {
        for (const Move& move : moves) {
            if (!move.backup.isEmpty() && exists(move.backup))
                ::rename(path(move.backup).constData(), path(move.target).constData());
            else if (move.backup.isEmpty() && !exists(move.aside))
                ::unlink(path(move.target).constData());
        }
    }
    for (const Move& move : moves) {
        ::unlink(path(move.aside).constData());
        if (!move.backup.isEmpty())
            ::unlink(path(move.backup).constData());
    }
    ::unlink(path(journal).constData());
    ::close(fd);
    return true;
}

CommitFaultsForTesting commitFaults;

} // namespace

void setCommitFaultsForTesting(CommitFaultsForTesting faults) { commitFaults = faults; }

QStringList makeFolders(const QString& path)
{
    QStringList missing;
    struct stat st {};
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !statOf(folder, st);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    QStringList made;
    for (const QString& folder : missing) {
        if (::mkdir(systemPath(folder).constData(), 0777) != 0 && errno != EEXIST)
            throw Error("Cannot make the folder " + path + ": " + systemMessage(errno));
        made << folder;
    }
    if (!statOf(path, st))
        throw Error("Cannot make the folder " + path + ": " + systemMessage(errno));
    if (!S_ISDIR(st.st_mode))
        throw Error("Cannot make the folder " + path + ": " + systemMessage(ENOTDIR));
    return made;
}

void refuseWritingOverInput(const QString& target, const QStringList& readFiles)
{
    for (const QString& database : readFiles) {
        if (database.isEmpty() || database == ":memory:")
            continue;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            if (sameFile(target, database + suffix)) {
                throw Error("Cannot write " + target + ": it is the database being read, or one of its files ("
                            + database + "). Nothing was written.");
            }
        }
    }
}

PartialFile::PartialFile(const QString& target, const QStringList& readFiles) : target_(target)
{
    if (target.isEmpty())
        throw Error("No file name was given. Nothing was written.");
    refuseWritingOverInput(target, readFiles);
    struct stat link {}, st {};
    const bool present = lstatOf(target, link);
    if (present && S_ISLNK(link.st_mode) && !statOf(target, st)) {
        throw Error("Cannot write " + target + ": it is a link to " + QFileInfo(target).symLinkTarget()
                    + ", which does not exist. Nothing was written.");
    }
    if (present && statOf(target, st)) {
        if (S_ISDIR(st.st_mode))
            throw Error("Cannot write " + target + ": it is a folder.");
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe (/dev/stdout): nothing there to lose, and
            // nothing to rename over.
            fd_ = ::open(systemPath(target).constData(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0)
                fail(errno);
            return;
        }
        if (st.st_nlink > 1) {
            // A new file renamed over it would part it from its other names.
            throw Error("Cannot write " + target + ": it has " + QString::number(st.st_nlink)
                        + " hard links, which a replacement would part from it. Nothing was written.");
        }
        replacing_ = true;
    }
    // Through a link, the file it points to is the one replaced, in its own folder.
    replaced_ = present && S_ISLNK(link.st_mode) ? QFileInfo(target).canonicalFilePath() : target;
    folder_ = QFileInfo(replaced_).path();
    fd_ = createAside(folder_, asidePath_);
    if (fd_ < 0)
        failInFolder(errno);
    anonymous_ = asidePath_.isEmpty();
}

PartialFile::~PartialFile() { discard(); }

void PartialFile::closeDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PartialFile::fail(int error) const { throw Error("Cannot write " + target_ + ": " + systemMessage(error)); }

// The folder is what refused (not writable, missing): named, for the target
// alone would send the user to the file.
void PartialFile::failInFolder(int error) const
{
    // Made absolute here: QFileInfo's absolutePath() would spell a byte that
    // is no UTF-8 as U+FFFD.
    QString folder = QFileInfo(replaced_).path();
    if (QDir::isRelativePath(folder))
        folder = QDir::cleanPath(QDir::currentPath() + '/' + folder);
    throw Error("Cannot write " + target_ + ": no file can be made in the folder "
                + QDir::toNativeSeparators(folder) + ": " + systemMessage(error));
}

void PartialFile::write(const char* data, qsizetype size)
{
    if (fd_ < 0)
        throw Error("Cannot write " + target_ + ": the file is already closed.");
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += n;
        size -= n;
        written_ += n;
    }
}

void PartialFile::finish()
{
    if (fd_ < 0)
        return;
    if (straightThrough()) {
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0 && errno != EINTR)
            fail(errno);
        return;
    }
    // Synced before the rename, so a crash right after it cannot leave an
    // empty file where the old one was.
    if (::fdatasync(fd_) != 0)
        fail(errno);
    struct stat st {};
    if (replacing_ && statOf(replaced_, st)) {
        // The owner where the process may set it, else the group alone; a
        // change of owner clears set-id bits, so the mode comes after.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Kept as the process made it: only a privileged process may give a file away.
        }
        if (::fchmod(fd_, st.st_mode & 07777) != 0)
            fail(errno);
    }
}

void PartialFile::name()
{
    if (!anonymous_ || !asidePath_.isEmpty())
        return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QDir(folder_).filePath(AsidePrefix + randomSuffix());
        if (linkAnonymous(fd_, candidate)) {
            asidePath_ = candidate;
            return;
        }
        if (errno != EEXIST)
            failInFolder(errno);
    }
    failInFolder(EEXIST);
}

void PartialFile::commit()
{
    commitTogether({this});
}

void PartialFile::discard()
{
    if (!asidePath_.isEmpty())
        ::unlink(systemPath(asidePath_).constData());
    asidePath_.clear();
    closeDescriptor();
}

QString PartialFile::keepPartial()
{
    if (straightThrough() || fd_ < 0 || written_ == 0) {
        discard();
        return {};
    }
    // Only the name: a second link never replaces a file already there.
    for (int n = 1; n <= 100; ++n) {
        const QString kept = n == 1 ? replaced_ + ".partial" : replaced_ + "." + QString::number(n) + ".partial";
        const bool linked = anonymous_ && asidePath_.isEmpty()
                              ? linkAnonymous(fd_, kept)
                              : ::link(systemPath(asidePath_).constData(), systemPath(kept).constData()) == 0;
        if (linked) {
            discard();
            return kept;
        }
        if (errno != EEXIST)
            break;
    }
    discard();
    return {};
}

void commitTogether(const std::vector<PartialFile*>& files)
{
    std::vector<PartialFile*> moving;
    for (PartialFile* file : files) {
        file->finish();
        if (!file->straightThrough())
            moving.push_back(file);
    }
    if (moving.empty())
        return;

    // Every target checked before the first rename: a sticky folder lets a
    // file be replaced only by its owner or the folder's.
    for (PartialFile* file : moving) {
        struct stat st {}, dir {};
        if (file->replacing_ && lstatOf(file->replaced_, st) && statOf(file->folder_, dir)
            && (dir.st_mode & S_ISVTX) && ::geteuid() != 0 && st.st_uid != ::geteuid() && dir.st_uid != ::geteuid())
            throw Error("Cannot replace " + file->target_ + ": another user's file in a folder that lets only its "
                        "owner replace it. Nothing was written.");
    }

    // The names each file takes on the way: fixed, and journalled, before any is given.
    std::vector<Move> moves;
    for (PartialFile* file : moving) {
        Move move;
        move.aside = file->asidePath_;
        if (move.aside.isEmpty())
            move.aside = QDir(file->folder_).filePath(AsidePrefix + randomSuffix());
        move.target = file->replaced_;
        if (file->replacing_)
            move.backup = QDir(file->folder_).filePath(AsidePrefix + randomSuffix());
        moves.push_back(move);
    }
    std::optional<Journal> journal;
    if (moving.size() > 1)
        journal.emplace(QFileInfo(moving.front()->replaced_).absolutePath(), moves);

    const auto undoNames = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!moves[i].backup.isEmpty())
                ::unlink(systemPath(moves[i].backup).constData());
        }
    };
    // Named, and each old file given a second name (a link: the target never
    // goes missing), before any rename.
    for (std::size_t i = 0; i < moving.size(); ++i) {
        PartialFile& file = *moving[i];
        try {
            if (file.asidePath_.isEmpty()) {
                if (!linkAnonymous(file.fd_, moves[i].aside))
                    file.fail(errno);
                file.asidePath_ = moves[i].aside;
            }
            if (!moves[i].backup.isEmpty()
                && ::link(systemPath(moves[i].target).constData(), systemPath(moves[i].backup).constData()) != 0) {
                const int error = errno;
                // Gone meanwhile: the new file takes an empty place.
                if (error != ENOENT)
                    throw Error("Cannot replace " + file.target_ + ": " + systemMessage(error) + ". Nothing was written.");
                moves[i].backup.clear();
            }
        } catch (...) {
            undoNames(i + 1);
            throw;
        }
    }
    if (journal)
        journal->state("commit");

    for (std::size_t i = 0; i < moving.size(); ++i) {
        if (commitFaults.killAfterRenames == static_cast<int>(i))
            ::raise(SIGKILL);
        const bool failed = commitFaults.failRename == static_cast<int>(i);
        if (!failed && ::rename(systemPath(moves[i].aside).constData(), systemPath(moves[i].target).constData()) == 0) {
            moving[i]->asidePath_.clear();
            continue;
        }
        const int error = failed ? EIO : errno;
        if (journal)
            journal->state("rollback");
        // The pages already in place go back to what they were.
        for (std::size_t j = 0; j < i; ++j) {
            const QByteArray target = systemPath(moves[j].target);
            if (!moves[j].backup.isEmpty())
                ::rename(systemPath(moves[j].backup).constData(), target.constData());
            else
                ::unlink(target.constData());
        }
        undoNames(moving.size());
        throw Error("Cannot write " + moving[i]->target_ + ": " + systemMessage(error)
                    + (moving.size() > 1 ? QString(". Every file is as it was.") : QString()));
    }
    undoNames(moving.size());
    for (PartialFile* file : moving)
        file->closeDescriptor();
    syncFolder(QFileInfo(moving.front()->replaced_).absolutePath());
}

int finishInterruptedWrites(const QString& folder)
{
    int finished = 0;
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({JournalPrefix + "*"}, QDir::Files | QDir::Hidden | QDir::System)) {
            const QString journal = dir.filePath(name);
            if (replayJournal(journal)) {
                ++finished;
                const QString entry = journalListEntry(journal);
                if (!entry.isEmpty())
                    ::unlink(systemPath(entry).constData());
            }
        }
        return finished;
    }
    const QString list = journalListFolder();
    if (list.isEmpty())
        return 0;
    const QDir dir(list);
    for (const QString& name : dir.entryList({JournalPrefix + "*"}, QDir::System | QDir::Hidden | QDir::Files)) {
        const QString entry = dir.filePath(name);
        const QString journal = QFileInfo(entry).symLinkTarget();
        // A link whose journal is gone is a run that ended; one a live run holds stays.
        if (journal.isEmpty() || !exists(journal)) {
            ::unlink(systemPath(entry).constData());
        } else if (replayJournal(journal)) {
            ++finished;
            ::unlink(systemPath(entry).constData());
        }
    }
    return finished;
}

} // namespace fq
