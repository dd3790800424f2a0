#include "app/RunDesktop.h"
#include "cli/Commands.h"
#include "common/CommitTogether.h"
#include "common/Encoding.h"
#include "common/SpillFile.h"

#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // A TMPDIR that cannot be used is said at the start, not when rows first spill.
    fq::temporaryFolder();
    // The moves of a generation killed part way are finished first, wherever it wrote.
    fq::finishInterruptedWrites();
    if (argc <= 1)
        return fq::runDesktop(argc, argv);
    // "formquill FILE", as a file manager opens a database with the program. A
    // word that is neither a subcommand nor a file is the command line's usage error.
    // The file by its own bytes, which need not be UTF-8.
    const QString first = fq::fromPathBytes(QByteArray(argv[1]));
    struct stat st {};
    if (argc == 2 && !first.startsWith('-') && !fq::cli::isSubcommand(first) && ::stat(argv[1], &st) == 0)
        return fq::runDesktop(1, argv, QFileInfo(first).absoluteFilePath());
    return fq::cli::run(argc, argv);
}
