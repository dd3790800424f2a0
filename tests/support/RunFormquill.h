#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>

namespace fqtest {

struct Outcome {
    bool finished = false;  // ended by itself, not killed or crashed
    int exitCode = -1;      // -1: crashed or did not finish in time
    QByteArray out;
    QByteArray err;
};

// The signal that ended a process that has ended, 0 when it ended by
// itself. QProcess gives a signalled process's exit code as its signal.
inline int endingSignal(const QProcess& process)
{
    return process.exitStatus() == QProcess::CrashExit ? process.exitCode() : 0;
}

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

// Runs the binary on a terminal of its own (util-linux script gives it a
// pseudo-terminal), with variables added to its environment: whenever the
// terminal shows prompt, types the next of answers ("\x03" is Ctrl+C).
// Then runs after, a shell command on the same terminal. out is what the
// terminal showed, err what script said.
inline Outcome runFormquillOnTerminal(const QStringList& arguments, const QByteArray& prompt,
                                      const QList<QByteArray>& answers, const QStringList& variables = {},
                                      const QString& after = {}, int timeoutMs = 60000)
{
    const auto quoted = [](QString word) { return "'" + word.replace("'", "'\\''") + "'"; };
    QString command = quoted(QStringLiteral(FORMQUILL_BINARY));
    for (const QString& argument : arguments)
        command += " " + quoted(argument);
    // The shell outlives a Ctrl+C meant for the binary, to run after.
    if (!after.isEmpty())
        command = "trap true INT; " + command + "; status=$?; " + after + "; exit $status";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SHELL", "/bin/sh");
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(environment);
    process.start("script", {"-qefc", command, "/dev/null"});
    Outcome run;
    QDeadlineTimer deadline(timeoutMs);
    qsizetype asked = 0;
    qsizetype answered = 0;
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
        run.out += process.readAllStandardOutput();
        for (qsizetype at = run.out.indexOf(prompt, asked); at >= 0; at = run.out.indexOf(prompt, asked)) {
            asked = at + prompt.size();
            if (answered < answers.size())
                process.write(answers[answered++]);
        }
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
