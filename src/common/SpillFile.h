#pragma once

#include <QString>

#include <memory>
#include <mutex>

namespace fq {

// A temporary file in the system's temporary folder for what does not fit
// in memory: rows past a recordset's budget, runs of an external sort.
//
// Written by appending, read back through read-only mappings. The file has
// no name in its folder, so it goes with its object, or with the process
// however that ends. Every failure raises fq::Error in the system's own
// words ("No space left on device").
//
// append and map may be called from different threads.
class SpillFile {
public:
    // An empty folder means the system's temporary folder.
    explicit SpillFile(const QString& folder = {});
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends size bytes; returns the offset they start at.
    qint64 append(const void* data, qint64 size);
    // Writes size bytes at offset, which with them must lie within size().
    void writeAt(qint64 offset, const void* data, qint64 size);
    // Makes the file size bytes long; what it gains reads as zeros, and
    // takes disk space only once written.
    void resize(qint64 size);
    qint64 size() const;

    // The bytes from offset on, mapped read-only. The pointer stays valid
    // while the returned handle (or a copy) lives, even after the file goes.
    std::shared_ptr<const char> map(qint64 offset, qint64 size) const;

    // The folder the file is in; the file itself has no name there.
    const QString& folder() const { return folder_; }

private:
    [[noreturn]] void fail(const char* what, int error) const;
    void writeFully(qint64 offset, const void* data, qint64 size) const;

    QString folder_;
    int fd_ = -1;
    mutable std::mutex mutex_;
    qint64 size_ = 0;
};

// The system's temporary folder, where spill files go: TMPDIR when it names
// a folder this process may write to, else /tmp, which is said once on
// standard error.
QString temporaryFolder();

// The system's memory page: what mappings and madvise align to.
qint64 systemPageSize();

} // namespace fq
