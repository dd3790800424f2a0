/*
 * Runs script files through runScript and checks the text it hands out, the questions it asks and
 * what is left in the database. The tests' host plays the grid window: selects reach it through
 * runQuery and a data control, while changing statements run on the script's own connection. The
 * text arrives in pieces through resultAppended, and after a failure askToContinue takes the next
 * scripted answer, so answers must be queued before the run. Rows are then counted over a separate
 * connection, which sees what was committed. Later tests cover locks, pipes, transactions left
 * open, and splitting by statements instead of lines.
 */
#include "data/sqlite/Compaction.h"
#include "data/connection/Connection.h"
#include "data/connection/DataControl.h"
#include "data/sqlite/SqliteBackend.h"
#include "support/SqliteFixture.h"
#include "script/ScriptRunner.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <type_traits>
#include <utility>

using namespace fq;

namespace {

// The text of a run in which no line was executed. A run that could read its script puts a single
// quote before its first text, hence "'" + Summary0 below.
const QString Summary0 = " ------------------ Summary ------------------ \r\nExecuted: 0 Lines\r\n";

// Plays the grid window: queries go through a data control; the answers to
// the question are scripted.
class RecordingHost : public ScriptHost {
public:
    // This connection string serves the host's own data control. The run gets its string
    // separately, and one test gives the two different databases on purpose.
    explicit RecordingHost(QString connectionString) { control.connectionString = std::move(connectionString); }

    // An error from refresh() or the fetch is not caught here: it goes back to the run, which
    // reports the line as failed.
    void runQuery(const QString& line) override
    {
        control.recordSource = line;
        control.refresh();
        // A statement without columns leaves the recordset closed, with nothing to wait for. For
        // the others the wait makes sure that the rows are there before the run goes on to its
        // next line.
        if (control.recordset().isOpen())
            control.recordset().waitForFetch();
    }
    bool askToContinue(const QString& description) override
    {
        // Recorded before the answer is looked up, so that an unexpected question is kept as well.
        questions << description;
        // A question the test did not foresee raises instead of getting a default answer, which
        // could hide a wrong number of questions.
        if (answers.empty())
            throw std::logic_error("unexpected question: " + description.toStdString());
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    // Joins the pieces in the order they come. A host that decides when to stop can look at this
    // text during the run.
    void resultAppended(const QString& piece) override { shown += piece; }
    // Counted and not just noted: a run that reaches its end must call this once, and one ended by
    // the answer "no" not at all.
    void accomplished() override { ++accomplishedShown; }

    DataControl control;
    // Answers in the order of the questions, true meaning go on. The front one is used up by each
    // question.
    std::deque<bool> answers;
    QStringList questions;
    QString shown;
    int accomplishedShown = 0;
};

// Runs a script; the result text is what its host was handed.
QString runAndShow(const QString& scriptPath, const QString& connectionString, RecordingHost& host)
{
    runScript(scriptPath, connectionString, host);
    return host.shown;
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("script.db");
        fqtest::makeSqliteFile(db, "create table t (id integer primary key, name varchar(20));"
                                   "insert into t values (1, 'one'), (2, 'two');");
    }

    // Every call writes the same script.sql, so a path returned earlier names the latest text.
    QString script(const QByteArray& text)
    {
        const QString path = dir.filePath("script.sql");
        fqtest::writeBytes(path, text);
        return path;
    }

    // Opens a connection of its own, so it counts what has been committed and not what a
    // transaction of the run still holds.
    qint64 rowCount()
    {
        auto c = Connection::open(fqtest::sqliteConnection(db));
        Recordset rs = c->openRecordset("select count(*) from t", {});
        return rs.value(0).toLongLong();
    }

    QTemporaryDir dir;
    // The tests that loop over cases point this at a new file each time; rowCount() and the
    // connection strings built from it then follow.
    QString db;
};

TEST_F(ScriptRunnerTest, EmptyOrBlankFileGivesTheSummaryAlone)
{
    // Lines of spaces and bare line ends are skipped and not counted, but the run still counts as
    // accomplished. A line of tabs is treated differently, as a later test shows.
    for (const QByteArray& text : {QByteArray(), QByteArray("   \r\n\n  \n")}) {
        RecordingHost host(fqtest::sqliteConnection(db));
        const QString result = runAndShow(script(text), fqtest::sqliteConnection(db), host);
        EXPECT_EQ(result, "'" + Summary0);
        EXPECT_EQ(host.accomplishedShown, 1);
    }
}

// Cancel may come after the run last looked for it but before the next line
// starts, which the stop then keeps from running: that line is neither run,
// counted nor failed, and the summary says the run was stopped.
TEST_F(ScriptRunnerTest, ALineAStopKeptFromStartingIsNoneOfThoseRun)
{
    class StopComingHost : public RecordingHost {
    public:
        using RecordingHost::RecordingHost;
        // The first look sees no stop; it is there by the time the line starts.
        bool stopRequested() const override { return ++looks_ > 1; }
        // The token is already stopped when the run starts, although the first call of
        // stopRequested() says no. Together they stand for a stop that comes between the look and
        // the start of the line.
        std::stop_token stopToken() const override { return stop_.get_token(); }

        // Mutable because stopRequested() is const and still has to count its calls: the first
        // makes this 1 and gives false, the second makes it 2 and gives true.
        mutable int looks_ = 0;
        std::stop_source stop_;
    };
    StopComingHost host(fqtest::sqliteConnection(db));
    host.stop_.request_stop();
    const QString result = runAndShow(script("insert into t values (3, 'three')\r\n"), fqtest::sqliteConnection(db), host);
    EXPECT_EQ(result.toStdString(), ("'" + Summary0 + ScriptStoppedNote).toStdString());
    // Still the fixture's two rows: the insert did not reach the database.
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(ScriptRunnerTest, OneSelectBecomesTheGridsRecordSource)
{
    RecordingHost host(fqtest::sqliteConnection(db));
    const QString result =
        runAndShow(script("  select * from t where id = 2  \r\n"), fqtest::sqliteConnection(db), host);
    // The spaces around the line are gone, both in the result and in the record source. A success
    // is followed by an empty line.
    EXPECT_EQ(result, "'Success - select * from t where id = 2\r\n\r\n"
                      " ------------------ Summary ------------------ \r\nExecuted: 1 Lines\r\n");
    EXPECT_EQ(host.control.recordSource, "select * from t where id = 2");
    EXPECT_EQ(host.control.recordset().recordCount(), 1);
}

TEST_F(ScriptRunnerTest, FailureAnsweredYesGoesOnAndAsksOnlyOnce)
{
    RecordingHost host(fqtest::sqliteConnection(db));
    host.answers = {true};
    const QString result = runAndShow(script("insert into t values (3, 'three')\n"
                                             "bogus one\n"
                                             "INSERT into t values (4, 'four');\n"
                                             "insert into missing values (1)\n"),
                                      fqtest::sqliteConnection(db), host);
    // The failed lines count among the 4 executed, and a failure is followed by one line end where
    // a success has two. The semicolon stays in the shown text, because a line is shown as it was
    // given.
    EXPECT_EQ(result, "'Success - insert into t values (3, 'three')\r\n\r\n"
                      "Failed near \"bogus\": syntax error- bogus one\r\n"
                      "Success - INSERT into t values (4, 'four');\r\n\r\n"
                      "Failed no such table: missing- insert into missing values (1)\r\n"
                      " ------------------ Summary ------------------ \r\nExecuted: 4 Lines\r\n");
    // The second failure asks nothing: a "yes" holds for the rest of the run. A second question
    // would find the queue empty and raise.
    EXPECT_EQ(host.questions, QStringList{"near \"bogus\": syntax error"});
    EXPECT_EQ(rowCount(), 4);
    EXPECT_EQ(host.accomplishedShown, 1);
}

TEST_F(ScriptRunnerTest, FailureAnsweredNoEndsTheRunWithoutSummary)
{
    RecordingHost host(fqtest::sqliteConnection(db));
    host.answers = {false};
    // The last line would empty the table. It must not run after the "no", while the first delete
    // stays done, so one row is left.
    const QString result = runAndShow(script("delete from t where id = 1\nupdate missing set x = 1\ndelete from t\n"),
                                      fqtest::sqliteConnection(db), host);
    EXPECT_EQ(result, "'Success - delete from t where id = 1\r\n\r\n"
                      "Failed no such table: missing- update missing set x = 1\r\n");
    EXPECT_EQ(host.accomplishedShown, 0);
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(ScriptRunnerTest, LineOfTabsIsAStatementAndIsCounted)
{
    RecordingHost host(fqtest::sqliteConnection(db));
    host.answers = {true};
    const QString result = runAndShow(script("\t\t\n"), fqtest::sqliteConnection(db), host);
    // Spaces are trimmed but tabs are not, so this line is not blank. It goes through as a
    // statement, fails for having no content and counts as 1.
    EXPECT_EQ(result, "'Failed The record source is empty.- \t\t\r\n"
                      " ------------------ Summary ------------------ \r\nExecuted: 1 Lines\r\n");
}

TEST_F(ScriptRunnerTest, MissingScriptFileFailsWithAnEmptyStatementPart)
{
    RecordingHost host(fqtest::sqliteConnection(db));
    host.answers = {false};
    const QString result = runAndShow(dir.filePath("nope.sql"), fqtest::sqliteConnection(db), host);
    // No single quote at the start here: the run failed before it had any line to report. Nothing
    // stands after the "- " because there is no statement to name.
    EXPECT_TRUE(result.startsWith("Failed Cannot open the script file ")) << result.toStdString();
    EXPECT_TRUE(result.endsWith("- \r\n"));
}

TEST_F(ScriptRunnerTest, UnopenedConnectionFailsActionLinesAndItsClose)
{
    const QString bad = fqtest::sqliteConnection(dir.filePath("missing.db"));
    // The host has the good database and the run the missing one, so the insert fails while the
    // select still succeeds through the host's own control.
    RecordingHost host(fqtest::sqliteConnection(db));
    host.answers = {true};
    const QString result = runAndShow(script("insert into t values (9, 'x')\nselect * from t\n"), bad, host);
    const QString closed = "Operation is not allowed when the object is closed.";
    // The last failure comes after the summary: closing the connection that was never opened fails
    // too, and it is reported with the statement that ran last.
    EXPECT_EQ(result, "'Failed " + closed + "- insert into t values (9, 'x')\r\n"
                      "Success - select * from t\r\n\r\n"
                      " ------------------ Summary ------------------ \r\nExecuted: 2 Lines\r\n"
                      "Failed " + closed + "- select * from t\r\n");
    EXPECT_EQ(host.questions.size(), 1);
}

TEST_F(ScriptRunnerTest, TransactionStatementsHoldTheScriptsChanges)
{
    struct Case {
        const char* script;
        qint64 rows;
        const char* gridSource;  // the one line that went to the grid, if any
    };
    // In the first case the rollback leaves the 2 rows. In the second, END commits the insert and
    // gives 3. In the third, "rollback to a" undoes row 3 but keeps the savepoint, so row 4 is
    // added inside it and "release a" commits it: 2 + 1 = 3.
    const Case cases[] = {
        {"begin\ninsert into t values (3, 'three')\nrollback\n", 2, ""},
        {"BEGIN TRANSACTION;\ninsert into t values (3, 'three')\nselect * from t\nEND;\n", 3, "select * from t"},
        {"savepoint a\ninsert into t values (3, 'three')\nrollback to a\n"
         "insert into t values (4, 'four')\nrelease a\n", 3, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own for each case, so that rows committed by one do not change the counts
        // of the next.
        db = dir.filePath("tx" + QString::number(++n) + ".db");
        fqtest::makeSqliteFile(db, "create table t (id integer primary key, name varchar(20));"
                                   "insert into t values (1, 'one'), (2, 'two');");
        RecordingHost host(fqtest::sqliteConnection(db));
        const QString result = runAndShow(script(c.script), fqtest::sqliteConnection(db), host);
        EXPECT_FALSE(result.contains("Failed")) << result.toStdString();
        EXPECT_EQ(rowCount(), c.rows) << c.script;
        // An empty source shows that begin, savepoint and the like did not go to the grid; in the
        // second case the select is the one line that did.
        EXPECT_EQ(host.control.recordSource, QString(c.gridSource)) << c.script;
    }
}

TEST_F(ScriptRunnerTest, QueriesOfARunShareOneConnection)
{
    // A temporary table lives on the connection that made it.
    RecordingHost host(fqtest::sqliteConnection(db));
    // If the host's selects ran on a connection of their own, they would fail with "no such table:
    // k". The run therefore has to share its connection with the data control.
    const QString result = runAndShow(script("create temp table k as select 7 as x\n"
                                             "select * from k\n"
                                             "select * from k where x = 7\n"),
                                      fqtest::sqliteConnection(db), host);
    EXPECT_FALSE(result.contains("Failed")) << result.toStdString();
    EXPECT_EQ(host.control.recordset().recordCount(), 1);
}

// A script of one line of several megabytes runs like any other line.
TEST_F(ScriptRunnerTest, AOneLineScriptOfSeveralMegabytesRuns)
{
    const QByteArray prefix = "insert into t (name) values ('";
    const QByteArray suffix = "')";
    // 8388608 characters in the value alone. The line has no line end, so it is also a last line
    // that stops at the end of the file.
    const qsizetype valueSize = 8 * 1024 * 1024;
    const QByteArray line = prefix + QByteArray(valueSize, 'x') + suffix;
    fqtest::writeBytes(dir.filePath("big.sql"), line);
    RecordingHost host(fqtest::sqliteConnection(db));
    const QString result = runAndShow(dir.filePath("big.sql"), fqtest::sqliteConnection(db), host);
    EXPECT_EQ("'Success - " + QString::fromLatin1(line) + "\r\n\r\n" + scriptSummary(1), result);
    auto check = Connection::open(fqtest::sqliteConnection(db));
    // The length condition leaves out the fixture's short names 'one' and 'two', so the one row
    // found is the script's.
    Recordset rs = check->openRecordset("select length(name) from t where length(name) > 1000");
    ASSERT_EQ(1, rs.recordCount());
    EXPECT_EQ(valueSize, rs.value(0).toLongLong());
}

// The run hands its text out and keeps none: it has nothing to return.
static_assert(std::is_void_v<decltype(runScript(QString(), QString(), std::declval<ScriptHost&>()))>);

// Compares each piece with the text the run must give as the piece comes,
// and keeps only how far it got: a host that holds none of the text.
class ComparingHost : public ScriptHost {
public:
    // Keeps a reference and no copy: the expected text must be finished before the run and outlive
    // this host.
    explicit ComparingHost(const QString& expected) : expected_(expected) {}

    // Does nothing, so a script for this host should hold no select: it would be reported as a
    // success without having run.
    void runQuery(const QString&) override {}
    bool askToContinue(const QString&) override { return true; }
    void resultAppended(const QString& piece) override
    {
        // Records the first place of a difference and leaves it alone afterwards. A run that gives
        // more than expected is noticed too, since the view is cut at the end of the expected text
        // and no longer equals the piece.
        if (firstDifference < 0 && QStringView(expected_).mid(received, piece.size()) != piece)
            firstDifference = received;
        received += piece.size();
        longestPiece = std::max(longestPiece, piece.size());
    }

    qsizetype received = 0;
    qsizetype firstDifference = -1;
    // Shows whether the text came line by line. The summary is longer than the text of any one
    // line in the many-line test, so it can serve as the limit there.
    qsizetype longestPiece = 0;

private:
    const QString& expected_;
};

TEST_F(ScriptRunnerTest, AManyLineRunHandsOutItsWholeTextALineAtATime)
{
    const int inserts = 5000;
    QByteArray text = "begin\n";
    QString expected = "'Success - begin\r\n\r\n";
    for (int i = 0; i < inserts; ++i) {
        // The ids start at 100 to keep clear of the fixture's rows 1 and 2.
        const QByteArray line = "insert into t values (" + QByteArray::number(100 + i) + ", 'n')";
        text += line + "\n";
        expected += "Success - " + QString::fromLatin1(line) + "\r\n\r\n";
        // One failure in the middle, at i = 2500. It does not end the transaction: the inserts
        // before and after it are all committed at the end.
        if (i == inserts / 2) {
            text += "insert into missing values (1)\n";
            expected += "Failed no such table: missing- insert into missing values (1)\r\n";
        }
    }
    text += "commit\n";
    // The count is the 5000 inserts plus begin, the failing line and commit, so 5003.
    expected += "Success - commit\r\n\r\n" + scriptSummary(inserts + 3);

    ComparingHost host(expected);
    runScript(script(text), fqtest::sqliteConnection(db), host);
    EXPECT_EQ(host.firstDifference, -1) << expected.mid(host.firstDifference, 200).toStdString();
    EXPECT_EQ(host.received, expected.size());
    // A piece is one line's text, or the summary: never the text so far.
    EXPECT_LE(host.longestPiece, scriptSummary(inserts + 3).size());
    EXPECT_EQ(rowCount(), 2 + inserts);
}

// Holds a lock on a SQLite file as another program would: "exclusive" as
// in the middle of a commit (no one may read), "immediate" as an open write
// transaction (others may read but not write).
class HeldLock {
public:
    HeldLock(const QString& path, const char* kind)
    {
        // A handle straight from SQLite and not an fq::Connection, so the lock belongs to a
        // connection the tested code knows nothing of.
        sqlite3_open(QFile::encodeName(path).constData(), &db_);
        // With "exclusive" or "immediate" the lock is taken at once, where a plain begin would
        // wait for the first access. If begin fails, held() is false, so a test has to ask before
        // it relies on the lock.
        held_ = sqlite3_exec(db_, (QByteArray("begin ") + kind).constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The rollback gives the lock up without changing the file. In the loop below this happens at
    // the end of each round, so the next kind can be taken.
    ~HeldLock()
    {
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

TEST_F(ScriptRunnerTest, ALockedDatabaseFailsWithTheEnginesMessageAndStaysAsItWas)
{
    // The lock is held for the whole test: waiting the real busy timeout
    // would only cost time.
    setSqliteBusyTimeoutForTesting(50);
    fqtest::writeBytes(dir.filePath("insert.sql"), "insert into t (name) values ('new')\n");
    // Taken before any lock, to be compared with the file after both rounds.
    const QByteArray before = fqtest::readBytes(db);
    for (const char* kind : {"exclusive", "immediate"}) {
        HeldLock lock(db, kind);
        ASSERT_TRUE(lock.held()) << kind;
        // Gives up after the busy timeout: on opening (the schema cannot be
        // read) or on the insert.
        RecordingHost host(fqtest::sqliteConnection(db));
        // One "no" is enough for either kind, as the run ends at its first failure.
        host.answers = {false};
        const QString result = runAndShow(dir.filePath("insert.sql"), fqtest::sqliteConnection(db), host);
        EXPECT_TRUE(result.contains("database is locked- ")) << kind << ": " << result.toStdString();
        EXPECT_FALSE(result.contains("Success - ")) << kind << ": " << result.toStdString();

        // Compaction does not wait.
        const QString reported = fqtest::failureOf([&] { CompactAccessDatabase(db); });
        EXPECT_TRUE(reported.contains("database is locked")) << kind << ": " << reported.toStdString();
    }
    // Takes back the 50 ms, so that later tests in this process do not inherit it.
    setSqliteBusyTimeoutForTesting(0);
    EXPECT_EQ(before, fqtest::readBytes(db));
}

} // namespace

// A run that ends inside the transaction it opened keeps the lines it shows
// and says, after the summary, that their changes were rolled back.
TEST_F(ScriptRunnerTest, ARunEndedInsideItsTransactionSaysItWasRolledBack)
{
    struct Case {
        const char* script;
        bool answerYes;
        bool rolledBack;
    };
    // The first script simply ends with its transaction open; in the second the "no" after the
    // failing line ends the run inside it. Both lose row 3, although its line was shown as a
    // success. The third commits and the fourth has no transaction, so both keep the row and get
    // no note.
    const Case cases[] = {
        {"begin\ninsert into t values (3, 'three')\n", true, true},
        {"begin\ninsert into t values (3, 'three')\ninsert into nowhere values (1)\n", false, true},
        {"begin\ninsert into t values (3, 'three')\ncommit\n", true, false},
        {"insert into t values (3, 'three')\n", true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        db = dir.filePath("open" + QString::number(++n) + ".db");
        // No rows at the start, so the count below is 0 after a rollback and 1 otherwise.
        fqtest::makeSqliteFile(db, "create table t (id integer primary key, name varchar(20));");
        RecordingHost host(fqtest::sqliteConnection(db));
        host.answers = {c.answerYes};
        const QString result = runAndShow(script(c.script), fqtest::sqliteConnection(db), host);
        EXPECT_TRUE(result.contains("Success - insert into t values (3, 'three')")) << result.toStdString();
        EXPECT_EQ(result.endsWith(ScriptRolledBackNote), c.rolledBack) << c.script << result.toStdString();
        EXPECT_EQ(rowCount(), c.rolledBack ? 0 : 1) << c.script;
    }
}

// A script from a pipe is read as its lines arrive.
TEST_F(ScriptRunnerTest, AScriptFromAPipeRunsEveryLine)
{
    const QString fifo = dir.filePath("script.fifo");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    // Needs a thread of its own: opening a pipe for writing waits until someone opens it for
    // reading, which the run below does. Both in one thread would wait forever.
    std::thread writer([&] {
        QFile pipe(fifo);
        if (pipe.open(QIODevice::WriteOnly)) {
            pipe.write("insert into t values (3, 'three')\n");
            // Sends the first line off before the pause. The run then finds the pipe empty but
            // still open, and must not take that for the end of the script.
            pipe.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            pipe.write("insert into t values (4, 'four')\n");
        }
    });
    RecordingHost host(fqtest::sqliteConnection(db));
    const QString result = runAndShow(fifo, fqtest::sqliteConnection(db), host);
    // The pipe is closed when the writer's QFile is destroyed, which is how the run learns that
    // the script has ended.
    writer.join();
    EXPECT_TRUE(result.contains("Executed: 2 Lines")) << result.toStdString();
    EXPECT_EQ(rowCount(), 4);
}

// Split by statements, a statement ends at a ";" outside its strings,
// quoted names, comments and a trigger's body, and may span lines; text
// that is only comments is none, and each result line names the
// statement's first line. By default the same text is one statement a line.
TEST_F(ScriptRunnerTest, StatementsEndAtASemicolonOutsideStringsCommentsAndBodies)
{
    // Five statements: two inserts, the trigger with the semicolons in its body, the INSERT with a
    // tab and a line end inside, and the select. The comments and the lone ";" add none. The
    // second insert starts on the line where the first one ends.
    const QByteArray text = "-- only a comment; no statement\n"
                            "/* nor this; */\n"
                            "insert into t values (3, 'three;\n"
                            "four');  insert into \"t\" values (4, 'x')\n"
                            ";\n"
                            "create trigger t_named after insert on t begin\n"
                            "  update t set name = name || ';' where id = new.id;\n"
                            "end;\n"
                            "INSERT\tinto [t] values (5,\r\n"
                            "  'five');\n"
                            "select * from t\n"
                            "  where id > 3;\n"
                            "-- the end\n";
    const QString path = script(text);
    RecordingHost host(fqtest::sqliteConnection(db));
    runScript(path, fqtest::sqliteConnection(db), host, ScriptSplit::Statements);
    EXPECT_EQ(host.shown,
              "'Success - insert into t values (3, 'three;\r\n\r\n"
              "Success - insert into \"t\" values (4, 'x')\r\n\r\n"
              "Success - create trigger t_named after insert on t begin\r\n\r\n"
              "Success - INSERT\tinto [t] values (5,\r\n\r\n"
              "Success - select * from t\r\n\r\n"
              " ------------------ Summary ------------------ \r\nExecuted: 5 Lines\r\n");
    // The record source is the whole statement with its inner line break but without the closing
    // semicolon, while the result text above shows its first line alone.
    EXPECT_EQ(host.control.recordSource, "select * from t\n  where id > 3");
    EXPECT_EQ(host.control.recordset().recordCount(), 2);
    auto c = Connection::open(fqtest::sqliteConnection(db));
    Recordset rs = c->openRecordset("select group_concat(name, '|') from (select name from t order by id)", {});
    // The trigger appends ";" to rows inserted after it exists, so 'five' has become "five;" while
    // rows 3 and 4 are as inserted. The semicolon in "three;" comes from the script's own string.
    EXPECT_EQ(rs.value(0).toString(), "one|two|three;\nfour|x|five;");

    // The same file without the last argument: it has 13 lines, none of them blank, and each
    // counts as one. The first is a comment and fails, which uses up the single answer.
    RecordingHost byLine(fqtest::sqliteConnection(db));
    byLine.answers = {true};
    runScript(path, fqtest::sqliteConnection(db), byLine);
    EXPECT_TRUE(byLine.shown.startsWith("'Failed ")) << byLine.shown.toStdString();
    EXPECT_TRUE(byLine.shown.contains("- -- only a comment; no statement\r\n"));
    EXPECT_TRUE(byLine.shown.endsWith("Executed: 13 Lines\r\n")) << byLine.shown.toStdString();
}

// The question after a failure, --keep-going and a stop act per statement.
TEST_F(ScriptRunnerTest, AStatementsRunGoesOnOrEndsOrStopsPerStatement)
{
    // The inserts give no id, so SQLite assigns one and the script can run three times on the same
    // database without a duplicate key.
    const QByteArray text = "insert into t (name) values ('a');\n"
                            "bogus\n"
                            "  more;\n"
                            "insert into t\n (name) values ('b');\n";
    // The failing statement covers two lines, and the result names just its first, "bogus".
    const QString failed = "Failed near \"bogus\": syntax error- bogus\r\n";
    {
        RecordingHost host(fqtest::sqliteConnection(db));
        host.answers = {true};
        runScript(script(text), fqtest::sqliteConnection(db), host, ScriptSplit::Statements);
        EXPECT_EQ(host.shown,
                  "'Success - insert into t (name) values ('a')\r\n\r\n" + failed
                      + "Success - insert into t\r\n\r\n"
                        " ------------------ Summary ------------------ \r\nExecuted: 3 Lines\r\n");
        // The two rows of the fixture and the two good inserts around the failing statement.
        EXPECT_EQ(rowCount(), 4);
    }
    {
        RecordingHost host(fqtest::sqliteConnection(db));
        host.answers = {false};
        runScript(script(text), fqtest::sqliteConnection(db), host, ScriptSplit::Statements);
        EXPECT_EQ(host.shown, "'Success - insert into t (name) values ('a')\r\n\r\n" + failed);
        EXPECT_EQ(host.accomplishedShown, 0);
    }
    class StopAfterOne : public RecordingHost {
    public:
        using RecordingHost::RecordingHost;
        // Looks at the text collected so far, so the stop is there as soon as the first success
        // has been reported.
        bool stopRequested() const override { return shown.contains("Success - "); }
    };
    StopAfterOne host(fqtest::sqliteConnection(db));
    runScript(script(text), fqtest::sqliteConnection(db), host, ScriptSplit::Statements);
    // The finished statement is counted, and the note about the stop comes after the summary. No
    // answer was queued: the failing second statement is never reached.
    EXPECT_EQ(host.shown,
              "'Success - insert into t (name) values ('a')\r\n\r\n"
              " ------------------ Summary ------------------ \r\nExecuted: 1 Lines\r\n"
                  + QString(ScriptStoppedNote));
}

// What a dump means by its transaction: the schema it creates inside it
// is created on the connection that holds the transaction, so the inserts
// after it reach their tables and a rollback takes both back.
TEST_F(ScriptRunnerTest, AStatementsScriptsTransactionHoldsItsSchemaToo)
{
    RecordingHost host(fqtest::sqliteConnection(db));
    // The tables are created after begin, so the rollback has to remove them along with their
    // rows. Were they created on another connection, they would remain or the inserts would not
    // find them.
    runScript(script("begin;\ncreate table u (a);\ninsert into u values (1);\ncreate table v (b);\n"
                     "insert into v values (2);\nrollback;\n"),
              fqtest::sqliteConnection(db), host, ScriptSplit::Statements);
    EXPECT_TRUE(host.shown.endsWith("Executed: 6 Lines\r\n")) << host.shown.toStdString();
    EXPECT_FALSE(host.shown.contains("Failed")) << host.shown.toStdString();
    auto c = Connection::open(fqtest::sqliteConnection(db));
    // A table that survived the rollback would still be listed in sqlite_master; 0 means that
    // neither u nor v is left.
    EXPECT_EQ(c->openRecordset("select count(*) from sqlite_master where name in ('u', 'v')", {}).value(0).toLongLong(),
              0);
}
