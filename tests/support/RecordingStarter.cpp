/*
 * Answers requests to open or start things from settings a test makes beforehand, launching
 * nothing. Each open or start is logged before it is answered, so refused ones are recorded too;
 * lookups leave no record.
 */
#include "support/RecordingStarter.h"

namespace fq {

void RecordingStarter::openUrl(const QString& address, std::function<void(bool opened)> done)
{
    openedUrls << address;
    done(startsSucceed);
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
