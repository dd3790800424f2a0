#pragma once

#include "common/Clock.h"
#include "common/PartialFile.h"
#include "data/rows/Recordset.h"

#include <QString>

#include <memory>
#include <vector>

namespace fq {

class GeneratedFiles;

// What a generator needs besides its three inputs: the clock and regional
// settings for the stamp lines and number texts, and where "ASP Libraries" is.
struct GenerationContext {
    const Clock* clock = &systemClock();
    RegionalSettings regional = RegionalSettings::system();
    QString aspLibrariesFolder;  // empty: looked up beside the program, then the data folder
    QString templateFolder;      // the user's overrides; empty: the built-in templates alone
    // The run the files belong to (see runGenerator); none: each file is
    // moved into place as soon as it is complete.
    GeneratedFiles* files = nullptr;
};

// One generated file: created or overwritten, written one line at a time as
// Windows-1252 text, every line ended by CR LF. It is written beside its
// target (PATH.partial) and moved into place once complete, or with the rest
// of its run. A file left unfinished by a failure keeps the lines written
// before it in PATH.partial, unless its run discards it.
class GeneratedFile {
public:
    GeneratedFile(const QString& path, const GenerationContext& context);
    ~GeneratedFile();
    GeneratedFile(const GeneratedFile&) = delete;
    GeneratedFile& operator=(const GeneratedFile&) = delete;

    void line(const QString& text);
    void line(const char* text) { line(QString::fromUtf8(text)); }
    // Bytes as they are, for a file copied into the output.
    void raw(const QByteArray& bytes);
    void close();

    const QString& path() const { return path_; }

private:
    QString path_;
    GeneratedFiles* run_;
    std::unique_ptr<PartialFile> file_;  // none in a run kept in memory
    QByteArray kept_;                    // what a run kept in memory has had
    bool closed_ = false;
};

// A file a run kept in memory: where it would go and what it would hold.
struct PlannedFile {
    QString path;
    QByteArray bytes;
};

// The files of one generator run: each is written aside, and they are moved
// into place together once every one is complete, so a run that fails leaves
// every file at its target as it was. Of a file the failure left unfinished,
// a single-file run keeps the lines written in PATH.partial; a folder run
// (a site) discards everything it wrote.
class GeneratedFiles {
public:
    enum class Unfinished { KeepPartial, Discard };
    explicit GeneratedFiles(Unfinished unfinished) : unfinished_(unfinished) {}
    // A run that writes nothing: each file is kept in memory, for a preview.
    struct InMemory {};
    explicit GeneratedFiles(InMemory) : unfinished_(Unfinished::Discard), inMemory_(true) {}
    ~GeneratedFiles();  // discards whatever was not committed
    GeneratedFiles(const GeneratedFiles&) = delete;
    GeneratedFiles& operator=(const GeneratedFiles&) = delete;

    // Moves every complete file into place.
    void commit();

    // The .partial file a failure left behind, if any.
    const QString& keptPartial() const { return keptPartial_; }

    // The files of a run kept in memory, in the order they were closed.
    const std::vector<PlannedFile>& planned() const { return planned_; }

private:
    friend class GeneratedFile;
    void add(std::unique_ptr<PartialFile> file);
    void leftUnfinished(PartialFile& file);

    Unfinished unfinished_;
    bool inMemory_ = false;
    std::vector<PlannedFile> planned_;
    std::vector<std::unique_ptr<PartialFile>> complete_;
    QString keptPartial_;
};

// Writes the files a run kept in memory as that run would have: each aside,
// then all moved into place together once every one is complete, so a
// failure leaves every target as it was.
void writePlannedFiles(const std::vector<PlannedFile>& files);

// A page's path inside a folder target: the folder as given, "/", the name.
QString pathInFolder(const QString& folder, const QString& fileName);

// The three stamp lines.
QString htmlStampLine(const GenerationContext& context);
QString versionedHtmlStampLine(const GenerationContext& context);
QString formStampLine(const GenerationContext& context);

// Raises a clear error, naming the value, when the connection string, the
// record source or a field name holds a character Windows-1252 cannot hold.
// Generators call it before writing anything.
void requireWindows1252Inputs(const QString& connectionString, const Recordset& recordset);

} // namespace fq
