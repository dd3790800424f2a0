#include "common/PartialFile.h"

#include "common/AsideFiles.h"
#include "common/CommitTogether.h"
#include "common/Encoding.h"
#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

namespace aside {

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

bool isAsideName(const QString& name)
{
    // A 64-bit number in base 36 takes at most 13 digits.
    const QString suffix = name.mid(AsidePrefix.size());
    if (!name.startsWith(AsidePrefix) || suffix.isEmpty() || suffix.size() > 13)
        return false;
    for (const QChar c : suffix) {
        if (!(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z'))
            return false;
    }
    return true;
}

QString realPath(const QString& path)
{
    char* resolved = ::realpath(systemPath(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString real = fromPathBytes(QByteArray(resolved));
    std::free(resolved);
    return real;
}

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

} // namespace aside

using namespace aside;

namespace {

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

} // namespace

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
        // The engine names its companions after the real file, whatever
        // link the database was opened through.
        QStringList names{database};
        const QString real = realPath(database);
        if (!real.isEmpty() && real != database)
            names << real;
        for (const QString& name : names) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
                if (sameFile(target, name + suffix)) {
                    throw Error("Cannot write " + target + ": it is the database being read, or one of its files ("
                                + database + "). Nothing was written.");
                }
            }
        }
    }
}

namespace {

// Removes the second names an interrupted write left of a file: a run killed
// between giving the old file its second name and the rename. Such a name is
// this writer's, a link to the very file, and the file this user's; one a
// running write may still need (a journal it holds is in the folder) stays.
// Returns the file's links left.
nlink_t removeLeftoverSecondNames(const QString& folder, const struct stat& file)
{
    if (file.st_uid != ::geteuid() || runWritingInto(folder))
        return file.st_nlink;
    nlink_t left = file.st_nlink;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString& name : dir.entryList({AsidePrefix + "*"}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = QDir(folder).filePath(name);
        struct stat st {};
        if (isAsideName(name) && lstatOf(path, st) && S_ISREG(st.st_mode) && st.st_dev == file.st_dev
            && st.st_ino == file.st_ino && ::unlink(systemPath(path).constData()) == 0)
            --left;
    }
    return left;
}

} // namespace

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
        // As the shell's "> file" would: a file the user may not write is not
        // replaced either, though its folder would let a rename through.
        if (::faccessat(AT_FDCWD, systemPath(target).constData(), W_OK, AT_EACCESS) != 0)
            throw Error("Cannot write " + target + ": " + systemMessage(errno) + ". Nothing was written.");
        replacing_ = true;
    }
    // Through a link, the file it points to is the one replaced, in its own folder.
    replaced_ = present && S_ISLNK(link.st_mode) ? QFileInfo(target).canonicalFilePath() : target;
    folder_ = QFileInfo(replaced_).path();
    if (replacing_ && st.st_nlink > 1) {
        // A new file renamed over it would part it from its other names.
        const nlink_t links = removeLeftoverSecondNames(folder_, st);
        if (links > 1)
            throw Error("Cannot write " + target + ": it has " + QString::number(links)
                        + " hard links, which a replacement would part from it. Nothing was written.");
    }
    fd_ = createAside(folder_, asidePath_);
    if (fd_ < 0)
        failInFolder(errno);
    anonymous_ = asidePath_.isEmpty();
}

PartialFile::PartialFile(StandardOutput) : target_("standard output")
{
    // A descriptor of its own, so that finishing closes it and not the process's.
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0)
        fail(errno);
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

} // namespace fq
