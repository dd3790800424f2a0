#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace fqtest {

struct Outcome {
    bool finished = false;  // ended by itself, not killed or crashed
    int exitCode = -1;      // -1: crashed or did not finish in time
    QByteArray out;
    QByteArray err;
};

// Runs the real formquill binary with no terminal attached.
inline Outcome runFormquill(const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(FORMQUILL_BINARY), arguments);
    Outcome run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.finished = process.exitStatus() == QProcess::NormalExit;
    if (run.finished)
        run.exitCode = process.exitCode();
    return run;
}

// The error log the binary writes: beside it, in the build folder.
inline QString binaryErrorLog() { return QFileInfo(QStringLiteral(FORMQUILL_BINARY)).dir().filePath("error.log"); }

} // namespace fqtest
