#pragma once

// What the tests against real servers share: one promise checked the same
// way on every server and every way of reaching it, each server giving its
// own SQL. Each test file that includes this is an executable of its own,
// built with FORMQUILL_BINARY.

#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/DataControl.h"
#include "data/connection/TableList.h"
#include "support/FieldsWithoutRows.h"
#include "support/RunFormquill.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace fqtest {

// The tables list holds every table named and none of the names left out
// (views, the server's own tables), and `formquill tables` prints it.
inline void expectTheTableList(const QString& connection, const QStringList& tables, const QStringList& leftOut)
{
    const QStringList names = fq::listTables(connection);
    for (const QString& table : tables)
        EXPECT_TRUE(names.contains(table)) << table.toStdString() << " in " << names.join(", ").toStdString();
    for (const QString& name : leftOut)
        EXPECT_FALSE(names.contains(name)) << name.toStdString();

    // Tests beside this one make and drop tables of their own on the same
    // server between the two listings, so the command's list is compared on
    // the tables named here: all of them, in the same order, and none of
    // the names left out.
    const auto named = [&](QStringList listed) {
        listed.removeIf([&](const QString& name) { return !tables.contains(name) && !leftOut.contains(name); });
        return listed;
    };
    const Outcome run = runFormquill({"tables", "--connection", connection});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(named(names), named(QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts)));
}

// `formquill tables` on connection lists exactly the names of expected, in
// that order (of those starting with prefix, where one is given: other
// tests' tables come and go beside them), and each name, given back to
// --table, exports its own table: one column n holding the number given.
inline void expectEachListedNameExportsItsOwnTable(const QString& connection,
                                                   const std::vector<std::pair<QString, int>>& expected,
                                                   const QString& prefix = {})
{
    const Outcome run = runFormquill({"tables", "--connection", connection});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    QStringList names;
    for (const auto& [name, n] : expected)
        names << name;
    QStringList listed = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    listed.removeIf([&](const QString& name) { return !name.startsWith(prefix); });
    EXPECT_EQ(names, listed) << connection.toStdString();
    for (const auto& [name, n] : expected) {
        const Outcome exported = runFormquill({"export", "--connection", connection, "--table", name, "--output", "-"});
        EXPECT_EQ(0, exported.exitCode) << name.toStdString() << ": " << exported.err.toStdString();
        EXPECT_EQ("n\r\n" + QByteArray::number(n) + "\r\n", exported.out) << name.toStdString() << " on "
                                                                          << connection.toStdString();
    }
}

// What the real binary exports of source under a German locale, in each
// format, to standard output: the bytes given for it.
inline void expectGermanExports(const QString& connection, const QString& source,
                                const std::vector<std::pair<const char*, QByteArray>>& formats)
{
    for (const auto& [format, bytes] : formats) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "de_DE.UTF-8");
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY), {"export", "--connection", connection, "--source", source,
                                                        "--format", format, "--output", "-"});
        const Outcome run = finishRun(process);
        EXPECT_EQ(run.exitCode, 0) << format << ": " << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), bytes.toStdString()) << format << " through " << connection.toStdString();
    }
}

// Numbers through the real binary under a German locale: doubles with the
// fewest digits that read back, a single as its own, a decimal whole; the
// text export gives each the regional separator, CSV a point. source gives
// d (0.1 + 0.2 as a double), s (3.14159 as a single) and n (the decimal
// -12345678901234567890.123456789).
inline void expectNumbersReadBack(const QString& connection, const QString& source)
{
    expectGermanExports(connection, source,
                        {{"text", "d\ts\tn\r\n0,30000000000000004\t3,14159\t-12345678901234567890,123456789\r\n"},
                         {"csv", "d,s,n\r\n0.30000000000000004,3.14159,-12345678901234567890.123456789\r\n"}});
}

// A table's record source, and the rows it reads through a data control.
struct TableSource {
    QString table;
    QString source;
    qint64 rows;
};

inline void expectTheRecordSources(const QString& connection, const std::vector<TableSource>& cases)
{
    for (const TableSource& c : cases) {
        EXPECT_EQ(c.source, fq::recordSourceForTable(connection, c.table));
        fq::DataControl control;
        control.connectionString = connection;
        control.recordSource = c.source;
        control.refresh();
        EXPECT_EQ(c.rows, control.recordset().recordCount()) << c.table.toStdString();
    }
}

// A record source that commits for itself would keep what it did whatever
// came after: each of sources is refused by export and generate before
// anything is sent, and victimRows (2 before) stays 2.
inline void expectASecondStatementRefused(const QString& connection, const QStringList& sources,
                                          const std::function<qint64()>& victimRows)
{
    QTemporaryDir folder;
    for (const QString& source : sources) {
        for (const QStringList& command : {QStringList{"generate", "web-report", "--output", folder.filePath("r.htm")},
                                           QStringList{"export", "--output", folder.filePath("r.tsv")}}) {
            const Outcome run = runFormquill(command + QStringList{"--connection", connection, "--source", source});
            EXPECT_EQ(1, run.exitCode) << source.toStdString() << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("holds more than one statement")) << run.err.toStdString();
            EXPECT_EQ(2, victimRows()) << source.toStdString();
        }
    }
}

// The texts of the scanners' fuzz seeds, which a server test reads as the
// server does too.
inline QStringList scannerSeeds()
{
    QStringList texts;
    for (const char* target : {"fuzz_sql_scanner", "fuzz_sqlite_statements"}) {
        const QDir folder(QStringLiteral(FORMQUILL_SOURCE_DIR) + "/fuzz/corpus/" + target);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            texts << QString::fromUtf8(readBytes(folder.filePath(name)));
    }
    return texts;
}

// What a read-only record source cannot be proven to only read is refused
// by export and generate before it is sent, and what each case watches
// (a table's rows, a server setting) reads the same after as before.
struct UnprovenSource {
    QString source;
    std::function<QString()> watched;
};
inline void expectUnprovenSourcesRefused(const QString& connection, const std::vector<UnprovenSource>& cases)
{
    QTemporaryDir folder;
    for (const UnprovenSource& c : cases) {
        const QString before = c.watched();
        for (const QStringList& command : {QStringList{"generate", "web-report", "--output", folder.filePath("r.htm")},
                                           QStringList{"export", "--output", folder.filePath("r.tsv")}}) {
            const Outcome run = runFormquill(command + QStringList{"--connection", connection, "--source", c.source});
            EXPECT_EQ(1, run.exitCode) << c.source.toStdString() << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("would change the database")) << run.err.toStdString();
            EXPECT_EQ(before, c.watched()) << c.source.toStdString() << " through " << connection.toStdString();
        }
    }
}

// On MariaDB, a procedure's call, or a setting behind a comment MariaDB
// does not nest, cannot be proven to only read: refused, the procedure's
// committed delete (of victim, made here) and the server's setting never
// happen.
inline void expectMariadbUnprovenSourcesRefused(const QString& connection, const QString& victim,
                                                const QString& procedure)
{
    auto setup = fq::Connection::open(connection);
    setup->execute("create table " + victim + " (id integer) engine=InnoDB");
    setup->execute("insert into " + victim + " values (1), (2)");
    // It ends the read-only transaction it runs in, and begins one that writes.
    setup->execute("create procedure " + procedure + "() begin commit; start transaction read write; delete from "
                   + victim + "; commit; end");
    const auto rows = [&] { return QString::number(setup->openRecordset("select * from " + victim).recordCount()); };
    const auto maxConnections = [&] {
        return setup->openRecordset("select @@global.max_connections").value(0).toString();
    };
    const QString changed = QString::number(maxConnections().toInt() + 1);
    expectUnprovenSourcesRefused(connection, {
                                                 {"call " + procedure + "()", rows},
                                                 {"/* /* */ set global max_connections=" + changed, maxConnections},
                                                 {"do (select count(*) from " + victim + ")", rows},
                                             });
    setup->execute("drop procedure " + procedure);
    setup->execute("drop table " + victim);
}

// A fetch the server's error ends part way: it ends with the server's
// message, and the rows before it stay, row x holding value(x).
inline void expectAnErrorPartWayKeepsTheRowsBefore(fq::Recordset& rs, const QString& message, qint64 leastRows,
                                                   qint64 mostRows, const std::function<qint64(qint64)>& value)
{
    EXPECT_THROW(rs.waitForFetch(), fq::Error);
    EXPECT_TRUE(rs.fetchError().contains(message)) << rs.fetchError().toStdString();
    EXPECT_GE(rs.rowsFetched(), leastRows);
    EXPECT_LE(rs.rowsFetched(), mostRows);
    for (qint64 x = 1; x <= rs.rowsFetched(); ++x)
        EXPECT_EQ(value(x), rs.valueAt(x - 1, 0).toLongLong()) << x;
}

// A script's third line fails (its table is missing); with --keep-going
// the rest runs and the log says which failed, with the server's words for
// a missing table.
inline void expectAScriptGoesOnWithKeepGoing(const QString& connection, const QString& table,
                                             const QString& missingTableWords)
{
    QTemporaryDir folder;
    const QStringList lines = {
        "create table " + table + " (n integer)",
        "insert into " + table + " values (1)",
        "insert into no_such_table values (1)",
        "update " + table + " set n = n + 1",
        "select * from " + table,
        "drop table " + table,
    };
    writeBytes(folder.path() + "/script.sql", (lines.join("\n") + "\n").toUtf8());
    const Outcome run = runFormquill({"run-script", "--keep-going", "--connection", connection,
                                      folder.path() + "/script.sql"});
    EXPECT_EQ(1, run.exitCode) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    const QString expectedStart = "'Success - " + lines[0] + "\r\n\r\nSuccess - " + lines[1] + "\r\n\r\nFailed ";
    const QString expectedEnd = "- " + lines[2] + "\r\nSuccess - " + lines[3] + "\r\n\r\nSuccess - " + lines[4]
                              + "\r\n\r\nSuccess - " + lines[5] + "\r\n\r\n"
                              + " ------------------ Summary ------------------ \r\nExecuted: 6 Lines\r\n";
    EXPECT_TRUE(out.startsWith(expectedStart)) << out.toStdString();
    EXPECT_TRUE(out.endsWith(expectedEnd)) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Failed [^\r\n]*no_such_table[^\r\n]*"
                                                + QRegularExpression::escape(missingTableWords))))
        << out.toStdString();
}

// A script's select lines each run once, as written, whichever way they
// are sent: one with a ";" only at its end, one with a ";" in a string or
// before a comment, one whose result is empty; a failing line and a line
// of two statements fail, the second statement never running, and the run
// goes on. The sequence counts what ran; nextval forms its next value.
inline void expectAScriptsSelectsRunOnceEach(const QString& connection, const QString& table,
                                             const std::function<QString(const QString&)>& nextval)
{
    QTemporaryDir folder;
    auto open = fq::Connection::open(connection);
    const QString sequence = table + "_seq";
    open->execute("create table " + table + " (n integer)");
    open->execute("create sequence " + sequence);
    const QString next = nextval(sequence);
    const QStringList lines = {
        "select " + next + ";",
        "select " + next + " as n, 'a;b' as s",
        "select n from " + table + " where n < 0;",
        "select n from " + table + "_missing;",
        "select " + next + "; insert into " + table + " values (9)",
        "select " + next + " ; -- the last",
    };
    writeBytes(folder.path() + "/script.sql", (lines.join("\n") + "\n").toUtf8());
    const Outcome run =
        runFormquill({"run-script", "--keep-going", "--connection", connection, folder.path() + "/script.sql"});
    EXPECT_EQ(1, run.exitCode) << run.err.toStdString();
    const QStringList transcript = QString::fromUtf8(run.out).split("\r\n", Qt::SkipEmptyParts);
    const QStringList expected = {"Success - ", "Success - ", "Success - ", "Failed ", "Failed ", "Success - "};
    ASSERT_EQ(expected.size() + 2, transcript.size()) << run.out.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString entry = transcript[i].mid(i == 0 ? 1 : 0); // the first starts after the "'"
        EXPECT_TRUE(entry.startsWith(expected[i]) && entry.endsWith(lines[i])) << entry.toStdString();
    }
    EXPECT_TRUE(transcript[4].contains("holds more than one statement")) << transcript[4].toStdString();
    // The three select lines that ran took a value each, once.
    fq::Recordset value = open->openRecordset("select " + next + " as n");
    EXPECT_EQ(4, value.value(0).toLongLong());
    value.close();
    fq::Recordset rows = open->openRecordset("select count(*) from " + table);
    EXPECT_EQ(0, rows.value(0).toLongLong());
    rows.close();
    open->execute("drop sequence " + sequence);
    open->execute("drop table " + table);
    open->close();
}

// A script's transactions hold what they commit and drop what they roll
// back, and a temporary table one line makes is there for the next: the
// grid's queries share one connection. tableOptions ends the table's create.
inline void expectAScriptsTransactionHolds(const QString& connection, const QString& table,
                                           const QString& tableOptions = {})
{
    QTemporaryDir folder;
    auto open = fq::Connection::open(connection);
    open->execute("create table " + table + " (n integer)" + tableOptions);
    const QStringList lines = {
        "begin",
        "insert into " + table + " values (1)",
        "rollback",
        "start transaction",
        "insert into " + table + " values (2)",
        "select * from " + table,
        "commit",
        "create temporary table " + table + "_k as select 7 as x",
        "select * from " + table + "_k",
    };
    writeBytes(folder.path() + "/script.sql", (lines.join("\n") + "\n").toUtf8());
    const Outcome run = runFormquill({"run-script", "--connection", connection, folder.path() + "/script.sql"});
    EXPECT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    fq::Recordset rows = open->openRecordset("select n from " + table + " order by n");
    EXPECT_EQ(1, rows.recordCount());
    EXPECT_EQ(2, rows.value(0).toLongLong());
    rows.close();
    open->execute("drop table " + table);
    open->close();
}

// Further servers of the same run, started and stopped through the hook a
// with-SERVER script exports in variable: a test stops one under an open
// connection, and the other tests keep theirs.
class ServerHook {
public:
    explicit ServerHook(const char* variable) : hook_(qEnvironmentVariable(variable)) {}

    bool available() const { return !hook_.isEmpty(); }

    // Prints the new server's connection string.
    Outcome start(const QString& name) const { return runProgram("bash", {hook_, "start", name}, 120000); }

    // Stops it as a crash or a power cut would: no goodbye to the clients.
    Outcome stop(const QString& name) const { return runProgram("bash", {hook_, "stop", name, "immediate"}, 120000); }

    // Starts a stopped one again, where it was.
    Outcome restart(const QString& name) const { return runProgram("bash", {hook_, "restart", name}, 120000); }

private:
    QString hook_;
};

// A second server of the run, for a test that stops it under an open
// connection while the other tests keep theirs; stopped, if it still runs,
// when this goes.
class LostServer {
public:
    explicit LostServer(const char* hookVariable) : hook_(hookVariable) {}
    ~LostServer()
    {
        if (!name_.isEmpty())
            hook_.stop(name_);
    }
    LostServer(const LostServer&) = delete;
    LostServer& operator=(const LostServer&) = delete;

    bool available() const { return hook_.available(); }
    // The name the hook knows it by, once started.
    const QString& name() const { return name_; }

    // Starts it; the connection string the hook gives, or the failure.
    Outcome start(const QString& prefix)
    {
        static int servers = 0;
        name_ = prefix + QString::number(QCoreApplication::applicationPid()) + "_" + QString::number(++servers);
        return hook_.start(name_);
    }

    void stop() const
    {
        const Outcome stopped = hook_.stop(name_);
        ASSERT_EQ(0, stopped.exitCode) << stopped.err.toStdString();
    }

    void restart() const
    {
        const Outcome started = hook_.restart(name_);
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
    }

private:
    ServerHook hook_;
    QString name_;
};

// After its server stopped, an open connection's rows already fetched stay
// readable, and every further use fails with a message that says something.
// fill makes table t with the numbers 1 to 1000 (as n).
inline void expectTheLossReportedClearly(const QString& connection, const QStringList& fill,
                                         const std::function<void()>& stopServer)
{
    auto open = fq::Connection::open(connection);
    for (const QString& statement : fill)
        open->execute(statement);
    fq::Recordset rs = open->openRecordset("select n from t order by n");
    EXPECT_EQ(1000, rs.recordCount());
    stopServer();

    rs.moveLast();
    EXPECT_EQ(qint64(1000), rs.value(0).toLongLong());
    auto expectClearError = [](const char* what, const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << what << ": no error";
        } catch (const fq::Error& e) {
            EXPECT_FALSE(e.description().trimmed().isEmpty()) << what;
            EXPECT_FALSE(e.description().endsWith(" failed.")) << what << ": " << e.what();
        }
    };
    expectClearError("execute", [&] { open->execute("insert into t values (0)"); });
    expectClearError("open a recordset", [&] { open->openRecordset("select * from t"); });
    expectClearError("connect", [&] { fq::Connection::open(connection); });
    open->close();
}

// An export waiting on its statement (sleep, which runs for minutes) ends
// with an error once its server stops, and so does a command started after.
inline void expectAWaitingCommandEnds(const QString& connection, const QString& sleep,
                                      const std::function<void()>& stopServer)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("never.txt");
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(FORMQUILL_BINARY),
                  {"export", "--connection", connection, "--source", sleep, "--output", target});
    ASSERT_TRUE(process.waitForStarted());
    // Whether the query is already running or not yet sent, losing the
    // server must end the command with a message, not leave it waiting.
    process.waitForFinished(1000);
    stopServer();
    ASSERT_TRUE(process.waitForFinished(30000)) << "the command hangs after the server stopped";
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(1, process.exitCode());
    EXPECT_FALSE(process.readAllStandardError().trimmed().isEmpty());
    EXPECT_FALSE(process.readAllStandardOutput().contains("Exported as"));

    const Outcome tables = runFormquill({"tables", "--connection", connection}, 30000);
    EXPECT_TRUE(tables.finished) << "tables hangs on a stopped server";
    EXPECT_EQ(1, tables.exitCode);
    EXPECT_FALSE(tables.err.trimmed().isEmpty());
}

// The bytes process pid has written to the largest file it holds open in
// folder: an export's lines so far, in its file without a name there.
inline qint64 bytesWrittenIn(qint64 pid, const QString& folder)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath() + "/");
    const QString fds = "/proc/" + QString::number(pid) + "/fd";
    qint64 most = 0;
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(fds + "/" + fd);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        struct stat file = {};
        if (n > 0 && QByteArray(target, n).startsWith(prefix) && ::stat(link.constData(), &file) == 0)
            most = std::max<qint64>(most, file.st_size);
    }
    return most;
}

// A server stopped while an export's rows stream in ends the export with
// exit 1, the words of the loss (lostWords), the target as it was and the
// lines before in TARGET.partial: runs times, each stopped further into the
// rows, never a crash. connection reads table big, of more rows than the
// runs reach; stopServer takes its server down, restartServer brings it back.
inline void expectAServerLostMidFetchEndsTheExport(const QString& connection, const QString& lostWords,
                                                   const std::function<void()>& stopServer,
                                                   const std::function<void()>& restartServer, int runs)
{
    // The servers commit without waiting for the disk: an immediate stop
    // would lose the table made just before.
    fq::Connection::open(connection)->execute("checkpoint");
    QTemporaryDir folder;
    const QString target = folder.filePath("kept.txt");
    for (int run = 1; run <= runs; ++run) {
        writeBytes(target, "as it was\n");
        QFile::remove(target + ".partial");
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY),
                      {"export", "--connection", connection, "--source", "select * from big", "--output", target});
        ASSERT_TRUE(process.waitForStarted());
        const qint64 stopAt = run * qint64(512 * 1024);
        while (process.state() == QProcess::Running && bytesWrittenIn(process.processId(), folder.path()) < stopAt)
            process.waitForFinished(5);
        ASSERT_EQ(QProcess::Running, process.state())
            << "run " << run << ": the export ended before its server stopped: "
            << process.readAllStandardError().toStdString();
        stopServer();
        const Outcome ended = finishRun(process, 60000);
        EXPECT_TRUE(ended.finished) << "run " << run << ": the export did not end by itself (crashed or hung)";
        EXPECT_EQ(1, ended.exitCode) << "run " << run << ": " << ended.err.toStdString();
        EXPECT_TRUE(ended.err.contains(lostWords.toUtf8())) << "run " << run << ": " << ended.err.toStdString();
        EXPECT_EQ("as it was\n", readBytes(target)) << "run " << run;
        EXPECT_TRUE(QFile::exists(target + ".partial")) << "run " << run;
        restartServer();
    }
}

// The same loss under a script's query line, which run-script reads on a
// read-write connection: the rows go to a spill file in a folder of the
// test's (a budget of 1 MiB), whose size says how far the fetch is.
inline void expectAServerLostMidFetchEndsTheScript(const QString& connection, const QString& lostWords,
                                                   const std::function<void()>& stopServer,
                                                   const std::function<void()>& restartServer, int runs)
{
    fq::Connection::open(connection)->execute("checkpoint");
    QTemporaryDir folder;
    const QString script = folder.filePath("query.sql");
    writeBytes(script, "select * from big\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", folder.path());
    environment.insert("FORMQUILL_MEMORY_BUDGET", "1");
    for (int run = 1; run <= runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY), {"run-script", "--connection", connection, script});
        ASSERT_TRUE(process.waitForStarted());
        const qint64 stopAt = run * qint64(512 * 1024);
        while (process.state() == QProcess::Running && bytesWrittenIn(process.processId(), folder.path()) < stopAt)
            process.waitForFinished(5);
        ASSERT_EQ(QProcess::Running, process.state())
            << "run " << run << ": the script ended before its server stopped: "
            << process.readAllStandardError().toStdString();
        stopServer();
        const Outcome ended = finishRun(process, 60000);
        EXPECT_TRUE(ended.finished) << "run " << run << ": the script did not end by itself (crashed or hung)";
        EXPECT_EQ(1, ended.exitCode) << "run " << run << ": " << ended.err.toStdString();
        EXPECT_TRUE(ended.err.contains(lostWords.toUtf8())) << "run " << run << ": " << ended.err.toStdString();
        restartServer();
    }
}

// generate reads the fields alone: a record source without end still
// gives its form.
inline void expectGenerateReadsNoRows(const QString& connection, const EndlessSource& source = {})
{
    QTemporaryDir folder;
    const QString form = folder.path() + "/endless.frm";
    const Outcome run = runFormquill(
        {"generate", "vb-edit-form", "--connection", connection, "--source", source.endless, "--output", form});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_TRUE(readBytes(form).contains(source.endless.toUtf8()));
}

// The statements a MariaDB server runs that start with text, seen from a
// connection of its own.
inline qint64 mariadbStatementsRunning(const QString& connection, const QString& text)
{
    return fq::Connection::open(connection)
        ->openRecordset("select count(*) from information_schema.processlist where info like '"
                        + QString(text).replace("'", "''") + "%'")
        .value(0)
        .toLongLong();
}

// The native provider's string for the server an ODBC string (a server
// hook's) reaches, its server under hostKey; empty when it names no port.
inline QString nativeConnectionFor(const QString& odbcString, const QString& provider, const QString& hostKey)
{
    const fq::ConnectionString odbc(odbcString);
    if (odbc.value("Port").isEmpty())
        return {};
    return "Provider=" + provider + ";" + hostKey + "=" + odbc.value("Server") + ";Port=" + odbc.value("Port")
        + ";Database=" + odbc.value("Database") + ";User ID=" + odbc.value("Uid") + ";";
}

} // namespace fqtest
