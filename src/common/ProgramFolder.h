#pragma once

#include <QString>

namespace fq {

// The program's folder: the folder of the running executable.
QString programFolder();
// Tests point the program folder elsewhere; an empty text restores the real one.
void setProgramFolderForTesting(const QString& folder);

// Where the installed program keeps its data ("ASP Libraries", demo.db) and
// its user guide, found from the executable's folder (bin/../share/formquill,
// bin/../share/doc/formquill), so a package works wherever its tree was put.
QString installedDataFolder();
QString installedDocFolder();

// The program's folder, a "/" unless the folder already ends with one, then fileName.
QString GetAppFilePath(const QString& fileName);

} // namespace fq
