#pragma once

#include <QString>

namespace fq {

// The program's folder: the folder of the running executable.
QString programFolder();
// Tests point the program folder elsewhere; an empty text restores the real one.
void setProgramFolderForTesting(const QString& folder);

// The program's folder, a "/" unless the folder already ends with one, then fileName.
QString GetAppFilePath(const QString& fileName);

} // namespace fq
