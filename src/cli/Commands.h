#pragma once

#include <QString>
#include <QStringList>

namespace fq::cli {

// Runs one subcommand headless: 0 on success, 1 on a failure (message on
// standard error), 2 on a usage error.
int run(int argc, char** argv);

// Whether a word names one of the subcommands.
bool isSubcommand(const QString& word);

// The subcommands, in the order --help lists them.
QStringList subcommands();

} // namespace fq::cli
