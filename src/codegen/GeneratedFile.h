#pragma once

#include "common/Clock.h"
#include "data/rows/Recordset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

// What a generator needs besides its three inputs: the clock and regional
// settings for the stamp lines and number texts, and where "ASP Libraries" is.
struct GenerationContext {
    const Clock* clock = &systemClock();
    RegionalSettings regional = RegionalSettings::system();
    QString aspLibrariesFolder;  // empty: looked up beside the program, then the data folder
    QString templateFolder;      // the user's overrides; empty: the built-in templates alone
};

// One generated file: where it goes and every byte it holds (Windows-1252,
// CR LF). A generator renders paths relative to its target; placing them
// (placeFiles) makes them paths to compare with or to write.
struct GeneratedFile {
    QString path;
    QByteArray bytes;
};

// A page's path inside a folder target: the folder as given, "/", the name.
QString pathInFolder(const QString& folder, const QString& fileName);

// The three stamp lines.
QString htmlStampLine(const GenerationContext& context);
QString versionedHtmlStampLine(const GenerationContext& context);
QString formStampLine(const GenerationContext& context);

// Raises a clear error, naming the value, when the connection string, the
// record source or a field name holds a character Windows-1252 cannot hold.
// Generators call it before rendering anything.
void requireWindows1252Inputs(const QString& connectionString, const Recordset& recordset);

} // namespace fq
