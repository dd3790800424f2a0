#include "app/RunDesktop.h"
#include "cli/Commands.h"

int main(int argc, char** argv)
{
    if (argc <= 1)
        return fq::runDesktop(argc, argv);
    return fq::cli::run(argc, argv);
}
