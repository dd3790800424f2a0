#include "cli/Commands.h"
#include "cli/PasswordPrompt.h"

#include "codegen/GenerationPreview.h"
#include "codegen/Generators.h"
#include "codegen/Templates.h"
#include "data/sqlite/Compaction.h"
#include "common/Encoding.h"
#include "common/EndingSignal.h"
#include "common/Error.h"
#include "common/PartialFile.h"
#include "common/ErrorLog.h"
#include "common/Version.h"
#include "data/connection/Connection.h"
#include "data/connection/DataControl.h"
#include "data/connection/LeftOutPassword.h"
#include "data/DatabaseFiles.h"
#include "data/connection/TableList.h"
#include "export/TextExport.h"
#include "script/ScriptRunner.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <iterator>
#include <pthread.h>
#include <sys/stat.h>
#include <stop_token>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fq::cli {

namespace {

QString systemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Standard output could not take what a command printed (a full disk, a
// reader gone): the command fails, for its output is lost.
class OutputFailed : public Error {
public:
    explicit OutputFailed(int error) : Error("Cannot write standard output: " + systemMessage(error)) {}
};

// Whether print hands its text on at once, or leaves it to the stream's
// buffer until a later flush.
enum class Flush { Now, Later };

// Raises OutputFailed when standard output refuses the text; standard
// error has nowhere to report its own failure.
void print(std::FILE* stream, const QString& text, Flush flush = Flush::Now)
{
    // A path that is no UTF-8 is shown by its own bytes.
    const QByteArray bytes = holdsPathBytes(text) ? toPathBytes(text) : toLocal(text);
    errno = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size
                      && (flush == Flush::Later || std::fflush(stream) == 0);
    if (!written && stream == stdout) {
        const int error = errno != 0 ? errno : EIO;
        // The rest of the run writes nothing more there.
        std::clearerr(stdout);
        throw OutputFailed(error);
    }
}

void printLine(std::FILE* stream, const QString& text) { print(stream, text + "\n"); }

// An argument that is or holds a path (a connection string's Data Source):
// its bytes kept, which need not be UTF-8.
QString pathArgument(const std::string& argument) { return fromPathBytes(QByteArray::fromStdString(argument)); }

// Whether path is a folder, by its own bytes.
bool isFolder(const QString& path)
{
    struct stat st {};
    return ::stat(toPathBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

int fail(const QString& description)
{
    printLine(stderr, description);
    return 1;
}

bool onTerminal(int fd) { return ::isatty(fd) == 1; }

// The one stop of a command: requested by SIGINT, SIGTERM or SIGHUP.
std::stop_source& commandStop()
{
    static std::stop_source stop;
    return stop;
}

// The signal that stopped the command; 0 while none has.
int stopSignal() { return endingSignal(); }

// A command the stop ended, its files as they were: nothing to log.
int stopped()
{
    printLine(stderr, "Stopped");
    return 128 + stopSignal();
}

// SIGINT, SIGTERM and SIGHUP (the terminal gone) are taken by a thread of
// their own (sigwait), never by a handler: it requests the command's stop,
// whose callbacks cancel the running statement in the engine (a server
// would otherwise run it on). A command that hears the stop ends by itself,
// its files as they were, and main then ends the process by the signal; one
// that does not is ended by it a moment later. Blocked before any other
// thread starts, so every thread leaves them to this one.
void watchStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const auto watch = [stopSignals] {
        int received = 0;
        if (sigwait(&stopSignals, &received) != 0)
            return;
        noteEndingSignal(received);
        commandStop().request_stop();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::signal(received, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
        std::raise(received);
    };
    try {
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        // No thread to spare (a limit on threads): the signals end the
        // command as they would any program, and the command still runs.
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    }
}

// While it lives, the command's stop also ends a recordset's fetch, and
// with it the statement behind the rows.
class StopFetchOnSignal {
public:
    explicit StopFetchOnSignal(const Recordset& rows)
        : callback_(commandStop().get_token(), std::function<void()>([rows] { rows.stopFetch(); }))
    {
    }

private:
    std::stop_callback<std::function<void()>> callback_;
};

// A record source's fields as a recordset without rows, which is all a
// generator reads: opened read-only as the table picker or the grid would
// open it, its rows never fetched.
Recordset fieldsOnly(const QString& connectionString, const QString& recordSource)
{
    std::vector<Field> fields;
    try {
        auto connection = Connection::open(connectionString, Access::ReadOnly);
        const CancelOnStop cancel(commandStop().get_token(), connection);
        fields = connection->fieldsOf(recordSource);
    } catch (const Stopped&) {
        throw;
    } catch (const std::exception& e) {
        const QString description = describe(e);
        throw Error(description.isEmpty() ? QString("The record source could not be opened.") : description);
    }
    if (fields.empty())
        throw Error("The record source returned no records: " + recordSource);
    return Recordset(std::move(fields), {}, recordSource);
}

// Where a command reads its rows: --table NAME or --source SQL.
struct RecordSourceOptions {
    std::string connection;
    std::string table;
    std::string source;
    CLI::Option* tableOption = nullptr;

    // A required source is one of a group, which a command may give a
    // further choice of its own.
    CLI::Option_group* add(CLI::App* command, bool sourceRequired)
    {
        command->add_option("--connection", connection, "Connection string")->required();
        tableOption = command->add_option("--table", table,
                                          "Table whose rows to read, as `tables` lists it (\\n, \\t and \\\\ for a "
                                          "line break, a tab and a backslash)");
        auto* sourceOption = command->add_option("--source", source, "Record source (SQL) to read");
        tableOption->excludes(sourceOption);
        if (!sourceRequired)
            return nullptr;
        auto* group = command->add_option_group("record source");
        group->add_option(tableOption);
        group->add_option(sourceOption);
        group->require_option(1);
        return group;
    }

    QString recordSource(const QString& connectionString) const
    {
        // --table "" names the table whose name is empty, as --all-tables reads it.
        if (tableOption == nullptr || tableOption->count() == 0)
            return QString::fromStdString(source);
        return recordSourceForTable(connectionString, tableNameFromLine(pathArgument(table)));
    }

    // Opens the record source the way the table picker or the grid would.
    DataControl open() const
    {
        DataControl control;
        control.connectionString = pathArgument(connection);
        control.access = Access::ReadOnly;
        control.recordSource = recordSource(control.connectionString);
        control.refresh({}, commandStop().get_token());
        if (!control.recordset().isOpen())
            throw Error("The record source returned no records: " + control.recordSource);
        return control;
    }
};

int tables(const std::string& connection)
{
    try {
        for (const QString& name : listTables(pathArgument(connection)))
            printLine(stdout, tableNameAsLine(name));
        return 0;
    } catch (const Stopped&) {
        return stopped();
    } catch (const Error& e) {
        return fail(e.description());
    }
}

// What generate does with the files: writes them, lists them with their
// status against the disk, or prints how they differ from it.
enum class GenerateMode { Write, DryRun, Diff };

struct GenerateOptions {
    RecordSourceOptions source;
    std::string kind;
    std::string output;
    std::string templates;
    bool allTables = false;
    bool dryRun = false;
    bool diff = false;

    GenerateMode mode() const { return diff ? GenerateMode::Diff : dryRun ? GenerateMode::DryRun : GenerateMode::Write; }
};

// Exit codes: --diff answers as diff does (0 no change, 1 changed, 2 trouble).
int troubleCode(GenerateMode mode) { return mode == GenerateMode::Diff ? 2 : 1; }

// Plans the run and reports each file; true when one is new or changed.
bool reportPlanned(const GeneratorKind& kind, const QString& connectionString, const Recordset& clone,
                   const QString& target, const GenerationContext& context, GenerateMode mode)
{
    const std::vector<PlannedComparison> comparisons =
        compareWithDisk(planGenerator(kind, connectionString, clone, target, context));
    for (const PlannedComparison& comparison : comparisons) {
        if (mode == GenerateMode::Diff)
            print(stdout, comparison.diff);
        else
            printLine(stdout, statusWord(comparison.status).leftJustified(10) + comparison.file.path);
    }
    return anyChange(comparisons);
}

// One generator run per table, each into a folder of its own under the
// output folder. A table that fails is reported and the run goes on.
int generateAllTables(const GeneratorKind& kind, const GenerateOptions& options, const GenerationContext& context)
{
    const GenerateMode mode = options.mode();
    const QString connectionString = pathArgument(options.source.connection);
    const QDir root(pathArgument(options.output));
    if (!isFolder(root.path())) {
        fail("Path not found");
        return troubleCode(mode);
    }
    const QStringList tables = listTables(connectionString);
    const QStringList folders = folderNamesForTables(tables);
    const bool progress = onTerminal(2);
    bool progressShown = false;
    const auto endProgress = [&] {
        if (progressShown)
            print(stderr, "\r\x1b[K");
        progressShown = false;
    };
    QStringList failed;
    bool changed = false;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (commandStop().stop_requested()) {
            endProgress();
            return stopped();
        }
        if (progress) {
            print(stderr, "\r\x1b[K" + QString("[%1/%2] ").arg(i + 1).arg(tables.size()) + tableNameAsLine(tables[i]));
            progressShown = true;
        }
        const QString folder = root.filePath(folders[i]);
        const QString target = targetInFolder(kind, folder);
        bool madeFolder = false;
        try {
            const Recordset clone = fieldsOnly(connectionString, recordSourceForTable(connectionString, tables[i]));
            if (mode == GenerateMode::Write) {
                madeFolder = !makeFolders(folder).isEmpty();
                runGenerator(kind, connectionString, clone, target, context);
                endProgress();
                printLine(stdout, tableNameAsLine(tables[i]) + ": " + (kind.folderTarget ? "Completed in " + folder : "Exported as " + target));
            } else {
                endProgress();
                changed = reportPlanned(kind, connectionString, clone, target, context, mode) || changed;
            }
        } catch (const OutputFailed&) {
            // No table failed: what the run says can no longer be read.
            throw;
        } catch (const std::exception& e) {
            // A folder made for a table that failed holds nothing of it.
            if (madeFolder)
                ::rmdir(toPathBytes(folder).constData());
            endProgress();
            // The stop interrupted the table's statement: no table failed.
            if (commandStop().stop_requested())
                return stopped();
            const QString description = describe(e);
            LogError("FrmGrid", kind.routineName, tables[i] + ": " + description);
            printLine(stderr, "Failed " + tableNameAsLine(tables[i]) + ": " + description);
            failed << tableNameAsLine(tables[i]);
        }
    }
    endProgress();
    if (!failed.isEmpty()) {
        printLine(stderr, QString("%1 of %2 tables failed: ").arg(failed.size()).arg(tables.size()) + failed.join(", "));
        return troubleCode(mode);
    }
    return mode == GenerateMode::Diff && changed ? 1 : 0;
}

int generate(const GeneratorKind& kind, const GenerateOptions& options)
{
    const GenerateMode mode = options.mode();
    const QString target = pathArgument(options.output);
    GenerationContext context;
    context.templateFolder = pathArgument(options.templates);
    try {
        // A template folder that is not there fails before any table is read.
        const TemplateSet templates(context.templateFolder);
        if (options.allTables)
            return generateAllTables(kind, options, context);
        if (kind.folderTarget && !isFolder(target)) {
            fail("Path not found");
            return troubleCode(mode);
        }
        const QString connectionString = pathArgument(options.source.connection);
        const Recordset clone = fieldsOnly(connectionString, options.source.recordSource(connectionString));
        if (mode != GenerateMode::Write) {
            const bool changed = reportPlanned(kind, connectionString, clone, target, context, mode);
            return mode == GenerateMode::Diff && changed ? 1 : 0;
        }
        runGenerator(kind, connectionString, clone, target, context);
        printLine(stdout, kind.folderTarget ? QString("Completed") : "Exported as " + target);
        return 0;
    } catch (const std::exception& e) {
        // The stop interrupted the statement before its first row.
        if (commandStop().stop_requested())
            return stopped();
        const QString description = describe(e);
        LogError("FrmGrid", kind.routineName, description);
        fail(description);
        return troubleCode(mode);
    }
}

int listTemplates(const std::string& folder)
{
    try {
        const TemplateSet templates(pathArgument(folder));
        const std::vector<TemplateSet::Template> inEffect = templates.inEffect();
        qsizetype width = 0;
        for (const TemplateSet::Template& tmpl : inEffect)
            width = std::max(width, tmpl.relativePath.size());
        for (const TemplateSet::Template& tmpl : inEffect)
            printLine(stdout, tmpl.relativePath.leftJustified(width + 2) + tmpl.origin);
        for (const QString& stray : templates.strayOverrides()) {
            printLine(stdout, stray.leftJustified(width + 2) + QDir(templates.overrideFolder()).filePath(stray)
                                  + " (overrides nothing: no built-in template has this name)");
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(describe(e));
    }
}

int exportTemplates(const QString& folder)
{
    try {
        makeFolders(folder);
        const QStringList kept = exportBuiltInTemplates(folder);
        for (const QString& path : kept)
            printLine(stderr, "Kept " + path + ": a file is already there");
        printLine(stdout, QString("Wrote %1 templates to ").arg(TemplateSet::builtInPaths().size() - kept.size()) + folder);
        return 0;
    } catch (const std::exception& e) {
        return fail(describe(e));
    }
}

int exportText(const RecordSourceOptions& options, const QString& path, ExportFormat format)
{
    TextExportOptions exportOptions;
    exportOptions.format = format;
    exportOptions.readFiles = filesReadBy(pathArgument(options.connection));
    // The rows go to standard output, and every message to standard error.
    const bool toStandardOutput = path == StandardOutputPath;
    DataControl control;
    try {
        // Refused before the rows are read, as before a byte is written.
        if (!toStandardOutput)
            refuseWritingOverInput(path, exportOptions.readFiles);
        control = options.open();
    } catch (const std::exception& e) {
        // The stop interrupted the statement before its first row.
        if (commandStop().stop_requested())
            return stopped();
        return fail(describe(e));
    }
    // Each row is written once: rows written go, so memory stays flat however many there are.
    Recordset clone = control.recordset().clone();
    clone.setForwardOnly();
    exportOptions.stop = commandStop().get_token();
    const StopFetchOnSignal stopFetch(clone);
    if (onTerminal(2))
        exportOptions.progress = [](qint64 rows) { print(stderr, "\r" + QString::number(rows) + " rows written"); };
    try {
        RsToText(clone, path, exportOptions);
    } catch (const Stopped&) {
        if (onTerminal(2))
            print(stderr, "\n");
        return stopped();
    } catch (const TextExportFailure& e) {
        LogError("Bas_ADO", "RsToText", e.logText());
        if (onTerminal(2))
            print(stderr, "\n");
        return fail(e.description());
    }
    if (onTerminal(2))
        print(stderr, "\n");
    if (toStandardOutput) {
        printLine(stderr, "Exported to standard output");
        return 0;
    }
    try {
        printLine(stdout, "Exported as " + path);
    } catch (const OutputFailed& e) {
        return fail(e.description());
    }
    return 0;
}

// Runs a script's queries through a data control, and asks the one question
// on the terminal, or answers it from --keep-going without one.
//
// The transcript goes to standard output as the run writes it, so a run
// stopped part way has printed what it did; each failure also goes to
// standard error. A terminal is shown each line as it ends; a file or pipe
// takes the text as the stream's buffer fills, within FlushInterval of a
// line's end, and the rest once the run ends, is stopped, or fails, so a
// script of many short lines is not one write a line.
class CommandLineScriptHost : public ScriptHost {
public:
    CommandLineScriptHost(QString connectionString, bool keepGoing)
        : keepGoing_(keepGoing),
          outputFlush_(onTerminal(1) ? Flush::Now : Flush::Later),
          // With the transcript on the terminal too, it is its own progress.
          showProgress_(onTerminal(2) && !onTerminal(1))
    {
        control_.connectionString = std::move(connectionString);
        if (outputFlush_ == Flush::Later) {
            try {
                flusher_ = std::jthread([this](const std::stop_token& stop) { flushNowAndThen(stop); });
            } catch (const std::system_error&) {
                // No thread to spare: each line's text goes out as it ends.
                outputFlush_ = Flush::Now;
            }
        }
    }

    ~CommandLineScriptHost() override { stopFlushing(); }

    // Nobody reads a line's rows here (the transcript names the line only),
    // so they are read to their end and none is kept.
    void runQuery(const QString& line) override
    {
        control_.recordSource = line;
        control_.runToEnd(commandStop().get_token());
    }

    bool askToContinue(const QString&) override
    {
        // lineFailed has just shown the failure on standard error.
        if (!onTerminal(0) || !onTerminal(2))
            return keepGoing_;
        print(stderr, "Do you want to continue? [y/N] ");
        char answer[16] = {};
        if (std::fgets(answer, sizeof answer, stdin) == nullptr)
            return false;
        return answer[0] == 'y' || answer[0] == 'Y';
    }

    void resultAppended(const QString& piece) override
    {
        noteLateFailure();
        if (!outputFailure.isEmpty())
            return;
        try {
            print(stdout, piece, outputFlush_);
        } catch (const OutputFailed& e) {
            outputFailure = e.description();
            return;
        }
        unflushed_ = true;
        if (piece.startsWith("Success - ") || piece.startsWith("Failed ")) {
            ++lines_;
            if (showProgress_ && lines_ % 500 == 0) {
                print(stderr, "\r" + QString::number(lines_) + " lines run");
                progressShown_ = true;
            }
        }
    }

    void lineFailed(const QString& description, const QString& line) override
    {
        failed = true;
        // What came before the failure is out first, as the run wrote it.
        flushOutput();
        endProgressLine();
        printLine(stderr, line.isEmpty() ? "Failed " + description : "Failed " + description + "- " + line);
    }

    std::stop_token stopToken() const override { return commandStop().get_token(); }

    // A stop signal, or a transcript that is lost, ends the run after the line it is on.
    bool stopRequested() const override
    {
        return commandStop().stop_requested() || !outputFailure.isEmpty() || lateFailure_.load() != 0;
    }

    // Hands on what the transcript's buffer holds and ends the progress line.
    void finish()
    {
        stopFlushing();
        flushOutput();
        endProgressLine();
    }

    // The run stops at a stop signal: what it wrote is out before it ends.
    void setBusy(bool busy) override
    {
        if (!busy)
            flushOutput();
    }

    bool failed = false;
    // Why the transcript could not be written; empty while it could.
    QString outputFailure;

private:
    static constexpr std::chrono::milliseconds FlushInterval{50};

    void flushOutput()
    {
        noteLateFailure();
        if (!outputFailure.isEmpty())
            return;
        errno = 0;
        if (std::fflush(stdout) != 0) {
            const int error = errno != 0 ? errno : EIO;
            std::clearerr(stdout);
            outputFailure = OutputFailed(error).description();
        }
    }

    // On a thread of its own: hands on what the last lines wrote, so a line
    // that runs long has the ones before it shown.
    void flushNowAndThen(const std::stop_token& stop)
    {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
            wake.wait_for(lock, stop, FlushInterval, [] { return false; });
            if (stop.stop_requested() || !unflushed_.exchange(false) || lateFailure_.load() != 0)
                continue;
            errno = 0;
            if (std::fflush(stdout) != 0) {
                lateFailure_ = errno != 0 ? errno : EIO;
                std::clearerr(stdout);
            }
        }
    }

    void stopFlushing()
    {
        if (flusher_.joinable()) {
            flusher_.request_stop();
            flusher_.join();
        }
        noteLateFailure();
    }

    // A failure the flushing thread met becomes the run's own.
    void noteLateFailure()
    {
        if (const int error = lateFailure_.load(); error != 0 && outputFailure.isEmpty())
            outputFailure = OutputFailed(error).description();
    }

    void endProgressLine()
    {
        if (progressShown_)
            print(stderr, "\n");
        progressShown_ = false;
    }

    DataControl control_;
    bool keepGoing_;
    Flush outputFlush_;
    std::atomic<bool> unflushed_{false};
    std::atomic<int> lateFailure_{0};
    std::jthread flusher_;
    bool showProgress_;
    bool progressShown_ = false;
    qint64 lines_ = 0;
};

int runScriptCommand(const std::string& connection, const std::string& source, const std::string& file, bool keepGoing,
                     ScriptSplit split)
{
    CommandLineScriptHost host(pathArgument(connection), keepGoing);
    if (!source.empty()) {
        try {
            host.runQuery(QString::fromStdString(source));
        } catch (const Stopped&) {
            return stopped();
        } catch (const std::exception& e) {
            return fail(describe(e));
        }
    }
    runScript(pathArgument(file), pathArgument(connection), host, split);
    host.finish();
    if (!host.outputFailure.isEmpty())
        return fail(host.outputFailure);
    if (commandStop().stop_requested()) {
        // On the terminal the transcript has just said it, after its summary.
        if (onTerminal(1))
            return 128 + stopSignal();
        return stopped();
    }
    return host.failed ? 1 : 0;
}

int compact(const QString& path)
{
    try {
        CompactAccessDatabase(path, commandStop().get_token());
    } catch (const Stopped& e) {
        // Not a failure, so not logged: the file is as it was, as the words say.
        printLine(stderr, e.description());
        return 128 + stopSignal();
    } catch (const std::exception& e) {
        return fail(describe(e));
    }
    try {
        printLine(stdout, path + " compacted");
    } catch (const OutputFailed& e) {
        return fail(e.description());
    }
    return 0;
}

const char* const Subcommands[] = {"tables", "generate", "templates", "export", "run-script", "compact"};

// The command a usage error belongs to: the last subcommand the words
// reached ("formquill templates export"), or the program itself.
const CLI::App& commandInError(const CLI::App& cli)
{
    const CLI::App* command = &cli;
    for (std::vector<CLI::App*> parsed = cli.get_subcommands(); !parsed.empty();
         parsed = parsed.front()->get_subcommands())
        command = parsed.front();
    return *command;
}

QString commandPath(const CLI::App& command)
{
    QString path = QString::fromStdString(command.get_name());
    for (const CLI::App* parent = command.get_parent(); parent != nullptr; parent = parent->get_parent())
        path = QString::fromStdString(parent->get_name()) + " " + path;
    return path;
}

// A usage error names the word that was not understood (before anything
// required was missed, which an unknown word often explains), with the help
// to read: exit 2.
int usageError(const CLI::App& cli, const CLI::ParseError& e)
{
    const CLI::App* command = &commandInError(cli);
    QString problem;
    // The first word no command took, and the command whose words it stood among.
    for (const CLI::App* at = command; at != nullptr && problem.isEmpty(); at = at->get_parent()) {
        const std::vector<std::string> extras = at->remaining();
        if (extras.empty())
            continue;
        const QString word = QString::fromStdString(extras.front());
        command = at;
        if (word.startsWith('-'))
            problem = "unknown option " + word;
        else if (!at->get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); }).empty())
            problem = "unknown subcommand " + word;
        else
            problem = "unexpected argument " + word;
    }
    if (problem.isEmpty())
        problem = QString::fromStdString(e.what());
    const QString path = commandPath(*command);
    printLine(stderr, path + ": " + problem + "\nSee " + path + " --help");
    return 2;
}

} // namespace

QStringList subcommands()
{
    QStringList names;
    for (const char* name : Subcommands)
        names << QString::fromLatin1(name);
    return names;
}

bool isSubcommand(const QString& word)
{
    return std::any_of(std::begin(Subcommands), std::end(Subcommands),
                       [&word](const char* name) { return word == QLatin1String(name); });
}

int run(int argc, char** argv)
{
    watchStopSignals();
    // A reader that goes away (| head) is then a failed write, reported and
    // exit 1, not a silent death by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    useCNumericLocale();
    CLI::App cli("Formquill: lists tables, runs SQL, exports rows and generates code from a record source.\n"
                 "Without a subcommand it starts the windows; given a SQLite database FILE, on that file\n"
                 "(formquill FILE).",
                 "formquill");
    cli.require_subcommand(1);
    cli.set_version_flag("--version", "formquill " + versionTriple().toStdString(), "Print the version and exit");

    std::string connection;
    auto* tablesCommand = cli.add_subcommand("tables", "List the tables of a database, one name a line.");
    tablesCommand->add_option("--connection", connection, "Connection string")->required();

    GenerateOptions generateOptions;
    QStringList kindNames;
    std::vector<std::string> kindWords;
    for (const GeneratorKind& kind : generatorKinds()) {
        kindNames << kind.name;
        kindWords.push_back(kind.name.toStdString());
    }
    auto* generateCommand = cli.add_subcommand(
        "generate", "Generate code from a record source: " + kindNames.join(", ").toStdString() + ".");
    // The kinds stand in --help as {a,b,...}, which the shell's completion reads.
    generateCommand->add_option("kind", generateOptions.kind, "What to generate")
        ->required()
        ->check(CLI::IsMember(kindWords));
    generateOptions.source.add(generateCommand, true)
        ->add_option(generateCommand->add_flag(
            "--all-tables", generateOptions.allTables,
            "One run per table of the database, each into OUTPUT/<table>/ (OUTPUT is a folder)"));
    generateCommand->add_option("--output", generateOptions.output, "File, or existing folder for the sites")
        ->required();
    generateCommand->add_option("--templates", generateOptions.templates,
                                "Folder of templates that override the built-in ones by relative path");
    auto* dryRunFlag = generateCommand->add_flag("--dry-run", generateOptions.dryRun,
                                                 "List the files with their status (new, unchanged, changed); "
                                                 "write nothing");
    generateCommand->add_flag("--diff", generateOptions.diff,
                              "Print a unified diff against the files on disk; write nothing. "
                              "Exit 0: no change, 1: changed, 2: trouble")
        ->excludes(dryRunFlag);

    auto* templatesCommand = cli.add_subcommand("templates", "The generators' templates.");
    templatesCommand->require_subcommand(1);
    std::string templatesFolder;
    auto* listTemplatesCommand =
        templatesCommand->add_subcommand("list", "List the templates in effect and where each comes from.");
    listTemplatesCommand->add_option("--templates", templatesFolder, "Folder of overriding templates");
    std::string exportFolder;
    auto* exportTemplatesCommand = templatesCommand->add_subcommand(
        "export", "Write the built-in templates into a folder, as a start for overrides.");
    exportTemplatesCommand->add_option("folder", exportFolder, "Folder to write into")->required();

    RecordSourceOptions exportOptions;
    std::string exportPath;
    std::string exportFormat = "text";
    auto* exportCommand =
        cli.add_subcommand("export", "Export the rows of a record source to tab-separated text or CSV.");
    exportOptions.add(exportCommand, true);
    exportCommand->add_option("--output", exportPath, "File to write, - for standard output")->required();
    exportCommand->add_option("--format", exportFormat, "text (tab-separated, the default) or csv (RFC 4180)")
        ->check(CLI::IsMember({"text", "csv"}));

    RecordSourceOptions scriptOptions;
    std::string scriptFile;
    bool keepGoing = false;
    std::string scriptSplit = "lines";
    auto* scriptCommand = cli.add_subcommand("run-script", "Run a file of SQL statements, one a line.");
    scriptCommand->add_option("--connection", scriptOptions.connection, "Connection string")->required();
    scriptCommand->add_option("--source", scriptOptions.source, "The grid's record source before the run");
    scriptCommand->add_flag("--keep-going", keepGoing, "Without a terminal, go on after a failure");
    scriptCommand
        ->add_option("--split", scriptSplit,
                     "lines (one statement a line, the default) or statements (each ends with a ; outside "
                     "strings, quoted names, comments and bodies, and may span lines)")
        ->check(CLI::IsMember({"lines", "statements"}));
    scriptCommand->add_option("file", scriptFile, "Script file, - for standard input")->required();

    std::string compactFile;
    auto* compactCommand = cli.add_subcommand("compact", "Compact a database file in place.");
    compactCommand->add_option("file", compactFile, "Database file")->required();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success))
            return usageError(cli, e);
        // --help and --version print through std::cout, which writes to stdout.
        errno = 0;
        cli.exit(e);
        std::cout.flush();
        const int error = errno;
        if (!std::cout || std::ferror(stdout))
            return fail("Cannot write standard output: " + systemMessage(error != 0 ? error : EIO));
        return 0;
    }
    // A budget that cannot be meant is a usage error, never silently replaced.
    if (const QString problem = memoryBudgetProblem(); !problem.isEmpty()) {
        printLine(stderr, problem);
        return 2;
    }
    // A password the connection string leaves out is asked on a terminal,
    // never on the command line, where ps shows it to every user.
    if (onTerminal(0))
        setPasswordPrompt([](const QString&) { return askPasswordOnTerminal(commandStop().get_token()); });
    if (*tablesCommand)
        return tables(connection);
    if (*generateCommand)
        return generate(*findGeneratorKind(QString::fromStdString(generateOptions.kind)), generateOptions);
    if (*listTemplatesCommand)
        return listTemplates(templatesFolder);
    if (*exportTemplatesCommand)
        return exportTemplates(pathArgument(exportFolder));
    if (*exportCommand)
        return exportText(exportOptions, pathArgument(exportPath),
                          exportFormat == "csv" ? ExportFormat::Csv : ExportFormat::Text);
    if (*scriptCommand)
        return runScriptCommand(scriptOptions.connection, scriptOptions.source, scriptFile, keepGoing,
                                scriptSplit == "statements" ? ScriptSplit::Statements : ScriptSplit::Lines);
    if (*compactCommand)
        return compact(pathArgument(compactFile));
    return 2;
}

} // namespace fq::cli
