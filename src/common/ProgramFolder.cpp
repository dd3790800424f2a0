/*
 * Builds paths from the folder of the running executable, which is read once from /proc/self/exe
 * and then kept. A folder set for tests takes precedence and is looked at on each call, so setting
 * or clearing it works even after the real folder was read.
 */
#include "common/ProgramFolder.h"

#include <QDir>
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

QString installedDataFolder() { return QDir::cleanPath(programFolder() + "/" FORMQUILL_BIN_TO_DATA); }

QString installedDocFolder() { return QDir::cleanPath(programFolder() + "/" FORMQUILL_BIN_TO_DOC); }

void setProgramFolderForTesting(const QString& folder) { folderOverride() = folder; }

QString GetAppFilePath(const QString& fileName)
{
    QString folder = programFolder();
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + fileName;
}

} // namespace fq
