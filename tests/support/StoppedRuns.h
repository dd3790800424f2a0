#pragma once

// The real binary stopped by a signal part way through its work, as a shell
// user's Ctrl+C, a kill or a closed terminal stops it.

#include "support/RunFormquill.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/types.h>

namespace fqtest {

struct StopSignalCase {
    const char* name;
    int signal;
};

inline const StopSignalCase StopSignalCases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// A script's first line runs, its second (longLine) runs until stopped, and
// a thousand short lines follow. Stopped by each signal while longLine runs
// (once running() says so, or a moment after it started), with and without
// --keep-going, the run says "Stopped" once, counts only the line that ran,
// prints nothing of the lines it did not run, and the process ends by the
// signal itself.
inline void expectAStoppedScriptSaysStoppedOnce(const QString& connection, const QString& firstLine,
                                                const QString& longLine, const QString& shortLine,
                                                const std::function<bool()>& running = {})
{
    QTemporaryDir folder;
    QByteArray text = firstLine.toUtf8() + "\n" + longLine.toUtf8() + "\n";
    for (int i = 0; i < 1000; ++i)
        text += shortLine.toUtf8() + "\n";
    writeBytes(folder.filePath("script.sql"), text);
    const QByteArray expected = "'Success - " + firstLine.toUtf8()
        + "\r\n\r\n ------------------ Summary ------------------ \r\nExecuted: 1 Lines\r\n"
          "Stopped: the lines after these did not run.\r\n";
    for (const StopSignalCase& stop : StopSignalCases) {
        for (const bool keepGoing : {false, true}) {
            SCOPED_TRACE(std::string(stop.name) + (keepGoing ? " --keep-going" : ""));
            QStringList arguments{"run-script", "--connection", connection, folder.filePath("script.sql")};
            if (keepGoing)
                arguments.insert(1, "--keep-going");
            QProcess process;
            process.setStandardInputFile(QProcess::nullDevice());
            process.start(QStringLiteral(FORMQUILL_BINARY), arguments);
            ASSERT_TRUE(process.waitForStarted());
            QByteArray out;
            QDeadlineTimer deadline(30000);
            while (!out.contains("Success - ") && process.state() == QProcess::Running && !deadline.hasExpired()) {
                process.waitForReadyRead(200);
                out += process.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains("Success - "))
                << "the first line never ran: " << out.toStdString() << process.readAllStandardError().toStdString();
            if (running) {
                while (!running() && !deadline.hasExpired())
                    QThread::msleep(100);
                ASSERT_TRUE(running()) << "the long line never ran";
            } else {
                QThread::msleep(500);
            }
            ::kill(static_cast<pid_t>(process.processId()), stop.signal);
            ASSERT_TRUE(process.waitForFinished(30000));
            out += process.readAllStandardOutput();
            EXPECT_EQ(out.toStdString(), expected.toStdString());
            EXPECT_EQ(process.readAllStandardError().toStdString(), "Stopped\n");
            EXPECT_EQ(endingSignal(process), stop.signal);
            if (running) {
                QDeadlineTimer gone(10000);
                while (running() && !gone.hasExpired())
                    QThread::msleep(100);
                EXPECT_FALSE(running()) << "the server still runs the stopped line";
            }
        }
    }
}

} // namespace fqtest
