#include "common/CommitTogether.h"

#include "common/AsideFiles.h"
#include "common/Encoding.h"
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
//   formquill journal 2
//   ASIDE TAB BACKUP TAB TARGET     (percent-encoded; BACKUP empty for a new file)
//   ...
//   end
// followed by a state line appended as the moves go on: "commit" once every
// file is named and every old file has its second name, "rollback" once a
// failed rename started putting old files back. A run holds an exclusive
// lock on its journal while it lives.
//
// Each path is relative to the journal's own folder and never leaves it (no
// leading "/", no "." or ".." part), and the three of a line share a folder:
// a journal can only move this writer's own files over names beside it,
// whoever reads it and from wherever.

const QByteArray JournalHeader = "formquill journal 2";
// Far above any set this program writes; a file past it is no journal of its.
constexpr qint64 JournalSizeLimit = 1 << 20;

struct Move {
    QString aside;
    QString backup;
    QString target;
    QString folder;  // the target's real folder, relative to the journal's
};

QString inFolder(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder.endsWith('/') ? folder + name : folder + "/" + name;
}

// The folder with its links resolved; one not there, as an absolute path.
QString absoluteRealFolder(const QString& folder)
{
    const QString real = realPath(folder);
    return real.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : real;
}

// folder, below base (which holds it), as a path from base; empty for base itself.
QString relativeFolder(const QString& folder, const QString& base)
{
    if (folder == base)
        return {};
    return folder.mid(base.endsWith('/') ? base.size() : base.size() + 1);
}

QByteArray encodeJournal(const std::vector<Move>& moves)
{
    QByteArray text = JournalHeader + '\n';
    const auto entry = [](const Move& move, const QString& path) {
        return path.isEmpty() ? QByteArray()
                              : systemPath(inFolder(move.folder, QFileInfo(path).fileName())).toPercentEncoding();
    };
    for (const Move& move : moves)
        text += entry(move, move.aside) + '\t' + entry(move, move.backup) + '\t' + entry(move, move.target) + '\n';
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
    // Writes the journal into folder (an absolute path); raises on failure.
    Journal(const QString& folder, const QByteArray& text)
    {
        QString anonymousName;
        fd_ = createAside(folder, anonymousName);
        if (fd_ < 0)
            throw Error("Cannot write a journal in " + folder + ": " + systemMessage(errno));
        ::flock(fd_, LOCK_EX);
        const bool written = writeAll(fd_, text) && ::fdatasync(fd_) == 0;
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
            QFile::link(path_, entry);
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

struct JournalText {
    std::vector<Move> moves;  // paths as the replaying process reaches them
    bool commit = false;
    bool rollback = false;
    QString fault;  // why it is no journal this writer would have left; empty when it is one
};

// An entry's path in the journal's folder, or empty text when it could lead
// anywhere else.
QString entryPath(const QByteArray& field)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(field);
    if (bytes.isEmpty() || bytes.startsWith('/') || bytes.contains('\0'))
        return {};
    for (const QByteArray& part : bytes.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return {};
    }
    return fromPathBytes(bytes);
}

// Reads a journal in folder strictly: its header, its moves, "end", and the
// states in the order a run appends them. A state cut short by a crash while
// it was written was never acted on, and is read as not written.
JournalText readJournalText(const QByteArray& text, const QString& folder)
{
    JournalText read;
    QList<QByteArray> lines = text.split('\n');
    const QByteArray last = lines.takeLast();
    if (!last.isEmpty() && !QByteArray("commit").startsWith(last) && !QByteArray("rollback").startsWith(last)) {
        read.fault = "it does not end as a journal does";
        return read;
    }
    if (lines.isEmpty() || lines.takeFirst() != JournalHeader) {
        read.fault = "it does not begin \"" + QString::fromLatin1(JournalHeader) + "\"";
        return read;
    }
    const qsizetype end = lines.indexOf("end");
    if (end < 1) {
        read.fault = "it lists no moves";
        return read;
    }
    const QList<QByteArray> states = lines.mid(end + 1);
    const QList<QByteArray> order{"commit", "rollback"};
    if (states.size() > order.size() || states != order.mid(0, states.size())) {
        read.fault = "its state lines are not commit and rollback in that order";
        return read;
    }
    read.commit = !states.isEmpty();
    read.rollback = states.size() == 2;
    const QString realFolder = realPath(folder);
    for (const QByteArray& line : lines.mid(0, end)) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3) {
            read.fault = "a line of its moves is not three fields";
            return read;
        }
        const QString aside = entryPath(fields[0]);
        const QString backup = fields[1].isEmpty() ? QString() : entryPath(fields[1]);
        const QString target = entryPath(fields[2]);
        const QString sub = QFileInfo(target).path() == "." ? QString() : QFileInfo(target).path();
        const auto beside = [&](const QString& path) {
            return isAsideName(QFileInfo(path).fileName()) && QFileInfo(path).path() == QFileInfo(target).path();
        };
        if (aside.isEmpty() || target.isEmpty() || (!fields[1].isEmpty() && backup.isEmpty())) {
            read.fault = "it names a file outside its own folder";
            return read;
        }
        if (!beside(aside) || (!backup.isEmpty() && !beside(backup))
            || QFileInfo(target).fileName().startsWith(AsidePrefix)) {
            read.fault = "it names files this program does not write aside";
            return read;
        }
        // A folder below that is now a link would lead elsewhere.
        const QString realSub = sub.isEmpty() ? QString() : realPath(inFolder(folder, sub));
        if (!realSub.isEmpty() && realSub != inFolder(realFolder, sub)) {
            read.fault = "its folder " + sub + " is a link";
            return read;
        }
        read.moves.push_back({inFolder(folder, aside), backup.isEmpty() ? QString() : inFolder(folder, backup),
                              inFolder(folder, target), sub});
    }
    for (const Move& move : read.moves) {
        struct stat st {};
        if (lstatOf(move.aside, st) && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
            read.fault = move.aside + " is not a file this user wrote";
            return read;
        }
        if (!move.backup.isEmpty() && lstatOf(move.backup, st) && !S_ISREG(st.st_mode)) {
            read.fault = move.backup + " is not a file";
            return read;
        }
    }
    return read;
}

enum class Replayed { Finished, Held, Refused };

// Moves a killed run's files as its journal says: forward when every new
// file was ready, back otherwise. Held when a live run holds the journal;
// refused, with why, when it is not one this user's runs would have left
// here: then it is left as it is, and nothing it names is touched.
Replayed replayJournal(const QString& journal, QString& why)
{
    const int fd = ::open(systemPath(journal).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return Replayed::Held;  // finished meanwhile by its own run
        why = errno == ELOOP ? QStringLiteral("it is a link") : systemMessage(errno);
        return Replayed::Refused;
    }
    const auto refuse = [&](const QString& reason) {
        why = reason;
        ::close(fd);
        return Replayed::Refused;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(systemMessage(errno));
    if (!S_ISREG(st.st_mode))
        return refuse("it is not a file");
    if (st.st_uid != ::geteuid())
        return refuse("it belongs to another user (uid " + QString::number(st.st_uid) + ")");
    if (st.st_nlink != 1)
        return refuse("it has " + QString::number(st.st_nlink) + " hard links");
    if (st.st_size > JournalSizeLimit)
        return refuse("it is larger than any journal");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Replayed::Held;
    }
    QFile file;
    QByteArray text;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        text = file.read(JournalSizeLimit + 1);
    const JournalText read = readJournalText(text, QFileInfo(journal).path());
    if (!read.fault.isEmpty())
        return refuse(read.fault);
    const auto path = [](const QString& p) { return systemPath(p); };
    if (read.commit && !read.rollback) {
        for (const Move& move : read.moves) {
            if (exists(move.aside))
                ::rename(path(move.aside).constData(), path(move.target).constData());
        }
    } else if (read.rollback) {
        for (const Move& move : read.moves) {
            if (!move.backup.isEmpty() && exists(move.backup))
                ::rename(path(move.backup).constData(), path(move.target).constData());
            else if (move.backup.isEmpty() && !exists(move.aside))
                ::unlink(path(move.target).constData());
        }
    }
    for (const Move& move : read.moves) {
        ::unlink(path(move.aside).constData());
        if (!move.backup.isEmpty())
            ::unlink(path(move.backup).constData());
    }
    ::unlink(path(journal).constData());
    ::close(fd);
    return Replayed::Finished;
}

void reportRefused(InterruptedWrites& result, const QString& journal, const QString& why)
{
    const QString line = journal + ": " + why;
    result.refused << line;
    std::fprintf(stderr, "%s\n",
                 toPathBytes("Left alone " + line
                             + ". It is not a journal of an interrupted write by this user, so nothing it names "
                               "was moved.")
                     .constData());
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

    // The names each file takes on the way: fixed, and journalled, before
    // any is given. One file needs neither journal nor second name: its
    // rename alone is all or nothing.
    const bool together = moving.size() > 1;
    QStringList folders;
    for (PartialFile* file : moving)
        folders << absoluteRealFolder(file->folder_);
    const QString journalFolder = commonFolder(folders);
    std::vector<Move> moves;
    for (std::size_t i = 0; i < moving.size(); ++i) {
        PartialFile* file = moving[i];
        Move move;
        move.aside = file->asidePath_;
        if (move.aside.isEmpty())
            move.aside = QDir(file->folder_).filePath(AsidePrefix + randomSuffix());
        move.target = file->replaced_;
        if (file->replacing_ && together)
            move.backup = QDir(file->folder_).filePath(AsidePrefix + randomSuffix());
        move.folder = relativeFolder(folders[static_cast<qsizetype>(i)], journalFolder);
        moves.push_back(move);
    }
    std::optional<Journal> journal;
    if (together)
        journal.emplace(journalFolder, encodeJournal(moves));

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

QString commonFolder(const QStringList& folders)
{
    if (folders.isEmpty())
        return {};
    QStringList common = absoluteRealFolder(folders.front()).split('/');
    for (const QString& folder : folders) {
        const QStringList parts = absoluteRealFolder(folder).split('/');
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same])
            ++same;
        common = common.mid(0, same);
    }
    const QString joined = common.join('/');
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

bool runWritingInto(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString& name :
         dir.entryList({JournalPrefix + "*"}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const int fd =
            ::open(systemPath(dir.filePath(name)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        if (held)
            return true;
    }
    return false;
}

InterruptedWrites finishInterruptedWrites(const QString& folder)
{
    InterruptedWrites result;
    QString why;
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({JournalPrefix + "*"}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
            const QString journal = dir.filePath(name);
            switch (replayJournal(journal, why)) {
            case Replayed::Finished: {
                ++result.finished;
                const QString entry = journalListEntry(journal);
                if (!entry.isEmpty())
                    ::unlink(systemPath(entry).constData());
                break;
            }
            case Replayed::Refused:
                reportRefused(result, journal, why);
                break;
            case Replayed::Held:
                break;
            }
        }
        return result;
    }
    const QString list = journalListFolder();
    if (list.isEmpty())
        return result;
    const QDir dir(list);
    for (const QString& name : dir.entryList({JournalPrefix + "*"}, QDir::System | QDir::Hidden | QDir::Files)) {
        const QString entry = dir.filePath(name);
        const QString journal = QFileInfo(entry).symLinkTarget();
        // A link whose journal is gone is a run that ended; one a live run holds stays.
        if (journal.isEmpty() || !exists(journal)) {
            ::unlink(systemPath(entry).constData());
            continue;
        }
        if (!QFileInfo(journal).fileName().startsWith(JournalPrefix)) {
            reportRefused(result, journal, "it is not named as a journal");
            ::unlink(systemPath(entry).constData());
            continue;
        }
        switch (replayJournal(journal, why)) {
        case Replayed::Finished:
            ++result.finished;
            ::unlink(systemPath(entry).constData());
            break;
        case Replayed::Refused:
            // The list is this user's own; the journal stays for whoever owns it.
            reportRefused(result, journal, why);
            ::unlink(systemPath(entry).constData());
            break;
        case Replayed::Held:
            break;
        }
    }
    return result;
}

} // namespace fq
