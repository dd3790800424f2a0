#pragma once

#include "app/prompt/ProcessStarter.h"

namespace fq {

// Starts nothing: records what would start, answers as configured.
class RecordingStarter : public ProcessStarter {
public:
    bool urlOpenerExists = true;
    bool startsSucceed = true;  // also whether an opened address reports success
    QStringList programsOnPath;  // names findProgram finds, as "/usr/bin/" + name

    QStringList openedUrls;
    QStringList openedFiles;
    QStringList started;  // program, then each argument, joined by "|"

    bool hasUrlOpener() const override { return urlOpenerExists; }
    // Records the address; done runs before the call returns.
    void openUrl(const QString& address, std::function<void(bool opened)> done) override;
    // Records the path; done runs before the call returns.
    void openFile(const QString& path, std::function<void(bool opened)> done) override;
    QString findProgram(const QString& name) const override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

} // namespace fq
