/*
 * Runs the formquill binary as a child process and checks what its tables command prints and how
 * it exits: 0 when it lists or helps, 1 when a connection fails, 2 when the command line itself is
 * wrong. Most tests build a database or a broken input in a temporary folder and pass the
 * arguments to runFormquill, then check the Outcome. The timeout test starts its processes itself,
 * so that they wait side by side, and collects each through finishRun. Listed names are also fed
 * back into export, which ties the listing's escapes to the way --table reads them.
 */
#include "support/SqliteFixture.h"
#include "support/RunFormquill.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using fqtest::Outcome;
using fqtest::runFormquill;

TEST(TablesCommand, ListsTheTablesOneALine)
{
    // The order expected below is by byte: "order_lines" comes before "orders" because '_' (0x5F)
    // is less than 's' (0x73).
    const Outcome run = runFormquill({"tables", "--connection", fqtest::demoConnection()});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(QByteArray("customers\norder_lines\norders\nproducts\nsupplier contacts\n"), run.out);
    EXPECT_EQ(QByteArray(), run.err);
}

TEST(TablesCommand, ListsThroughOdbcToo)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/shop.db";
    // The view is there to be left out: only the table may be listed. The space in the table's
    // name is printed as it is, without quotes.
    fqtest::makeSqliteFile(path, "create table \"order lines\" (x); create view v as select 1;");
    const Outcome run = runFormquill({"tables", "--connection", "Provider=MSDASQL;" + fqtest::odbcConnection(path)});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(QByteArray("order lines\n"), run.out);
}

// Every name listed, one a line, opens its own table, whatever it holds.
TEST(TablesCommand, EveryListedNameOpensItsOwnTable)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/names.db";
    // Each table's one row holds its own number.
    fqtest::makeSqliteFile(path, "create table \"line\nbreak\" (n); insert into \"line\nbreak\" values (1);"
                                 "create table \"tab\there\" (n); insert into \"tab\there\" values (2);"
                                 "create table \"back\\slash\" (n); insert into \"back\\slash\" values (3);"
                                 "create table \"\" (n); insert into \"\" values (4);"
                                 "create table \"quote\"\"d\" (n); insert into \"quote\"\"d\" values (5);"
                                 "create table \"br]acket\" (n); insert into \"br]acket\" values (6);"
                                 "create table \"select\" (n); insert into \"select\" values (7);"
                                 "create table \"back\\nslash\" (n); insert into \"back\\nslash\" values (8);");
    // Sorted by byte, with the empty name as the empty first line. A newline is listed as \n, a
    // tab as \t and a backslash as two. Without the doubling, the name holding a backslash and an
    // n would be listed like the one holding a newline.
    const QByteArray listed = "\nback\\\\nslash\nback\\\\slash\nbr]acket\nline\\nbreak\nquote\"d\nselect\ntab\\there\n";
    // Keyed by the name as listed, not as stored, so that passing a key to --table also tests that
    // export turns the escapes back.
    const std::map<QByteArray, QByteArray> rows = {
        {"", "4"}, {"back\\\\nslash", "8"}, {"back\\\\slash", "3"}, {"br]acket", "6"},
        {"line\\nbreak", "1"}, {"quote\"d", "5"}, {"select", "7"}, {"tab\\there", "2"},
    };
    for (const QString& connection : {fqtest::sqliteConnection(path), fqtest::odbcConnection(path)}) {
        const Outcome run = runFormquill({"tables", "--connection", connection});
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        // In the database's own order: the driver lists them as created.
        QList<QByteArray> lines = run.out.split('\n');
        // The output ends in a newline, so split gives an empty last piece besides the empty table
        // name. Both sort to the front, and mid(1) below drops one of the two line breaks they
        // leave there.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(listed, lines.join('\n').mid(1) + "\n") << connection.toStdString();
        for (const auto& [line, n] : rows) {
            const Outcome exported = runFormquill({"export", "--connection", connection, "--table",
                                                   QString::fromUtf8(line), "--output", "-"});
            EXPECT_EQ(0, exported.exitCode) << line.toStdString() << ": " << exported.err.toStdString();
            // The header and then the one row, each ended by CRLF. The number tells which table
            // was opened, so a name that led to another table fails here.
            EXPECT_EQ("n\r\n" + n + "\r\n", exported.out) << line.toStdString() << " on " << connection.toStdString();
        }
    }
    // A backslash before any other letter is itself, so a name typed as it is opens too.
    const Outcome typed = runFormquill({"export", "--connection", fqtest::sqliteConnection(path), "--table",
                                        "back\\slash", "--output", "-"});
    EXPECT_EQ("n\r\n3\r\n", typed.out) << typed.err.toStdString();
}

TEST(TablesCommand, AFailurePrintsTheMessageOnStandardErrorAndExits1)
{
    QTemporaryDir folder;
    const QString notADatabase = folder.path() + "/notes.txt";
    {
        // The block closes the file, which flushes it, before any command reads it.
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    // The message is a fragment that standard error must contain, so the text around it may differ
    // between backends.
    struct Case {
        QString connection;
        QByteArray message;
    };
    const Case cases[] = {
        {fqtest::sqliteConnection(notADatabase), "file is not a database"},
        // The driver lists no tables of such a file; its first read says why.
        {fqtest::odbcConnection(notADatabase), "file is not a database"},
        {fqtest::sqliteConnection(folder.path() + "/missing.db"), "does not exist"},
        {"Provider=SQLOLEDB;Data Source=server", "\"SQLOLEDB\""},
        {"Provider=SQLite;Data Source=\"unbalanced", "malformed"},
        {"Driver=No Such Driver;Database=x", "No Such Driver"},
    };
    for (const Case& c : cases) {
        const Outcome run = runFormquill({"tables", "--connection", c.connection});
        EXPECT_EQ(1, run.exitCode) << c.connection.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_EQ(QByteArray(), run.out);
    }
}

// A port that takes connections and never says a word: the kernel accepts
// them into the listen queue, and nothing reads or answers.
class SilentServer {
public:
    // The address keeps port 0, so the kernel picks a free one and getsockname reads it back into
    // the same struct. If any step fails, port stays 0, which the test checks before using it.
    // SOCK_CLOEXEC keeps the started commands from inheriting the socket.
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // In host byte order, ready to be put into a connection string; 0 means that the setup failed.
    int port = 0;

private:
    int fd_ = -1;
};

// Every backend gives up on a server that accepts and never answers, with
// a message that says so, instead of hanging the command.
TEST(TablesCommand, AServerThatNeverAnswersFailsTheOpenInsteadOfHanging)
{
    // Declared before the processes, so it is destroyed after them and its port stays open as long
    // as any of them runs.
    const SilentServer server;
    ASSERT_NE(0, server.port);
    const QString port = QString::number(server.port);
    const QString connections[] = {
        "Provider=MariaDB;Server=127.0.0.1;Port=" + port + ";User ID=u;Password=p",
        "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + port + ";Uid=u;Pwd=p",
        "Provider=PostgreSQL;host=127.0.0.1;port=" + port + ";user=u",
        "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port + ";Uid=u;Pwd=p",
    };
    // All at once: each waits out its timeout.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& connection : connections) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->setStandardInputFile(QProcess::nullDevice());
        runs.back()->start(QStringLiteral(FORMQUILL_BINARY), {"tables", "--connection", connection});
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Far past any timeout: a run still going by then hangs.
        const Outcome run = fqtest::finishRun(*runs[i], 120000);
        const std::string shown = connections[i].toStdString();
        // Leaving the test here destroys the remaining QProcess objects, which kills the commands
        // still running.
        ASSERT_TRUE(run.finished) << shown;
        EXPECT_EQ(1, run.exitCode) << shown;
        EXPECT_TRUE(run.err.startsWith("The database server did not answer for "))
            << shown << ": " << run.err.toStdString();
    }
}

TEST(TablesCommand, AUsageErrorExits2)
{
    // In turn: no connection, an option without its value, an unknown option, a stray argument and
    // an unknown command. Exit code 2 sets these apart from a connection that fails, which gives
    // 1.
    const QStringList cases[] = {
        {"tables"},
        {"tables", "--connection"},
        {"tables", "--connection", "x", "--bogus"},
        {"tables", "--connection", "x", "extra"},
        {"no-such-command"},
    };
    for (const QStringList& arguments : cases)
        EXPECT_EQ(2, runFormquill(arguments).exitCode) << arguments.join(' ').toStdString();
}

TEST(TablesCommand, HelpExits0)
{
    // Help must come on standard output, both for the program and for the command. Either word is
    // enough, as the two texts need not share one.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"tables", "--help"}}) {
        const Outcome run = runFormquill(arguments);
        EXPECT_EQ(0, run.exitCode) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.contains("--connection") || run.out.contains("tables")) << run.out.toStdString();
    }
}

} // namespace
