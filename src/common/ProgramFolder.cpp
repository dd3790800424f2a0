#include "common/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

namespace fq {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

QString executableFolder()
{
    const QFileInfo exe(QFile::symLinkTarget("/proc/self/exe"));
    return exe.absolutePath();
}

} // namespace

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    static const QString folder = executableFolder();
    return folder;
}

void setProgramFolderForTesting(const QString& folder) { folderOverride() = folder; }

QString GetAppFilePath(const QString& fileName)
{
    QString folder = programFolder();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + fileName;
}

} // namespace fq
