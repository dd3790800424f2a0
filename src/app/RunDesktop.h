#pragma once

#include <QString>

namespace fq {

// Starts the desktop program: the splash, then the main window. Returns the
// exit code. Given a database file, the main window starts on it (its table
// picker) instead of the data link dialog.
int runDesktop(int argc, char** argv, const QString& databaseFile = {});

} // namespace fq
