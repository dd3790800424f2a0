#include "app/RunDesktop.h"
#include "cli/Commands.h"
#include "common/CommitTogether.h"
#include "common/Encoding.h"
#include "common/EndingSignal.h"
#include "data/connection/Connection.h"
#include "common/SpillFile.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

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
    const QString withoutDisplay =
        "Without one, use a subcommand: " + fq::cli::subcommands().join(", ") + "; see formquill --help";
    if (argc <= 1)
        return fq::runDesktop(argc, argv, {}, withoutDisplay);
    // "formquill FILE", as a file manager opens a database with the program.
    // The file by its own bytes, which need not be UTF-8.
    const QString first = fq::fromPathBytes(QByteArray(argv[1]));
    if (argc == 2 && !first.startsWith('-') && !fq::cli::isSubcommand(first)) {
        struct stat st {};
        if (::stat(argv[1], &st) == 0)
            return fq::runDesktop(1, argv, QFileInfo(first).absoluteFilePath(), withoutDisplay);
        // A missing file is said before any window. A bare word (no "/" or
        // ".") is rather a mistyped subcommand: the command line's usage error.
        if (first.contains('/') || first.contains('.')) {
            say("formquill: ");
            say(fq::toPathBytes(fq::notADatabaseFile(first).description()).constData());
            say("\n");
            return 1;
        }
    }
    return fq::cli::run(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    std::set_terminate(endOnUncaught);
    int code = 1;
    try {
        code = run(argc, argv);
    } catch (...) {
        sayCurrentException();
    }
    // Stopped by a signal and cleaned up: ended by that signal, as a shell expects.
    if (const int signal = fq::endingSignal(); signal != 0)
        fq::endBySignal(signal);
    return code;
}
