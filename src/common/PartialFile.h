#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

// The one way this program writes a file: the new content goes into a file
// of its own beside the target, created exclusively and with no name until
// it is complete, and is renamed over the target only then. So a failure
// never costs what the target held, two writers to one target each finish
// whole (the last rename wins), and a link planted beside the target is
// never followed.
//
// Refused before anything is written, each with fq::Error naming the
// target: an empty name, a folder, a link to nothing, a file with other hard
// links (a replacement would part it from them; a second name an interrupted
// write of this user left is removed first), a file the user may not
// write (as the shell's "> file" refuses it), and any of the databases being
// read or their companion files (-wal, -shm, -journal, named after the real
// file), by identity as well as by name. The replacement keeps the replaced file's mode, and its
// owner and group where the process may set them.
//
// Writes reach the file descriptor unbuffered, so a full disk is reported by
// the write that meets it, in the system's own words ("No space left on
// device"). A target that is a device or a pipe is written straight through.
class PartialFile {
public:
    // readFiles: the database files being read (see filesReadBy).
    explicit PartialFile(const QString& target, const QStringList& readFiles = {});
    // The process's standard output, written straight through as a pipe is
    // (even when the shell sent it to a file, which is not renamed over);
    // messages name it "standard output".
    struct StandardOutput {};
    explicit PartialFile(StandardOutput);
    ~PartialFile();  // discards whatever was not committed or kept
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    void write(const char* data, qsizetype size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    // Syncs the file and gives it the replaced file's mode and owner; it is
    // then complete but not yet in place.
    void finish();
    // Finishes the file if need be, then renames it over the target.
    void commit();
    // Removes the file written aside.
    void discard();
    // After a failure: a file holding something becomes TARGET.partial (or
    // TARGET.2.partial, ... when that name is taken: nothing is replaced) and
    // its path is returned; an empty one is removed and empty text returned.
    QString keepPartial();

    const QString& target() const { return target_; }
    // The file the rename replaces: the target, or where its link points;
    // empty when the target is written straight through.
    const QString& replacedPath() const { return replaced_; }
    qint64 bytesWritten() const { return written_; }

private:
    friend void commitTogether(const std::vector<PartialFile*>& files);
    [[noreturn]] void fail(int error) const;
    [[noreturn]] void failInFolder(int error) const;
    void closeDescriptor();
    // Gives the file a unique name beside the target, once.
    void name();
    bool straightThrough() const { return replaced_.isEmpty(); }

    QString target_;
    QString replaced_;
    QString folder_;      // the replaced file's folder, where the file is written
    QString asidePath_;   // its name there, once it has one
    int fd_ = -1;
    bool anonymous_ = false;  // created without a name (O_TMPFILE)
    bool replacing_ = false;  // a file is there to replace
    qint64 written_ = 0;
};

// Raises fq::Error, before anything is written, when target is one of the
// database files being read or one of their companions (-wal, -shm,
// -journal, beside the given name and beside the real file a link leads
// to), by device and inode as well as by name.
void refuseWritingOverInput(const QString& target, const QStringList& readFiles);

// Makes the folder at path and those missing above it, as mkdir -p does;
// returns the ones it made, outermost first. A failure raises fq::Error
// "Cannot make the folder PATH: " and the system's reason.
QStringList makeFolders(const QString& path);

// The sentence a failure message ends with when a .partial file was kept.
inline QString partialKeptNote(const QString& partial, const QString& target)
{
    return " The lines written before the failure are in " + partial + "; " + target + " is as it was.";
}

} // namespace fq
