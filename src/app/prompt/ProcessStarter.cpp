#include "app/prompt/ProcessStarter.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace fq {

bool DesktopStarter::hasUrlOpener() const
{
    return !QStandardPaths::findExecutable("xdg-open").isEmpty();
}

bool DesktopStarter::openUrl(const QString& address)
{
    // The address goes to the opener as one argument, blanks and all.
    return QProcess::startDetached(QStandardPaths::findExecutable("xdg-open"), {address});
}

bool DesktopStarter::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString DesktopStarter::findProgram(const QString& name) const
{
    return QStandardPaths::findExecutable(name);
}

bool DesktopStarter::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace fq
