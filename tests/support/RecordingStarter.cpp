#include "support/RecordingStarter.h"

namespace fq {

bool RecordingStarter::openUrl(const QString& address)
{
    openedUrls << address;
    return startsSucceed;
}

bool RecordingStarter::openFile(const QString& path)
{
    openedFiles << path;
    return startsSucceed;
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
