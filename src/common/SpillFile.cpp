#include "common/SpillFile.h"

#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

namespace {

// The system's temporary folder: TMPDIR when it names a folder this process
// may write to, else /tmp, which is said once on standard error.
QString temporaryFolder()
{
    static const QString folder = [] {
        const QByteArray tmpdir = qgetenv("TMPDIR");
        if (tmpdir.isEmpty())
            return QStringLiteral("/tmp");
        struct stat st {};
        if (::stat(tmpdir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(tmpdir.constData(), W_OK | X_OK) == 0)
            return QFile::decodeName(tmpdir);
        std::fprintf(stderr, "TMPDIR (%s) is not a folder this program can write to: temporary files go to /tmp.\n",
                     tmpdir.constData());
        return QStringLiteral("/tmp");
    }();
    return folder;
}

QString folderOrTemp(const QString& folder) { return folder.isEmpty() ? temporaryFolder() : folder; }

} // namespace

qint64 systemPageSize()
{
    static const qint64 size = sysconf(_SC_PAGESIZE);
    return size;
}

SpillFile::SpillFile(const QString& folder)
{
    const QString dir = folderOrTemp(folder);
    QByteArray name = QFile::encodeName(dir + "/" + SpillFilePrefix + QString::number(getpid()) + "-XXXXXX");
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        path_ = dir;
        fail("Cannot create a temporary file in", errno);
    }
    path_ = QFile::decodeName(name);
    // Held until the descriptor closes, also by a crash: the sign of a file in use.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        ::unlink(name.constData());
        fail("Cannot lock the temporary file", error);
    }
}

SpillFile::~SpillFile()
{
    if (fd_ >= 0) {
        ::unlink(QFile::encodeName(path_).constData());
        ::close(fd_);
    }
}

void SpillFile::fail(const char* what, int error) const
{
    throw Error(QString::fromUtf8(what) + " " + path_ + ": "
                + QString::fromLocal8Bit(std::strerror(error)));
}

void SpillFile::writeFully(qint64 offset, const void* data, qint64 size) const
{
    const char* p = static_cast<const char*>(data);
    qint64 left = size;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(left), static_cast<off_t>(offset + (size - left)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write the temporary file", errno);
        }
        p += n;
        left -= n;
    }
}

qint64 SpillFile::append(const void* data, qint64 size)
{
    std::lock_guard lock(mutex_);
    const qint64 start = size_;
    try {
        writeFully(start, data, size);
    } catch (const Error&) {
        // Nothing half written stays past the end a reader may map.
        if (ftruncate(fd_, static_cast<off_t>(start)) != 0) {
            // The failed write is what gets reported.
        }
        throw;
    }
    size_ = start + size;
    return start;
}

void SpillFile::writeAt(qint64 offset, const void* data, qint64 size)
{
    if (offset < 0 || size < 0 || offset + size > this->size())
        throw Error("A write past the end of the temporary file " + path_ + ".");
    writeFully(offset, data, size);
}

void SpillFile::resize(qint64 size)
{
    std::lock_guard lock(mutex_);
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0)
        fail("Cannot grow the temporary file", errno);
    size_ = size;
}

qint64 SpillFile::size() const
{
    std::lock_guard lock(mutex_);
    return size_;
}

std::shared_ptr<const char> SpillFile::map(qint64 offset, qint64 size) const
{
    if (offset < 0 || size < 0 || offset + size > this->size())
        throw Error("A read past the end of the temporary file " + path_ + ".");
    if (size == 0)
        return std::shared_ptr<const char>(std::shared_ptr<char>(), "");
    const qint64 start = offset - offset % systemPageSize();
    const auto length = static_cast<size_t>(offset + size - start);
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (base == MAP_FAILED)
        fail("Cannot map the temporary file", errno);
    const char* bytes = static_cast<const char*>(base) + (offset - start);
    return std::shared_ptr<const char>(bytes, [base, length](const char*) { munmap(base, length); });
}

int removeOrphanedSpillFiles(const QString& folder)
{
    const QString dirPath = folderOrTemp(folder);
    const QDir dir(dirPath);
    if (!dir.exists())
        return 0;
    // The names SpillFile gives: the prefix, a process number, mkostemp's six characters.
    static const QRegularExpression spillName("^" + QRegularExpression::escape(SpillFilePrefix) + "[0-9]+-[A-Za-z0-9]{6}$");
    int removed = 0;
    for (const QString& name : dir.entryList({QString(SpillFilePrefix) + "*"}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!spillName.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dirPath + "/" + name);
        // Only a regular file of this user, the one found by name: no link
        // is followed, and a pipe is not waited on.
        struct stat named {};
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        // A lock we can take is a lock nobody holds: its process is gone.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace fq
