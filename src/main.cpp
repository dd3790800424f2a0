#include "app/RunDesktop.h"
#include "cli/Commands.h"
#include "common/PartialFile.h"
#include "common/SpillFile.h"

int main(int argc, char** argv)
{
    // Rows a crashed run spilled to the temporary folder go before anything else starts.
    fq::removeOrphanedSpillFiles();
    // So do the moves of a generation killed part way, wherever it wrote.
    fq::finishInterruptedWrites();
    if (argc <= 1)
        return fq::runDesktop(argc, argv);
    return fq::cli::run(argc, argv);
}
