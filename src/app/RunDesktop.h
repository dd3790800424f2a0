#pragma once

#include <QString>

namespace fq {

// Starts the desktop program: the splash, then the main window. Returns the
// exit code. Given a database file, the main window starts on it (its table
// picker) instead of the data link dialog. Without a display to show them
// on, says so on standard error, with withoutDisplay (what to do instead),
// and returns 1.
int runDesktop(int argc, char** argv, const QString& databaseFile = {}, const QString& withoutDisplay = {});

} // namespace fq
