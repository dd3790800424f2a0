#include "common/CommitTogether.h"

#include "common/AsideFiles.h"
#include "common/Error.h"
#include "common/PartialFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <optional>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

using namespace aside;

namespace {

const QString JournalPrefix = QStringLiteral(".formquill-journal-");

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
