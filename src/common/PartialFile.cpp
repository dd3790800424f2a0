#include "common/PartialFile.h"

#include "common/Error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fq {

namespace {

QByteArray systemPath(const QString& path) { return QFile::encodeName(path); }

} // namespace

PartialFile::PartialFile(const QString& target) : target_(target)
{
    const QFileInfo info(target);
    if (info.exists() && !info.isFile()) {
        // A device or a pipe (/dev/stdout): nothing there to lose, and
        // nothing to rename over; written straight through.
        fd_ = ::open(systemPath(target).constData(), O_WRONLY | O_CLOEXEC);
    } else {
        // Through a link, the file it points to is the one replaced.
        replaced_ = info.isSymLink() ? info.canonicalFilePath() : target;
        partial_ = replaced_ + PartialSuffix;
        fd_ = ::open(systemPath(partial_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd_ < 0)
        fail(errno);
}

PartialFile::~PartialFile() { closeDescriptor(); }

void PartialFile::closeDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PartialFile::fail(int error) const
{
    throw Error("Cannot write " + target_ + ": " + QString::fromLocal8Bit(std::strerror(error)));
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
    // Synced before the rename, so a crash right after it cannot leave an
    // empty file where the old one was.
    if (!partial_.isEmpty() && ::fdatasync(fd_) != 0) {
        const int error = errno;
        closeDescriptor();
        fail(error);
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR)
        fail(errno);
}

void PartialFile::commit()
{
    finish();
    if (!partial_.isEmpty() && std::rename(systemPath(partial_).constData(), systemPath(replaced_).constData()) != 0)
        fail(errno);
}

void PartialFile::discard()
{
    closeDescriptor();
    if (!partial_.isEmpty())
        std::remove(systemPath(partial_).constData());
}

} // namespace fq
