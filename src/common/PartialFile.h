#pragma once

#include <QString>

namespace fq {

// A file written beside its target, as TARGET.partial, and moved over the
// target only once it is complete: a failure never costs what the target
// held, and the part written before it stays in the .partial file.
//
// Writes reach the file descriptor unbuffered, so a full disk is reported by
// the write that meets it, with the system's own words ("No space left on
// device"). Every failure raises fq::Error naming the target. A target that
// is a device or a pipe is written straight through.
class PartialFile {
public:
    explicit PartialFile(const QString& target);
    ~PartialFile();  // closes; the .partial file stays unless committed or discarded
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    void write(const char* data, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    // Syncs and closes the file; it is then complete but not yet in place.
    void finish();
    // Finishes the file if need be, then renames it over the target.
    void commit();
    // Removes the .partial file.
    void discard();

    const QString& target() const { return target_; }
    // Empty when the target is written straight through.
    const QString& partialPath() const { return partial_; }
    qint64 bytesWritten() const { return written_; }

private:
    [[noreturn]] void fail(int error) const;
    void closeDescriptor();

    QString target_;
    QString replaced_;  // the file the rename replaces: the target, or where its link points
    QString partial_;
    int fd_ = -1;
    qint64 written_ = 0;
};

// The suffix of the file that holds what was written before a failure.
inline constexpr const char* PartialSuffix = ".partial";

// The sentence a failure message ends with when a .partial file was kept.
inline QString partialKeptNote(const QString& partial, const QString& target)
{
    return " The lines written before the failure are in " + partial + "; " + target + " is as it was.";
}

} // namespace fq
