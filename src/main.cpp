#include "app/RunDesktop.h"
#include "cli/Commands.h"
#include "common/CommitTogether.h"
#include "common/Encoding.h"
#include "common/SpillFile.h"

#include <QFileInfo>
#include <QString>

#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

// What no command caught, on any thread (the memory or the threads ran
// out where nothing expected it): said in words and exit 1, never abort's
// core dump. Allocates nothing, for the memory may be what ran out.
// Says what the exception being handled was, without allocating.
void sayCurrentException()
{
    try {
        if (const std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        say("formquill: ended on an internal failure\n");
    } catch (const std::bad_alloc&) {
        say("Out of memory.\n");
    } catch (const std::system_error& e) {
        say("Cannot start a thread or take a lock: ");
        say(e.what());
        say("\n");
    } catch (const std::exception& e) {
        say(e.what());
        say("\n");
    } catch (...) {
        say("formquill: ended on an unknown failure\n");
    }
}

[[noreturn]] void endOnUncaught()
{
    sayCurrentException();
    ::_exit(1);
}

int run(int argc, char** argv)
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

} // namespace

int main(int argc, char** argv)
{
    std::set_terminate(endOnUncaught);
    try {
        return run(argc, argv);
    } catch (...) {
        sayCurrentException();
    }
    return 1;
}
