#pragma once

#include "common/Clock.h"
#include "data/Recordset.h"

#include <QFile>
#include <QString>

namespace fq {

// What a generator needs besides its three inputs: the clock and regional
// settings for the stamp lines and number texts, and where "ASP Libraries" is.
struct GenerationContext {
    const Clock* clock = &systemClock();
    RegionalSettings regional = RegionalSettings::system();
    QString aspLibrariesFolder;  // empty: looked up beside the program, then the data folder
};

// One generated file: created or overwritten, written one line at a time as
// Windows-1252 text, every line ended by CR LF. Each line reaches the disk as
// it is written, so a failure leaves the lines written before it.
class GeneratedFile {
public:
    explicit GeneratedFile(const QString& path);
    GeneratedFile(const GeneratedFile&) = delete;
    GeneratedFile& operator=(const GeneratedFile&) = delete;

    void line(const QString& text);
    void line(const char* text) { line(QString::fromUtf8(text)); }
    void close();

    const QString& path() const { return path_; }

private:
    QString path_;
    QFile file_;
};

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
