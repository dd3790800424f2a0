#include "app/prompt/ProcessStarter.h"

#include <QProcess>
#include <QStandardPaths>

namespace fq {

bool DesktopStarter::hasUrlOpener() const
{
    return !QStandardPaths::findExecutable(urlOpener_).isEmpty();
}

void DesktopStarter::openUrl(const QString& address, std::function<void(bool opened)> done)
{
    runOpener(address, std::move(done));
}

void DesktopStarter::openFile(const QString& path, std::function<void(bool opened)> done)
{
    runOpener(path, std::move(done));
}

void DesktopStarter::runOpener(const QString& argument, std::function<void(bool opened)> done)
{
    // Not detached: only a child's exit code tells whether the page or file
    // opened. It has no parent, so one still running when the program ends
    // is left to finish, and the program it waits for is not disturbed.
    auto* opener = new QProcess;
    opener->setProgram(QStandardPaths::findExecutable(urlOpener_));
    // The address or path goes to the opener as one argument, blanks and all.
    opener->setArguments({argument});
    // The browser or editor inherits these; a pipe that closes with the opener could end it.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, done](QProcess::ProcessError error) {
        // A crash is reported by finished as well.
        if (error != QProcess::FailedToStart)
            return;
        done(false);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, done](int exitCode, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && exitCode == 0);
                         opener->deleteLater();
                     });
    opener->start();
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
