/*
 * Builds a text record of an error and appends it to a log file whose location is worked out
 * afresh for each record. LogError formats the record, WriteErrorLog finds the path and swallows
 * exceptions, and AppendToFile reports failure by its result, which WriteErrorLog drops.
 */
#include "common/ErrorLog.h"

#include "common/Encoding.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace fq {

namespace {

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable and an empty one both lead to the folder under the home directory.
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/state";
    return base + "/formquill";
}

} // namespace

QString errorLogPath()
{
    const QByteArray folder = QFile::encodeName(programFolder());
    // A missing folder fails this check too, so it also leads to the fallback.
    if (::access(folder.constData(), W_OK) == 0)
        return GetAppFilePath("error.log");
    const QString fallback = stateFolder();
    QDir().mkpath(fallback);
    return fallback + "/error.log";
}

bool AppendToFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // LogError's record already ends in CR LF, so two empty lines follow it in the log.
    const QByteArray bytes = toLocal(text) + "\r\n\r\n";
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // Buffered bytes may reach the disk only in close(), so the error is read after it.
    return written && file.error() == QFileDevice::NoError;
}

void WriteErrorLog(const QString& text)
{
    // The caller shows its own message; a lost record must not hide it.
    try {
        AppendToFile(errorLogPath(), text);
    } catch (...) {
    }
}

void LogError(const QString& formName, const QString& routineName, const QString& errorInfo)
{
    LogError(formName, routineName, errorInfo, systemClock(), RegionalSettings::system());
}

void LogError(const QString& formName, const QString& routineName, const QString& errorInfo,
              const Clock& clock, const RegionalSettings& regional)
{
    // Covers building the record as well, which WriteErrorLog's own try cannot.
    try {
        QString record;
        record += "Date: " + formatDate(clock.now(), regional) + "\r\n";
        record += "Time: " + formatTime(clock.now(), regional) + "\r\n";
        record += "Form: " + formName + "\r\n";
        record += "Routine: " + routineName + "\r\n";
        record += "Error Information: " + errorInfo + "\r\n";
        WriteErrorLog(record);
    } catch (...) {
        // Logging never raises.
    }
}

} // namespace fq
