#pragma once

#include "app/prompt/ProcessStarter.h"

namespace fq {

// Starts nothing: records what would start, answers as configured.
class RecordingStarter : public ProcessStarter {
public:
    bool urlOpenerExists = true;
    bool startsSucceed = true;
    QStringList programsOnPath;  // names findProgram finds, as "/usr/bin/" + name

    QStringList openedUrls;
    QStringList openedFiles;
    QStringList started;  // program, then each argument, joined by "|"

    bool hasUrlOpener() const override { return urlOpenerExists; }
    bool openUrl(const QString& address) override;
    bool openFile(const QString& path) override;
    QString findProgram(const QString& name) const override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace fq
