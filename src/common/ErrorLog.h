#pragma once

#include "common/Clock.h"

#include <QString>

#include <sys/types.h>

namespace fq {

// Whether the error log sits in the program's folder: a folder that user owns
// and can write (a build folder, an unpacked copy), never one under /usr,
// /opt, /bin, /sbin or /lib, where an installed program lives, even for root.
bool keepsErrorLogBesideProgram(const QString& folder, uid_t user);

// Where error records go: GetAppFilePath("error.log") when the log sits beside
// the program (keepsErrorLogBesideProgram, for the effective user), otherwise
// $XDG_STATE_HOME/formquill/error.log (~/.local/state/formquill/error.log).
QString errorLogPath();

// Opens path for appending (creating it), writes text, CR LF, and one empty
// line, in the locale's encoding. False on any failure, having written what it could.
bool AppendToFile(const QString& path, const QString& text);

// Appends text to the error log; any failure is ignored.
void WriteErrorLog(const QString& text);

// Writes one record (date, time, form, routine, error information) to the
// error log. Never raises: a record that cannot be written is lost silently.
void LogError(const QString& formName, const QString& routineName, const QString& errorInfo);
void LogError(const QString& formName, const QString& routineName, const QString& errorInfo,
              const Clock& clock, const RegionalSettings& regional);

} // namespace fq
