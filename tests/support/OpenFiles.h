#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <unistd.h>

namespace fqtest {

// The files this process holds open in folder, as /proc names them: a file
// without a name there (a spill file) shows as "FOLDER/#INODE (deleted)".
// Spill files are found this way, since the folder lists none of them.
inline QStringList openFilesIn(const QString& folder)
{
    const QString prefix = QDir(folder).canonicalPath() + "/";
    QStringList open;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return open;
    while (const dirent* entry = ::readdir(fds)) {
        char target[4096];
        const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (n > 0) {
            const QString path = QFile::decodeName(QByteArray(target, static_cast<qsizetype>(n)));
            if (path.startsWith(prefix))
                open << path;
        }
    }
    ::closedir(fds);
    return open;
}

} // namespace fqtest
