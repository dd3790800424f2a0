// Where the command line writes, tried as a user could get it wrong or as
// another process could plant it: the database as its own output, a link
// at a page's name, a signal part way, a temporary folder that is not there,
// templates that are not files or nest without end.
#include "support/RunFormquill.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <sys/stat.h>

using fqtest::Outcome;
using fqtest::readBytes;
using fqtest::writeBytes;

namespace {

// Each test gets a new fixture object, and so a folder of its own holding only shop.db at the
// start. Many tests compare names() before and after a run, so whatever a test sets up has to be
// in place before it takes the first list.
class WriteTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // invalid folder.
        ASSERT_TRUE(dir.isValid());
        fqtest::makeSqliteFile(path("shop.db"), "create table t (id integer, v text);"
                                                "insert into t values (1, 'a'), (2, 'b');");
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString connection() const { return fqtest::sqliteConnection(path("shop.db")); }
    // Hidden takes in dot files and System takes in dangling links and FIFOs, so a leftover of any
    // of these kinds shows up. Sorting by name makes two lists comparable with ==.
    QStringList names() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    // The binary run in the test's folder, with env added to its environment;
    // through the program and arguments of before, when given (setpriv ...).
    Outcome run(const QStringList& arguments, const QStringList& env = {}, const QStringList& before = {})
    {
        QProcess process;
        // A relative path that the program writes to lands in this folder, where names() sees it.
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Splits at the first '=' only, so a value may hold more of them: "A=b=c" sets A to "b=c".
        // A setting replaces an inherited one of the same name.
        for (const QString& setting : env)
            environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        // The first element is the program to start. With an empty before that is the binary
        // itself; otherwise the binary and its arguments become the last arguments of the program
        // in before.
        const QStringList command = before + QStringList{QStringLiteral(FORMQUILL_BINARY)} + arguments;
        process.start(command.front(), command.mid(1));
        return fqtest::finishRun(process);
    }

    QTemporaryDir dir;
};

struct OntoInput {
    const char* name;
    const char* command;  // export or web-report
    const char* output;   // in the test's folder
    // Chooses between the ODBC driver's connection string and the SQLite one for the same file.
    bool odbc;
    // Defaulted so that only the cases that read through alias.db need to name it.
    const char* database = "shop.db";  // as the connection names it
};

// Names the case in failure messages rather than dumping its bytes.
void PrintTo(const OntoInput& c, std::ostream* os) { *os << c.name; }

class TheInputAsOutput : public WriteTargets, public ::testing::WithParamInterface<OntoInput> {};

TEST_P(TheInputAsOutput, IsRefusedAndTheDatabaseStaysAsItWas)
{
    // Only the -wal file is made. The -journal and -shm cases name files that do not exist, so
    // their refusal has to rest on the name, and the final names() check shows that they were not
    // created either.
    writeBytes(path("shop.db-wal"), "");
    // Serves both ways round: one case writes to the link while reading shop.db, others read
    // through the link and write to a file named after shop.db.
    ASSERT_TRUE(QFile::link(path("shop.db"), path("alias.db")));
    const QByteArray before = readBytes(path("shop.db"));
    const QStringList namesBefore = names();
    const QString database = path(GetParam().database);
    const QString source = GetParam().odbc ? fqtest::odbcConnection(database) : fqtest::sqliteConnection(database);
    // For "export" the command stands alone; any other value, such as "web-report", becomes the
    // argument after generate.
    QStringList arguments = QString(GetParam().command) == "export" ? QStringList{"export"}
                                                                    : QStringList{"generate", GetParam().command};
    arguments << "--connection" << source << "--table" << "t" << "--output" << path(GetParam().output);
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("it is the database being read, or one of its files")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    EXPECT_EQ(readBytes(path("shop.db")), before);
    // Also catches a temporary file left beside the output, which the comparison of the database's
    // bytes would miss.
    EXPECT_EQ(names(), namesBefore);
}

// The lambda turns each case's name into the last part of the test's name. GoogleTest needs these
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TheInputAsOutput,
    ::testing::Values(OntoInput{"ExportOntoTheDatabase", "export", "shop.db", false},
                      OntoInput{"GenerateOntoTheDatabase", "web-report", "shop.db", false},
                      OntoInput{"ExportOntoItsWal", "export", "shop.db-wal", false},
                      OntoInput{"GenerateOntoItsJournal", "web-report", "shop.db-journal", false},
                      OntoInput{"ExportThroughALinkToIt", "export", "alias.db", false},
                      OntoInput{"ExportOntoTheOdbcDriversDatabase", "export", "shop.db", true},
                      OntoInput{"GenerateOntoTheOdbcDriversShm", "web-report", "shop.db-shm", true},
                      // SQLite names them after the file the link leads to.
                      OntoInput{"ExportOntoTheWalOfADatabaseReadThroughALink", "export", "shop.db-wal", false,
                                "alias.db"},
                      OntoInput{"GenerateOntoTheShmOfADatabaseReadThroughALink", "web-report", "shop.db-shm", true,
                                "alias.db"}),
    [](const auto& info) { return std::string(info.param.name); });

// This program would check the first Database against the output and the
// driver open the last: the export would write over the database it reads.
TEST_F(WriteTargets, AKeyGivenTwiceIsRefusedBeforeAnythingIsRead)
{
    // Has a table t as well, so a missing table cannot be the reason for the failure, whichever of
    // the two databases were opened.
    fqtest::makeSqliteFile(path("other.db"), "create table t (id integer);");
    const QByteArray before = readBytes(path("shop.db"));
    const QStringList namesBefore = names();
    // The first key has a space before its '=', so the two match only once that space is
    // disregarded. The message quotes both spellings, space included.
    const QString source = "Driver=SQLite3;Database =" + path("other.db") + ";Database=" + path("shop.db");
    const Outcome outcome = run({"export", "--connection", source, "--table", "t", "--output", path("shop.db")});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("gives the key Database twice (as \"Database \" and \"Database\")"))
        << outcome.err.toStdString();
    EXPECT_EQ(readBytes(path("shop.db")), before);
    EXPECT_EQ(names(), namesBefore);
}

TEST_F(WriteTargets, AJournalPlantedInTheOutputFolderIsReportedAndNeverFollowed)
{
    // The report goes into a subfolder that also holds the journals, while the files they name lie
    // outside it, in the parent folder.
    QDir(dir.path()).mkdir("out");
    writeBytes(path("important.conf"), "settings");
    writeBytes(path("src"), "planted");
    // Percent-encoding also covers the slashes, so a path appears in the journal text with %2F for
    // each '/'.
    const QByteArray victim = QFile::encodeName(path("important.conf")).toPercentEncoding();
    const QByteArray planted = QFile::encodeName(path("src")).toPercentEncoding();
    // Both texts name important.conf, and the second names src too. Acting on either would show in
    // the checks of those two files at the end of the test.
    const std::pair<const char*, QByteArray> journals[] = {
        {".formquill-journal-remove", "x\n" + victim + "\t" + victim + "\tz\nend\n"},
        {".formquill-journal-move", "formquill journal 2\n" + planted + "\t\t" + victim + "\nend\ncommit\n"},
    };
    for (const auto& [name, text] : journals)
        writeBytes(path("out/") + name, text);
    const Outcome outcome = run(
        {"generate", "web-report", "--connection", connection(), "--table", "t", "--output", path("out/Report.asp")});
    // The journals do not stop the run: the report is written and the exit code is 0. Each journal
    // gets its own "Left alone" message and keeps its bytes.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    for (const auto& [name, text] : journals) {
        EXPECT_TRUE(outcome.err.contains("Left alone " + path("out/").toUtf8() + name + ": "))
            << outcome.err.toStdString();
        EXPECT_EQ(readBytes(path("out/") + name), text);
    }
    EXPECT_EQ(readBytes(path("important.conf")), "settings");
    EXPECT_EQ(readBytes(path("src")), "planted");
    EXPECT_TRUE(QFileInfo::exists(path("out/Report.asp")));
}

// "echo > rows.tsv" refuses a file its user may not write; so does every
// write here, though the folder would let a rename replace it. Run as
// nobody in a folder nobody owns when the tests run as root.
TEST_F(WriteTargets, AFileTheUserMayNotWriteIsRefusedAsTheShellRefusesIt)
{
    // Its error log and settings go to a home of its own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QStringList asUser;
    // Root may write to a file whatever its mode, so as root the refusal could not be seen. The
    // command is then started through setpriv, whose "--" ends its own options.
    if (::geteuid() == 0) {
        asUser = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
        // Tries the same change of user with a harmless command first. It fails if setpriv cannot
        // be used or if nobody cannot reach the binary, and then the test is skipped, since a
        // failure would say nothing about the file's mode.
        const Outcome probe =
            fqtest::runProgram(asUser.front(), asUser.mid(1) + QStringList{"test", "-x", FORMQUILL_BINARY});
        if (probe.exitCode != 0) {
            GTEST_SKIP() << "cannot run the program as nobody here: " << probe.err.toStdString();
        }
        // Hands the folder itself (".") and what is in it to user 65534. QTemporaryDir makes
        // folders that only their owner may enter, so nobody could not even open the database
        // otherwise. lchown changes a link itself rather than what it leads to.
        for (const QString& name : names() + QStringList{"."})
            ASSERT_EQ(0, ::lchown(QFile::encodeName(path(name)).constData(), 65534, 65534)) << name.toStdString();
        ASSERT_EQ(0, ::chown(QFile::encodeName(home.path()).constData(), 65534, 65534));
    }
    const QStringList env{"HOME=" + home.path(), "XDG_DATA_HOME=" + home.filePath("data"),
                          "XDG_STATE_HOME=" + home.filePath("state"), "XDG_CONFIG_HOME=" + home.filePath("config")};
    // Pairs each target with the command that writes it, so that one loop checks both export and
    // generate.
    const std::pair<QString, QStringList> commands[] = {
        {"rows.tsv", {"export", "--connection", connection(), "--table", "t", "--output", path("rows.tsv")}},
        {"Report.asp",
         {"generate", "web-report", "--connection", connection(), "--table", "t", "--output", path("Report.asp")}},
    };
    for (const auto& [target, arguments] : commands) {
        writeBytes(path(target), "kept");
        // 0444 takes the write right from the owner too, while the folder stays writable. The
        // refusal can then only come from the file's own mode.
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path(target)).constData(), 0444));
        if (::geteuid() == 0) {
            // The loop creates the targets after the folder was handed over, so as root each one
            // needs its owner changed here.
            ASSERT_EQ(0, ::chown(QFile::encodeName(path(target)).constData(), 65534, 65534));
        }
        const QStringList before = names();
        const Outcome outcome = run(arguments, env, asUser);
        EXPECT_EQ(outcome.exitCode, 1) << target.toStdString() << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains("Cannot write " + path(target).toUtf8() + ": Permission denied."))
            << outcome.err.toStdString();
        EXPECT_EQ(readBytes(path(target)), "kept");
        // Equal lists mean that no temporary file was left, although the user could have created
        // one in this folder.
        EXPECT_EQ(names(), before);
    }
}

TEST_F(WriteTargets, AnEmptyOutputNameIsRefusedAndNothingIsWritten)
{
    const QStringList before = names();
    // The option does have a value, an empty one, so this is a failure with exit code 1 and a
    // message about the file name.
    const Outcome outcome = run({"export", "--connection", connection(), "--table", "t", "--output", ""});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("No file name was given")) << outcome.err.toStdString();
    EXPECT_EQ(names(), before);
}

TEST_F(WriteTargets, ALinkToNothingAsTargetIsRefusedAndNothingLandsAnywhere)
{
    QDir(dir.path()).mkdir("elsewhere");
    // The folder elsewhere exists but the file in it does not, so a plain open for writing would
    // follow the link and create elsewhere/rows.tsv.
    ASSERT_TRUE(QFile::link(path("elsewhere/rows.tsv"), path("rows.tsv")));
    const Outcome outcome = run({"export", "--connection", connection(), "--table", "t", "--output", path("rows.tsv")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("which does not exist")) << outcome.err.toStdString();
    // The link itself must still be there under its name, and the folder it points into must stay
    // empty.
    EXPECT_EQ(names(), (QStringList{"elsewhere", "rows.tsv", "shop.db"}));
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
}

TEST_F(WriteTargets, AnExportOverAFileKeepsItsMode)
{
    writeBytes(path("rows.tsv"), "mine\r\n");
    // 0600 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that forgot to copy the mode would show.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(path("rows.tsv")).constData(), 0600));
    const Outcome outcome = run({"export", "--connection", connection(), "--table", "t", "--output", path("rows.tsv")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(readBytes(path("rows.tsv")), "id\tv\r\n1\ta\r\n2\tb\r\n");
    // Qt reports the owner's rights and those of the user running the test separately, and here
    // they are the same user. Mode 0600 therefore reads back as 0x6600, and the mask 0x7777 keeps
    // the group's and others' bits in the comparison.
    EXPECT_EQ(QFileInfo(path("rows.tsv")).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(WriteTargets, ASiteOverAnEarlierOneWithADanglingPageIsNotMixed)
{
    QDir(dir.path()).mkdir("site");
    // A first, successful run makes the site, so the list of pages comes from the program itself
    // and need not be kept in step by hand.
    ASSERT_EQ(run({"generate", "asp-edit-site", "--connection", connection(), "--table", "t", "--output", path("site")})
                  .exitCode,
              0);
    const QStringList pages = QDir(path("site")).entryList(QDir::Files, QDir::Name);
    // Gives each page a text of its own, so that any page the second run replaces can be told from
    // the earlier one.
    for (const QString& page : pages)
        writeBytes(path("site/" + page), "earlier " + page.toUtf8());
    QFile::remove(path("site/Update.asp"));
    // The target gone.asp is never created, which leaves Update.asp as the one page that cannot be
    // written.
    ASSERT_TRUE(QFile::link(path("site/gone.asp"), path("site/Update.asp")));
    const Outcome outcome =
        run({"generate", "asp-edit-site", "--connection", connection(), "--table", "t", "--output", path("site")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("Update.asp")) << outcome.err.toStdString();
    // A page replaced before the run met Update.asp would show here. Update.asp is left out
    // because reading it would follow the link to nothing.
    for (const QString& page : pages) {
        if (page != "Update.asp") {
            EXPECT_EQ(readBytes(path("site/" + page)), "earlier " + page.toUtf8()) << page.toStdString();
        }
    }
    // The link still counts as Update.asp, so the list matches pages only if it is in place,
    // gone.asp was not created and no hidden or temporary file remains.
    EXPECT_EQ(QDir(path("site")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name),
              pages);
}

struct StopSignal {
    const char* name;
    int signal;
};

void PrintTo(const StopSignal& c, std::ostream* os) { *os << c.name; }

// Rows without end, or a statement that never gives its first row: only the
// signal ends such an export. Through the SQLite ODBC driver too, which steps
// the declared columns and interrupts its engine on a stop.
struct EndlessSource {
    const char* name;
    bool odbc;
    const char* source;
};

void PrintTo(const EndlessSource& c, std::ostream* os) { *os << c.name; }

class AStoppedCommand : public WriteTargets,
                        public ::testing::WithParamInterface<std::tuple<StopSignal, EndlessSource>> {
protected:
    // Starts the command with the source, stops it well into its work (the
    // signal is what the test is about, not when it comes), and checks it
    // ended as shells expect: "Stopped", nothing printed, and the process
    // ended by the signal itself, so a loop around it ends too.
    void expectStopped(QStringList command)
    {
        // An ASSERT in this helper leaves only the helper, not the test that called it, so the
        // caller's checks of the target and the folder still run after a failure here.
        const auto& [stop, endless] = GetParam();
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY),
                      command << "--connection"
                              << (endless.odbc ? fqtest::odbcConnection(path("shop.db")) : connection())
                              << "--source" << endless.source);
        ASSERT_TRUE(process.waitForStarted());
        QThread::msleep(1500);
        ::kill(static_cast<pid_t>(process.processId()), stop.signal);
        // The source has no end of its own, so a command that ignored the signal would still be
        // running when this minute is over.
        ASSERT_TRUE(process.waitForFinished(60000));
        // Ending by the signal differs from exiting with a code: a shell then reports 128 plus its
        // number, such as 130 for SIGINT, which is 2.
        EXPECT_EQ(fqtest::endingSignal(process), stop.signal);
        // Compared whole, so a further error about the interrupted statement would fail the test
        // as well.
        EXPECT_EQ(process.readAllStandardError(), "Stopped\n");
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
};

const auto StopSignals =
    ::testing::Values(StopSignal{"CtrlC", SIGINT}, StopSignal{"Sigterm", SIGTERM}, StopSignal{"Sighup", SIGHUP});
// count(*) has to read all of n before it can give its one row, and n never ends. The statement
// therefore keeps running without a first row.
const auto NoFirstRowSources = ::testing::Values(
    EndlessSource{"NoFirstRow", false,
                  "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n"},
    EndlessSource{"NoFirstRowThroughOdbc", true,
                  "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n"});
// Joins both names, such as "CtrlC" and "Rows" into "CtrlCRows". Each pair of signal and source
// gets a name of its own within its suite.
const auto StopTestName = [](const auto& info) {
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
};

class AStoppedExport : public AStoppedCommand {};

TEST_P(AStoppedExport, KeepsTheTargetLeavesNothingSaysStoppedAndExitsAsShellsExpect)
{
    // The target already exists, so the test can tell whether a stopped export left the old rows
    // alone or replaced them with part of the new ones.
    writeBytes(path("rows.tsv"), "last week's rows\r\n");
    expectStopped({"export", "--output", path("rows.tsv")});
    EXPECT_EQ(readBytes(path("rows.tsv")), "last week's rows\r\n");
    // The export had been running for a while when it was stopped, so this also shows that it
    // removed whatever it had been writing to.
    EXPECT_EQ(names(), (QStringList{"rows.tsv", "shop.db"}));
}

// Three signals by two sources give six tests. The ODBC source starts from the two rows of t and
// gives them again at each step, so its columns are those of a real table and the rows never run
// out.
INSTANTIATE_TEST_SUITE_P(
    Signals, AStoppedExport,
    ::testing::Combine(
        StopSignals,
        ::testing::Values(
            EndlessSource{"Rows", false,
                          "with recursive n(i) as (select 1 union all select i + 1 from n) select i, 'some text' from n"},
            EndlessSource{"RowsThroughOdbc", true,
                          "with recursive n(i, v) as (select id, v from t union all select i, v from n) select i, v from n"})),
    StopTestName);
// The same test over statements that give no row at all, so the signal arrives while the program
// waits for the first one rather than between rows.
INSTANTIATE_TEST_SUITE_P(StatementsWithoutRows, AStoppedExport, ::testing::Combine(StopSignals, NoFirstRowSources),
                         StopTestName);

// A generator reads its fields from the statement's first row, so only a
// statement that never gives one is still running when the signal comes.
class AStoppedGeneration : public AStoppedCommand {};

TEST_P(AStoppedGeneration, KeepsThePageAndSaysStopped)
{
    writeBytes(path("report.htm"), "last week's page");
    expectStopped({"generate", "web-report", "--output", path("report.htm")});
    EXPECT_EQ(readBytes(path("report.htm")), "last week's page");
    EXPECT_EQ(names(), (QStringList{"report.htm", "shop.db"}));
}

// Leaves out the sources with endless rows that the export tests use, since a generator would be
// done with those after the first row.
INSTANTIATE_TEST_SUITE_P(Signals, AStoppedGeneration, ::testing::Combine(StopSignals, NoFirstRowSources),
                         StopTestName);

TEST_F(WriteTargets, AMissingTemporaryFolderIsSaidOnceAndTheCurrentFolderIsLeftAlone)
{
    // Named as spill files once were: a file of the current folder, which nothing takes.
    writeBytes(path("formquill-spill-1-abcdef"), "not a spill file of a missing folder");
    // run() starts the program in the test's folder, so the file written above lies in its current
    // folder. TMPDIR names a folder that was never made, yet the command must still list the table
    // and exit with 0.
    const Outcome outcome = run({"tables", "--connection", connection()}, {"TMPDIR=" + path("missing")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, "t\n");
    // Exactly one mention: the folder may be needed more than once in a run, but the user is told
    // a single time.
    EXPECT_EQ(outcome.err.count("TMPDIR"), 1) << outcome.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("formquill-spill-1-abcdef")));
}

TEST_F(WriteTargets, SectionsNestedPastTheLimitAreReportedWithFileAndLine)
{
    // The path below the --templates folder is the command's name and then the page's template, so
    // this file takes the place of the built-in one.
    QDir(dir.path()).mkpath("templates/web-report");
    QByteArray text = "<%\n";
    for (int i = 0; i < 10000; ++i)
        text += "{{#fields}}\n";
    for (int i = 0; i < 10000; ++i)
        text += "{{/fields}}\n";
    writeBytes(path("templates/web-report/Report.asp.mustache"), text);
    const Outcome outcome = run({"generate", "web-report", "--connection", connection(), "--table", "t", "--templates",
                                 path("templates"), "--output", path("Report.asp")});
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(path("templates/web-report/Report.asp.mustache").toUtf8() + ", line 202: sections "
                                                                                                "nest more than 200 deep"))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("Report.asp")));
}

// Nine sections nested over ten fields would render gigabytes (and once ran
// the memory out): the run stops at 256 MiB of text, within a gigabyte of
// address space, and writes nothing.
TEST_F(WriteTargets, ATemplateThatWouldRenderGigabytesStopsAtTheLimit)
{
#ifdef FORMQUILL_SANITIZED
    GTEST_SKIP() << "under the sanitizers their own threads and reserved address space meet the limits first";
#endif
    // Ten columns and no rows: the sections repeat over the fields, so the size of the output does
    // not depend on any data.
    fqtest::makeSqliteFile(path("ten.db"), "create table ten (c0, c1, c2, c3, c4, c5, c6, c7, c8, c9);");
    QDir(dir.path()).mkpath("templates/web-report");
    // Each level repeats its content ten times, so the innermost name alone is written 10^9 times.
    // At two bytes a name that is about 2 GB, far past the 256 MiB limit.
    writeBytes(path("templates/web-report/Report.asp.mustache"),
               QByteArray("{{#fields}}{{name}}").repeated(9) + QByteArray("{{/fields}}").repeated(9) + "\n");
    // prlimit caps the address space of the started program only, at 1024 * 1024 * 1024 bytes, and
    // leaves the test process as it is.
    const Outcome outcome =
        fqtest::runProgram("prlimit",
                           {"--as=" + QString::number(1024 * 1024 * 1024), "--", QStringLiteral(FORMQUILL_BINARY),
                            "generate", "web-report", "--connection", fqtest::sqliteConnection(path("ten.db")),
                            "--table", "ten", "--templates", path("templates"), "--output", path("Report.asp")},
                           120000);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1);
    // Compared whole, so running out of memory under the cap, which would end the program in some
    // other way, cannot pass for reaching the limit.
    EXPECT_EQ(outcome.err.toStdString(),
              "The template " + path("templates/web-report/Report.asp.mustache").toStdString()
                  + ": the text it renders passes 256 MiB, the most one template may give. Nothing was written.\n");
    EXPECT_FALSE(QFileInfo::exists(path("Report.asp")));
}

struct NotAFile {
    const char* name;
    // Puts something other than a regular file at the path where the template is looked for; the
    // parent folder must already exist.
    std::function<void(const QString& at)> make;
    const char* message;
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

class AnOverrideThatIsNoFile : public WriteTargets, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(AnOverrideThatIsNoFile, IsAnErrorNamingIt)
{
    QDir(dir.path()).mkpath("templates/web-report");
    const QString at = path("templates/web-report/Report.asp.mustache");
    GetParam().make(at);
    // Listing the templates writes no page, yet it has to report the bad override too, with its
    // path and the reason.
    const Outcome listed = run({"templates", "list", "--templates", path("templates")});
    // Opening a FIFO for reading normally waits until someone opens it for writing, and here
    // nobody does. For that case, finishing at all is part of what is tested.
    ASSERT_TRUE(listed.finished);
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_TRUE(listed.err.contains(at.toUtf8())) << listed.err.toStdString();
    EXPECT_TRUE(listed.err.contains(GetParam().message)) << listed.err.toStdString();
    const Outcome generated = run({"generate", "web-report", "--connection", connection(), "--table", "t",
                                   "--templates", path("templates"), "--output", path("Report.asp")});
    EXPECT_EQ(generated.exitCode, 1);
    EXPECT_TRUE(generated.err.contains(at.toUtf8())) << generated.err.toStdString();
    // The override must not be passed over in favour of the built-in template, which would have
    // produced a page here.
    EXPECT_FALSE(QFileInfo::exists(path("Report.asp")));
}

// Each case makes its own kind of entry at the template's path. The dangling link points to the
// same path with ".gone" added, which no case creates.
INSTANTIATE_TEST_SUITE_P(
    Overrides, AnOverrideThatIsNoFile,
    ::testing::Values(NotAFile{"DanglingLink", [](const QString& at) { QFile::link(at + ".gone", at); },
                               "which does not exist"},
                      NotAFile{"Fifo", [](const QString& at) { ::mkfifo(QFile::encodeName(at).constData(), 0600); },
                               "is not a regular file"},
                      NotAFile{"Folder", [](const QString& at) { QDir().mkdir(at); }, "is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
