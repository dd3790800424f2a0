#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>

namespace fqtest {

struct Outcome {
    bool finished = false;  // ended by itself, not killed or crashed
    int exitCode = -1;      // -1: crashed or did not finish in time
    QByteArray out;
    QByteArray err;
};

// Waits for a started process to end, killing it past timeoutMs, and
// collects what it wrote and how it ended.
inline Outcome finishRun(QProcess& process, int timeoutMs = 60000)
{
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

// Runs a program with no terminal attached.
inline Outcome runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return finishRun(process, timeoutMs);
}

// Runs the real formquill binary with no terminal attached.
inline Outcome runFormquill(const QStringList& arguments, int timeoutMs = 60000)
{
    return runProgram(QStringLiteral(FORMQUILL_BINARY), arguments, timeoutMs);
}

// Runs the binary until its standard output holds awaited, then kills it
// (finished stays false), or until it ends by itself or timeoutMs passes.
// For commands that must show their output before they end.
inline Outcome runFormquillUntilOutput(const QStringList& arguments, const QByteArray& awaited,
                                       int timeoutMs = 60000)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(FORMQUILL_BINARY), arguments);
    Outcome run;
    QDeadlineTimer deadline(timeoutMs);
    while (!run.out.contains(awaited) && process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        run.out += process.readAllStandardOutput();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    } else {
        run.finished = process.exitStatus() == QProcess::NormalExit;
        if (run.finished)
            run.exitCode = process.exitCode();
    }
    run.out += process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The error log the binary writes: beside it, in the build folder.
inline QString binaryErrorLog() { return QFileInfo(QStringLiteral(FORMQUILL_BINARY)).dir().filePath("error.log"); }

} // namespace fqtest
