/*
 * Each request to open or start something is appended to a public list before startsSucceed is
 * reported, so a test can read what was asked for even when the start was set to fail.
 */
#include "support/RecordingStarter.h"

namespace fq {

void RecordingStarter::openUrl(const QString& address, std::function<void(bool opened)> done)
{
    openedUrls << address;
    done(startsSucceed);
}

void RecordingStarter::openFile(const QString& path, std::function<void(bool opened)> done)
{
    openedFiles << path;
    done(startsSucceed);
}

QString RecordingStarter::findProgram(const QString& name) const
{
    return programsOnPath.contains(name) ? "/usr/bin/" + name : QString();
}

bool RecordingStarter::startDetached(const QString& program, const QStringList& arguments)
{
    started << (QStringList{program} + arguments).join('|');
    return startsSucceed;
}

} // namespace fq
