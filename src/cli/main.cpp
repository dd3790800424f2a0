/*
 * Opens the windows when started without arguments, otherwise runs one subcommand.
 */
#include "app/Windows.h"
#include "cli/Commands.h"

int main(int argc, char** argv)
{
    if (argc <= 1)
        return fq::runWindows(argc, argv);
    return fq::cli::run(argc, argv);
}
