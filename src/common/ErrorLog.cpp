/*
 * Builds an error record, chooses the log file and appends to it. LogError formats the record and
 * hands it to WriteErrorLog, which asks errorLogPath for the place anew each time and lets
 * AppendToFile write it. AppendToFile tells of failure by its result, which WriteErrorLog drops
 * along with any exception from these steps.
 */
#include "common/ErrorLog.h"

#include "common/Encoding.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace fq {

namespace {

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/state";
    return base + "/formquill";
}

// The hierarchies the file system standard keeps static, whoever owns
// them: a program there was installed, and writes its state elsewhere.
bool inSystemHierarchy(const QString& canonicalFolder)
{
    static const char* const roots[] = {"/usr", "/opt", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
    for (const char* root : roots) {
        const QString r = QString::fromLatin1(root);
        // The added slash keeps the match to whole folder names: /opt/x is under /opt, /optical is
        // not.
        if (canonicalFolder == r || canonicalFolder.startsWith(r + '/'))
            return true;
    }
    return false;
}

} // namespace

bool keepsErrorLogBesideProgram(const QString& folder, uid_t user)
{
    // Links are resolved first, so a folder reached through a link is judged by where it really
    // lies. The result is empty when the folder does not exist.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Asked before ownership, since root owns /usr and could write there.
    if (canonical.isEmpty() || inSystemHierarchy(canonical))
        return false;
    const QByteArray path = QFile::encodeName(canonical);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user)
        return false;
    // Owning the folder is not enough: its mode or a read-only mount can still forbid writing.
    return ::access(path.constData(), W_OK) == 0;
}

QString errorLogPath()
{
    if (keepsErrorLogBesideProgram(programFolder(), ::geteuid()))
        return GetAppFilePath("error.log");
    const QString fallback = stateFolder();
    // The result is not needed here: if the folder cannot be made, opening the log in it fails and
    // AppendToFile returns false.
    QDir().mkpath(fallback);
    return fallback + "/error.log";
}

bool AppendToFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = toLocal(text) + "\r\n\r\n";
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // QFile buffers, so a full disk may show only when close() flushes; the error is therefore
    // read after it.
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
    // Covers building the record, where formatting or memory may fail before WriteErrorLog's own
    // guard is reached.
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
