/*
 * Keeps bytes on disk in an unnamed file: append writes at the recorded end, resize moves that
 * end, writeAt overwrites within it, and map gives the bytes back as a read-only view. The mutex
 * guards the recorded size, and append holds it through its write, so two appends cannot claim the
 * same offset. writeAt and map hold it just for their range check and touch the file unlocked, so
 * callers must not shrink the file meanwhile.
 */
#include "common/SpillFile.h"

#include "common/Error.h"

#include <QFile>

#include <cstdio>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

QString temporaryFolder()
{
    // Worked out at the first call and kept, so a later change to TMPDIR has no effect and the
    // message below is not repeated.
    static const QString folder = [] {
        const QByteArray tmpdir = qgetenv("TMPDIR");
        if (tmpdir.isEmpty())
            return QStringLiteral("/tmp");
        struct stat st {};
        // Creating a file in a folder takes both write and search permission on it.
        if (::stat(tmpdir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(tmpdir.constData(), W_OK | X_OK) == 0)
            return QFile::decodeName(tmpdir);
        std::fprintf(stderr, "TMPDIR (%s) is not a folder this program can write to: temporary files go to /tmp.\n",
                     tmpdir.constData());
        return QStringLiteral("/tmp");
    }();
    return folder;
}

namespace {

QString folderOrTemp(const QString& folder) { return folder.isEmpty() ? temporaryFolder() : folder; }

} // namespace

qint64 systemPageSize()
{
    static const qint64 size = sysconf(_SC_PAGESIZE);
    return size;
}

SpillFile::SpillFile(const QString& folder) : folder_(folderOrTemp(folder))
{
    const QByteArray dir = QFile::encodeName(folder_);
    // Without a name, so that nothing is left in the folder when the process
    // ends, a crash included; where the file system has no O_TMPFILE, a
    // fresh name removed at once does the same.
    fd_ = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors mean that O_TMPFILE itself is not supported; others, such as a missing folder,
    // go straight to fail.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray name = dir + "/formquill-spill-XXXXXX";
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0)
            ::unlink(name.constData());
    }
    if (fd_ < 0)
        fail("Cannot create a temporary file in", errno);
}

SpillFile::~SpillFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void SpillFile::fail(const char* what, int error) const
{
    throw Error(QString::fromUtf8(what) + " " + folder_ + ": "
                + QString::fromLocal8Bit(std::strerror(error)));
}

void SpillFile::writeFully(qint64 offset, const void* data, qint64 size) const
{
    const char* p = static_cast<const char*>(data);
    qint64 left = size;
    while (left > 0) {
        // pwrite may take less than asked: if 60 of 100 bytes go out, left is 40 and the next
        // round writes at offset + 60.
        const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(left), static_cast<off_t>(offset + (size - left)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write the temporary file in", errno);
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
    // Moved on once all bytes are written, so map's range check refuses a block still being
    // appended.
    size_ = start + size;
    return start;
}

void SpillFile::writeAt(qint64 offset, const void* data, qint64 size)
{
    // size() locks the mutex, which is not recursive, so this must not run with it held.
    if (offset < 0 || size < 0 || offset + size > this->size())
        throw Error("A write past the end of the temporary file in " + folder_ + ".");
    writeFully(offset, data, size);
}

void SpillFile::resize(qint64 size)
{
    std::lock_guard lock(mutex_);
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0)
        fail("Cannot grow the temporary file in", errno);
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
        throw Error("A read past the end of the temporary file in " + folder_ + ".");
    // mmap refuses a length of zero, so an empty range gets a non-null pointer that owns nothing.
    if (size == 0)
        return std::shared_ptr<const char>(std::shared_ptr<char>(), "");
    // mmap needs a page-aligned offset. With 4096-byte pages, offset 5000 and size 100 give start
    // 4096, length 1004 and a pointer 904 bytes into the mapping.
    const qint64 start = offset - offset % systemPageSize();
    const auto length = static_cast<size_t>(offset + size - start);
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (base == MAP_FAILED)
        fail("Cannot map the temporary file in", errno);
    const char* bytes = static_cast<const char*>(base) + (offset - start);
    // The deleter unmaps from the captured base, as the pointer handed out may lie inside the
    // first page.
    return std::shared_ptr<const char>(bytes, [base, length](const char*) { munmap(base, length); });
}

} // namespace fq
