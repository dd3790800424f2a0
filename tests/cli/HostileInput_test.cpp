// The command line on hostile input: binary scripts, invalid UTF-8, the
// widest table SQLite allows, unwritable targets, malformed connection
// strings, odd names (a huge script line and a locked database are driven in
// process, in ScriptRunner_test). Each ends with a clear error or
// the documented behaviour; never a crash or a hang, and no file the user
// had is lost.
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/RunFormquill.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CommandRun = fqtest::Outcome;

CommandRun formquill(const QStringList& arguments, int timeoutMs = 120000)
{
    return fqtest::runFormquill(arguments, timeoutMs);
}

// Bytes from a fixed linear congruential sequence: the same "binary file"
// on every run.
QByteArray pseudoRandomBytes(qsizetype size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 23);
    }
    return bytes;
}

QByteArray summary(int lines)
{
    return " ------------------ Summary ------------------ \r\nExecuted: " + QByteArray::number(lines) + " Lines\r\n";
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString file(const QString& name) const { return folder.path() + "/" + name; }

    // A SQLite database made from sql, straight through the C API so that
    // names and values may hold any bytes.
    QString database(const QString& name, const QByteArray& sql) const
    {
        const QString path = file(name);
        fqtest::makeSqliteFile(path, sql.constData());
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(HostileInput, ABinaryFileAsAScriptFailsLineByLineAndLeavesTheDatabaseAlone)
{
    const QString db = database("shop.db", "create table t (v text); insert into t values ('kept');");
    const QByteArray before = fqtest::readBytes(db);
    QByteArray bytes = pseudoRandomBytes(256 * 1024);
    fqtest::writeBytes(file("binary.sql"), bytes);

    // Without --keep-going the run ends at the first failure; with it, every
    // line is tried and reported.
    const CommandRun stopped = formquill({"run-script", "--connection", fqtest::sqliteConnection(db), file("binary.sql")});
    ASSERT_TRUE(stopped.finished);
    EXPECT_EQ(1, stopped.exitCode);
    EXPECT_TRUE(stopped.out.startsWith("'Failed ")) << stopped.out.left(200).toStdString();
    EXPECT_FALSE(stopped.out.contains("Summary"));

    const CommandRun all = formquill({"run-script", "--keep-going", "--connection", fqtest::sqliteConnection(db),
                                      file("binary.sql")});
    ASSERT_TRUE(all.finished);
    EXPECT_EQ(1, all.exitCode);
    EXPECT_TRUE(all.out.startsWith("'Failed ")) << all.out.left(200).toStdString();
    EXPECT_TRUE(all.out.contains(" ------------------ Summary ------------------ \r\nExecuted: "));
    EXPECT_TRUE(all.out.endsWith(" Lines\r\n"));
    EXPECT_EQ(before, fqtest::readBytes(db));
}

TEST_F(HostileInput, AScriptLineOfBrokenUtf8IsAStatementNotABlankLine)
{
    const QString db = database("shop.db", "create table t (v text);");
    // The second line is one byte that starts a UTF-8 sequence and ends there.
    fqtest::writeBytes(file("broken.sql"), "select 1\n\xc3\ninsert into t values ('caf\xc3')\n");
    const CommandRun run = formquill({"run-script", "--keep-going", "--connection", fqtest::sqliteConnection(db),
                                      file("broken.sql")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(run.out.startsWith("'Success - select 1\r\n\r\nFailed ")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("- \xef\xbf\xbd\r\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(summary(3))) << run.out.toStdString();
}

CommandRun formquillInBash(const QString& folder, const QString& command)
{
    return fqtest::runProgram("bash", {"-c", "cd \"$1\" && exec \"$0\" " + command, FORMQUILL_BINARY, folder});
}

TEST_F(HostileInput, InvalidUtf8InNamesAndValues)
{
    const QString db = database("bytes.db",
        "create table \"t\xff\" (x integer);"
        "create table good (\"c\xfe\" text, d text);"
        "insert into good values ('\xc3(', 'fine');");
    const QString connection = fqtest::sqliteConnection(db);

    // A table name keeps its bytes: listed as they are, and opened by them.
    const CommandRun tables = formquill({"tables", "--connection", connection});
    ASSERT_TRUE(tables.finished);
    EXPECT_EQ(0, tables.exitCode) << tables.err.toStdString();
    EXPECT_EQ(QByteArray("good\nt\xff\n"), tables.out);
    const CommandRun opened = formquillInBash(folder.path(), "export --connection 'Provider=SQLite;Data Source=bytes.db' "
                                                             "--table $'t\\xff' --output t.txt");
    ASSERT_TRUE(opened.finished);
    EXPECT_EQ(0, opened.exitCode) << opened.err.toStdString();
    EXPECT_TRUE(fqtest::sameBytes("x\r\n", fqtest::readBytes(file("t.txt"))));

    // The export is text in the locale's encoding (UTF-8 here): a value's
    // bytes go out as the database holds them, the broken byte included;
    // a field name, read as text, shows U+FFFD for it.
    const CommandRun exported = formquill({"export", "--connection", connection, "--table", "good", "--output",
                                           file("good.txt")});
    ASSERT_TRUE(exported.finished);
    EXPECT_EQ(0, exported.exitCode) << exported.err.toStdString();
    EXPECT_TRUE(fqtest::sameBytes("c\xef\xbf\xbd\td\r\n\xc3(\tfine\r\n", fqtest::readBytes(file("good.txt"))));

    // U+FFFD has no Windows-1252 form: a generator refuses the field by name.
    const CommandRun generated = formquill({"generate", "vb-edit-form", "--connection", connection, "--table",
                                            "good", "--output", file("good.frm")});
    ASSERT_TRUE(generated.finished);
    EXPECT_EQ(1, generated.exitCode);
    EXPECT_TRUE(generated.err.contains("The field name \"c\xef\xbf\xbd\"")) << generated.err.toStdString();
    EXPECT_TRUE(generated.err.contains("U+FFFD")) << generated.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("good.frm")));
}

TEST_F(HostileInput, TheWidestTableSqliteAllows)
{
    QByteArray columns, values;
    QByteArray header;
    for (int i = 1; i <= 2000; ++i) {
        columns += (i > 1 ? ", c" : "c") + QByteArray::number(i) + " integer";
        values += (i > 1 ? ", " : "") + QByteArray::number(i);
        header += (i > 1 ? "\tc" : "c") + QByteArray::number(i);
    }
    const QString db = database("wide.db", "create table wide (" + columns + "); insert into wide values (" + values + ");");
    const QString connection = fqtest::sqliteConnection(db);

    const CommandRun exported = formquill({"export", "--connection", connection, "--table", "wide", "--output",
                                           file("wide.txt")});
    ASSERT_TRUE(exported.finished);
    EXPECT_EQ(0, exported.exitCode) << exported.err.toStdString();
    EXPECT_TRUE(fqtest::sameBytes(header + "\r\n" + QByteArray(values).replace(", ", "\t") + "\r\n",
                                  fqtest::readBytes(file("wide.txt"))));

    // Every generator copes, or refuses with its own clear limit.
    QDir(folder.path()).mkdir("site");
    const struct {
        const char* kind;
        const char* target;
        int exitCode;
        QByteArray said;
    } cases[] = {
        {"vb-edit-form", "e.frm", 1, "An edit form holds at most 68 fields; this record source has 2000.\n"},
        {"vb-lookup-form", "l.frm", 0, "Exported as " + file("l.frm").toUtf8() + "\n"},
        {"asp-blank-form", "b.htm", 0, "Exported as " + file("b.htm").toUtf8() + "\n"},
        {"web-report", "r.asp", 0, "Exported as " + file("r.asp").toUtf8() + "\n"},
        {"asp-edit-site", "site", 0, "Completed\n"},
        {"asp-spreadsheet-site", "site", 0, "Completed\n"},
    };
    for (const auto& c : cases) {
        const CommandRun run = formquill({"generate", c.kind, "--connection", connection, "--table", "wide",
                                          "--output", file(c.target)});
        ASSERT_TRUE(run.finished) << c.kind;
        EXPECT_EQ(c.exitCode, run.exitCode) << c.kind << ": " << run.err.toStdString();
        EXPECT_EQ(c.said, c.exitCode == 0 ? run.out : run.err) << c.kind;
    }
    EXPECT_TRUE(fqtest::readBytes(file("l.frm")).contains("c2000"));
}

TEST_F(HostileInput, AnExportThatCannotBeWrittenFailsClearly)
{
    const QString connection = fqtest::demoConnection();
    struct Case {
        QString target;
        QByteArray message;
    };
    const Case cases[] = {
        {"/dev/full", "No space left on device"},
        {file("missing/folder/orders.txt"), "no file can be made in the folder " + file("missing/folder").toUtf8()},
        {folder.path(), "Cannot write"},
    };
    for (const Case& c : cases) {
        const CommandRun run = formquill({"export", "--connection", connection, "--table", "orders", "--output",
                                          c.target});
        ASSERT_TRUE(run.finished) << c.target.toStdString();
        EXPECT_EQ(1, run.exitCode) << c.target.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << c.target.toStdString() << ": " << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("Exported as")) << c.target.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file("missing")));

    const CommandRun generated = formquill({"generate", "web-report", "--connection", connection, "--table",
                                            "orders", "--output", "/dev/full"});
    ASSERT_TRUE(generated.finished);
    EXPECT_EQ(1, generated.exitCode);
    EXPECT_TRUE(generated.err.contains("No space left on device")) << generated.err.toStdString();
    EXPECT_FALSE(generated.out.contains("Exported as"));
}

TEST_F(HostileInput, AMalformedConnectionStringIsRefusedByEveryCommand)
{
    fqtest::writeBytes(file("script.sql"), "select 1\n");
    const QString connections[] = {
        "Provider=SQLite;Data Source=\"" + QStringLiteral(FORMQUILL_DEMO_DB),
        "Provider=SQLite;Data Source={" + QStringLiteral(FORMQUILL_DEMO_DB),
        "Provider=SQLite;Data Source=" + QStringLiteral(FORMQUILL_DEMO_DB) + "}",
        "Driver={SQLite3;Database=" + QStringLiteral(FORMQUILL_DEMO_DB),
        "Provider='SQLite;Data Source=x",
    };
    for (const QString& connection : connections) {
        const QStringList commands[] = {
            {"tables", "--connection", connection},
            {"export", "--connection", connection, "--table", "orders", "--output", file("out.txt")},
            {"generate", "vb-edit-form", "--connection", connection, "--table", "orders", "--output", file("f.frm")},
            {"run-script", "--connection", connection, file("script.sql")},
        };
        for (const QStringList& arguments : commands) {
            const CommandRun run = formquill(arguments);
            ASSERT_TRUE(run.finished) << arguments.join(' ').toStdString();
            EXPECT_EQ(1, run.exitCode) << arguments.join(' ').toStdString();
            const QByteArray said = run.err + run.out;
            EXPECT_TRUE(said.contains("malformed")) << arguments.join(' ').toStdString() << ": " << said.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(file("out.txt")));
    EXPECT_FALSE(QFileInfo::exists(file("f.frm")));
}

// Once aborted inside the unixODBC driver manager ("buffer overflow detected").
TEST_F(HostileInput, AnOverlongDriverNameIsRefusedBeforeOdbcSeesIt)
{
    const CommandRun run = formquill({"tables", "--connection", "Driver={" + QString(4000, 'x') + "}"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(run.err.contains("The value of Driver in the connection string is 4000 characters long; "
                                 "the most this program hands to ODBC is 255."))
        << run.err.left(2000).toStdString();
}

TEST_F(HostileInput, NamesWithBracketsQuotesAndControlCharacters)
{
    const QString db = database("names.db",
        "create table \"a]b\" (x integer); insert into \"a]b\" values (7);"
        "create table y (k text); insert into y values ('secret');"
        "create table \"say \"\"hi\"\"\" (\"q\"\"uote\" integer, \"br]acket\" integer, \"t\tab\" text, \"bell\x07\" text);"
        "insert into \"say \"\"hi\"\"\" values (1, 2, 'x', 'y');");
    const QString connection = fqtest::sqliteConnection(db);

    // A name with a "]" goes in backquotes on SQLite: "a]b" opens, and a
    // name cannot close its quoting to select another table's rows.
    const CommandRun bracket = formquill({"export", "--connection", connection, "--table", "a]b", "--output",
                                          file("a.txt")});
    ASSERT_TRUE(bracket.finished);
    EXPECT_EQ(0, bracket.exitCode) << bracket.err.toStdString();
    EXPECT_TRUE(fqtest::sameBytes("x\r\n7\r\n", fqtest::readBytes(file("a.txt"))));
    const CommandRun injected = formquill({"export", "--connection", connection, "--table",
                                           "x] union select k from [y", "--output", file("y.txt")});
    ASSERT_TRUE(injected.finished);
    EXPECT_EQ(1, injected.exitCode);
    EXPECT_TRUE(injected.err.contains("no such table")) << injected.err.toStdString();
    EXPECT_FALSE(fqtest::readBytes(file("y.txt")).contains("secret"));

    // The other names go into the generated text, their quotes doubled inside its strings.
    const CommandRun exported = formquill({"export", "--connection", connection, "--table", "say \"hi\"", "--output",
                                           file("hi.txt")});
    ASSERT_TRUE(exported.finished);
    EXPECT_EQ(0, exported.exitCode) << exported.err.toStdString();
    EXPECT_TRUE(fqtest::sameBytes("q\"uote\tbr]acket\tt\tab\tbell\x07\r\n1\t2\tx\ty\r\n",
                                  fqtest::readBytes(file("hi.txt"))));

    const CommandRun form = formquill({"generate", "vb-edit-form", "--connection", connection, "--table",
                                       "say \"hi\"", "--output", file("hi.frm")});
    ASSERT_TRUE(form.finished);
    EXPECT_EQ(0, form.exitCode) << form.err.toStdString();
    const QByteArray text = fqtest::readBytes(file("hi.frm"));
    EXPECT_TRUE(text.contains(R"(SQL = "select * from [say ""hi""]")")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"(Text            =   "q""uote:")")) << text.toStdString();
    EXPECT_TRUE(text.contains("bell\x07")) << text.toStdString();
}

TEST_F(HostileInput, AFieldNameWindows1252CannotHoldStopsEveryGeneratorBeforeItWrites)
{
    const QString db = database("greek.db", "create table t (id integer, \"\xce\xa9mega\" text);");
    const QString connection = fqtest::sqliteConnection(db);
    QDir(folder.path()).mkdir("site");
    const struct {
        const char* kind;
        const char* target;
    } cases[] = {
        {"vb-edit-form", "f.frm"}, {"vb-lookup-form", "l.frm"}, {"asp-blank-form", "b.htm"},
        {"web-report", "r.asp"}, {"asp-edit-site", "site"}, {"asp-spreadsheet-site", "site"},
    };
    for (const auto& c : cases) {
        const QString target = file(c.target);
        // A file the user had at the target stays as it was.
        if (!QFileInfo(target).isDir())
            fqtest::writeBytes(target, "mine");
        const CommandRun run = formquill({"generate", c.kind, "--connection", connection, "--table", "t",
                                          "--output", target});
        ASSERT_TRUE(run.finished) << c.kind;
        EXPECT_EQ(1, run.exitCode) << c.kind;
        EXPECT_TRUE(run.err.contains("The field name \"\xce\xa9mega\" holds the character U+03A9"))
            << c.kind << ": " << run.err.toStdString();
        if (!QFileInfo(target).isDir()) {
            EXPECT_EQ(QByteArray("mine"), fqtest::readBytes(target)) << c.kind;
        }
    }
    EXPECT_TRUE(QDir(file("site")).isEmpty());
}

// A name that no line of the generated code could hold: the command fails
// naming it, and writes nothing, the user's file at the target included.
TEST_F(HostileInput, ANameWithNoFormInTheCodeStopsTheGeneratorBeforeItWrites)
{
    const QString db = database("marks.db",
                                "create table marks (id integer, \"a%>b\" text);"
                                "create table breaks (id integer, \"two\nlines\" text);");
    const QString connection = fqtest::sqliteConnection(db);
    QDir(folder.path()).mkdir("marks");
    const struct {
        const char* kind;
        const char* table;
        const char* target;
        const char* said;
    } cases[] = {
        {"asp-spreadsheet-site", "marks", "marks", R"(asp-spreadsheet-site cannot write the field name "a%>b")"},
        {"vb-lookup-form", "breaks", "l.frm", R"(vb-lookup-form cannot write the field name "two\nlines")"},
    };
    for (const auto& c : cases) {
        const QString target = file(c.target);
        if (!QFileInfo(target).isDir())
            fqtest::writeBytes(target, "mine");
        const CommandRun run =
            formquill({"generate", c.kind, "--connection", connection, "--table", c.table, "--output", target});
        ASSERT_TRUE(run.finished) << c.kind;
        EXPECT_EQ(1, run.exitCode) << c.kind;
        EXPECT_TRUE(run.err.contains(c.said)) << c.kind << ": " << run.err.toStdString();
        if (!QFileInfo(target).isDir()) {
            EXPECT_EQ(QByteArray("mine"), fqtest::readBytes(target)) << c.kind;
        }
    }
    EXPECT_TRUE(QDir(file("marks")).isEmpty());
}

} // namespace

namespace {

// Runs the binary in folder through bash, so an argument can hold bytes that
// are no UTF-8: command is bash's, with $'...' for such bytes.

bool existsAsBytes(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// A file name is bytes; one that is no UTF-8 is found, written and named by
// its own bytes, never by a replacement character.
TEST_F(HostileInput, PathsThatAreNoUtf8KeepTheirBytes)
{
    const QByteArray dir = QFile::encodeName(folder.path());
    const QString db = database("shop.db", "create table items (id integer); insert into items values (7);");
    ASSERT_EQ(::rename(QFile::encodeName(db).constData(), (dir + "/bad\xff\xfe.db").constData()), 0);

    CommandRun run = formquillInBash(folder.path(), "tables --connection $'Provider=SQLite;Data Source=bad\\xff\\xfe.db'");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "items\n");

    run = formquillInBash(folder.path(), "export --connection $'Provider=SQLite;Data Source=bad\\xff\\xfe.db' "
                                         "--table items --output $'out\\xff.tsv'");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Exported as out\xff.tsv\n");
    EXPECT_TRUE(existsAsBytes(dir + "/out\xff.tsv"));
    EXPECT_FALSE(existsAsBytes(dir + "/out\xef\xbf\xbd.tsv"));

    run = formquillInBash(folder.path(), "compact $'bad\\xff\\xfe.db'");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "bad\xff\xfe.db compacted\n");

    fqtest::writeBytes(file("s.sql"), "select * from items\n");
    ASSERT_EQ(::rename(QFile::encodeName(file("s.sql")).constData(), (dir + "/s\xff.sql").constData()), 0);
    run = formquillInBash(folder.path(), "run-script --connection $'Provider=SQLite;Data Source=bad\\xff\\xfe.db' "
                                         "$'s\\xff.sql'");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("'Success - select * from items")) << run.out.toStdString();

    // Through the SQLite ODBC driver as well, which takes its string as bytes.
    run = formquillInBash(folder.path(), "tables --connection $'Driver=SQLite3;Database=bad\\xff\\xfe.db'");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "items\n");
    run = formquillInBash(folder.path(), "export --connection $'Driver=SQLite3;Database=bad\\xff\\xfe.db' "
                                         "--table items --output $'out\\xff.tsv'");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::ifstream exported((dir + "/out\xff.tsv").constData(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(exported), {}), "id\r\n7\r\n");

    // A missing one is named by its bytes too.
    run = formquillInBash(folder.path(), "compact $'gone\\xff.db'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("gone\xff.db")) << run.err.toStdString();

    // A target that cannot be written is named by its bytes, the folder that refused it too.
    const QString plain = database("plain.db", "create table items (id integer);");
    for (const char* command : {"export", "generate vb-edit-form"}) {
        run = formquillInBash(folder.path(), QString(command) + " --connection 'Provider=SQLite;Data Source=" + plain
                                                 + "' --table items --output $'no-such-\\xff/x.txt'");
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_TRUE(run.err.startsWith("Cannot write no-such-\xff/x.txt: no file can be made in the folder " + dir
                                   + "/no-such-\xff: "))
            << command << ": " << run.err.toStdString();
    }

    // QTemporaryDir removes by names it can spell.
    for (const char* name : {"/bad\xff\xfe.db", "/out\xff.tsv", "/s\xff.sql"})
        ::unlink((dir + name).constData());
}

// A database of more rows than the first chunk, so that reading it takes
// the fetch thread; readable by anyone, for a run as nobody.
QString sharedBigDatabase(const QTemporaryDir& folder)
{
    const QString path = folder.path() + "/big.db";
    fqtest::makeSqliteFile(path,
                           "create table t (id integer, s text);"
                           "with recursive c(x) as (select 1 union all select x + 1 from c where x < 200000)"
                           " insert into t select x, printf('%0200d', x) from c;");
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    return path;
}

// Runs the binary under prlimit's limits; with asNobody, and when root, as
// nobody, whom a limit on processes holds (root it never does).
CommandRun formquillLimited(const QStringList& limits, const QStringList& arguments, bool asNobody = false)
{
    QStringList command;
    if (asNobody && ::geteuid() == 0)
        command << "setpriv"
                << "--reuid=nobody"
                << "--regid=nogroup"
                << "--clear-groups";
    command << "prlimit" << limits << "--" << QStringLiteral(FORMQUILL_BINARY) << arguments;
    const QString program = command.takeFirst();
    return fqtest::runProgram(program, command, 120000);
}

// Once every command aborted on an uncaught std::system_error.
TEST_F(HostileInput, NoThreadToSpareIsAClearFailureAndWhatNeedsNoneStillRuns)
{
#ifdef FORMQUILL_SANITIZED
    GTEST_SKIP() << "under the sanitizers their own threads and reserved address space meet the limits first";
#endif
    const QString connection = fqtest::sqliteConnection(sharedBigDatabase(folder));
    const CommandRun tables = formquillLimited({"--nproc=1"}, {"tables", "--connection", connection}, true);
    ASSERT_TRUE(tables.finished) << tables.err.toStdString();
    EXPECT_EQ(0, tables.exitCode) << tables.err.toStdString();
    EXPECT_EQ("t\n", tables.out);

    // A script reads a query's rows to their end without a thread of its own,
    // keeping none: the grid's record source before the run, and a line of it.
    const QString path = file("all.sql");
    fqtest::writeBytes(path, "select * from t\n");
    const CommandRun script =
        formquillLimited({"--nproc=1"}, {"run-script", "--connection", connection, "--source", "select * from t", path},
                         true);
    ASSERT_TRUE(script.finished) << script.err.toStdString();
    EXPECT_EQ(0, script.exitCode) << script.err.toStdString();
    EXPECT_EQ("'Success - select * from t\r\n\r\n ------------------ Summary ------------------ \r\n"
              "Executed: 1 Lines\r\n",
              script.out);

    const QStringList arguments = {"export", "--connection", connection, "--table", "t", "--output", "-"};
    const CommandRun run = formquillLimited({"--nproc=1"}, arguments, true);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(run.err.contains("Cannot start a thread: ")) << run.err.toStdString();
}

// Under every address-space limit from one the program cannot even load in
// to one it works in, each command ends by itself: done, or exit 1 saying
// the memory or a thread ran out. Never an abort.
TEST_F(HostileInput, AnAddressSpaceTooSmallIsAClearFailureNeverAnAbort)
{
#ifdef FORMQUILL_SANITIZED
    GTEST_SKIP() << "under the sanitizers their own threads and reserved address space meet the limits first";
#endif
    const QString connection = fqtest::sqliteConnection(sharedBigDatabase(folder));
    const QStringList commands[] = {
        {"tables", "--connection", connection},
        {"export", "--connection", connection, "--table", "t", "--output", file("t.txt")},
    };
    const int loaderFailed = 127;
    bool ranOut = false;
    bool worked = false;
    for (qint64 mebibytes = 64; mebibytes <= 320; mebibytes += 8) {
        for (const QStringList& arguments : commands) {
            const CommandRun run = formquillLimited({"--as=" + QString::number(mebibytes * 1024 * 1024)}, arguments);
            const std::string shown = std::to_string(mebibytes) + " MiB, " + arguments[0].toStdString();
            ASSERT_TRUE(run.finished) << shown << ": " << run.err.toStdString();
            if (run.exitCode == loaderFailed)
                continue;
            if (run.exitCode == 0) {
                worked = true;
                continue;
            }
            EXPECT_EQ(1, run.exitCode) << shown;
            EXPECT_TRUE(run.err.contains("Out of memory") || run.err.contains("Cannot start a thread: "))
                << shown << ": " << run.err.toStdString();
            ranOut = true;
        }
    }
    // The limits passed through the failures to where the work fits.
    EXPECT_TRUE(ranOut);
    EXPECT_TRUE(worked);
}

} // namespace
