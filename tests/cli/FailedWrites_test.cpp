/*
 * Runs the real program where writing is bound to fail, and checks what it reports and what it
 * leaves on disk. The script in the test parameter sets up the fault, runs the program and copies
 * the output folder to "after". A test may first seed "out"; it then calls run(), skips if the
 * small disk could not be mounted, and reads "after", because the tmpfs vanishes with its mount
 * namespace. An export or a report is expected to leave a .partial file beside the untouched
 * target, while a site or a set of templates leaves nothing new.
 */
#include "support/SqliteFixture.h"
#include "support/RunFormquill.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fqtest::Outcome;
using fqtest::readBytes;
using fqtest::writeBytes;

namespace {

// Runs the binary with its output folder "out" on a full disk or under a
// file-size limit, and copies what the run left there to "after".
//
// The full disk is a 64 KiB tmpfs mounted over "out" in a mount namespace of
// the run's own (unshare), seeded with what "out" held before.
const char* const OnAFullDisk = R"(
    dir=$1; shift
    mkdir -p "$dir/after"
    unshare -rm bash -c '
        dir=$1; shift
        cp -a "$dir/out" "$dir/seed"
        mount -t tmpfs -o size=64k fq "$dir/out" || exit 99
        cp -a "$dir/seed/." "$dir/out/"
        "$@"; rc=$?
        cp -a "$dir/out/." "$dir/after/"
        exit $rc' _ "$dir" "$@"
)";

// A write past the limit fails with EFBIG ("File too large") once SIGXFSZ,
// which would end the process, is ignored.
const char* const UnderAFileSizeLimit = R"(
    dir=$1; shift
    trap '' XFSZ
    prlimit --fsize=6000 "$@"; rc=$?
    cp -a "$dir/out" "$dir/after"
    exit $rc
)";

// One way to make writes fail, with the system's error text that has to reach standard error. The
// script gets the test folder as $1 and the command after it, leaves its copy in "after" and
// passes on the command's exit code.
struct Fault {
    const char* name;
    const char* script;
    const char* message;
};

// Names the case in failure messages rather than dumping its bytes.
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class FailedWrite : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both scripts copy "out", so it has to exist before the run. The database lies beside it
        // and takes no room on the small disk.
        QDir(dir.path()).mkpath("out");
        // 3,000 lines of about 100 bytes: well past either limit.
        fqtest::makeSqliteFile(dir.filePath("big.db"),
            "create table t (id integer, a text, b text, c text, d text, e text, f text, g text, h text);"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
            " insert into t select i, printf('%.10c', 'a'), 'b', 'c', 'd', 'e', 'f', 'g',"
            " printf('%.60c', 'h') from n;");
    }

    Outcome run(const QStringList& arguments)
    {
        // bash -c takes the first argument after the script as $0. The "_" fills that place, so
        // the folder becomes $1 and, after the shift, "$@" is the program with its arguments.
        return fqtest::runProgram("bash", QStringList{"-c", GetParam().script, "_", dir.path(),
                                                      QStringLiteral(FORMQUILL_BINARY)} + arguments);
    }

    // The path the program itself is given and names in its messages; what the run left there is
    // read through after().
    QString out(const QString& name) const { return dir.filePath("out/" + name); }
    QString after(const QString& name) const { return dir.filePath("after/" + name); }
    QStringList filesAfter() const { return QDir(dir.filePath("after")).entryList(QDir::Files, QDir::Name); }
    QString connection() const { return fqtest::sqliteConnection(dir.filePath("big.db")); }

    QTemporaryDir dir;
};

// A macro, since GTEST_SKIP returns from the function it stands in, and that has to be the test
// body. 99 is the script's code for a failed mount.
#define SKIP_WITHOUT_A_FULL_DISK(outcome)                                                              \
    if ((outcome).exitCode == 99)                                                                      \
        GTEST_SKIP() << "no tmpfs in a mount namespace here: " << (outcome).err.toStdString();

TEST_P(FailedWrite, AnExportKeepsTheTargetAndTheLinesBeforeTheFailureInPartial)
{
    writeBytes(out("rows.txt"), "last week's rows\r\n");
    const Outcome outcome = run({"export", "--connection", connection(), "--table", "t", "--output",
                                 out("rows.txt")});
    SKIP_WITHOUT_A_FULL_DISK(outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.err.contains(GetParam().message)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(out("rows.txt.partial").toUtf8())) << outcome.err.toStdString();
    EXPECT_EQ(readBytes(after("rows.txt")), "last week's rows\r\n");
    const QByteArray partial = readBytes(after("rows.txt.partial"));
    EXPECT_TRUE(partial.startsWith("id\ta\tb\tc\td\te\tf\tg\th\r\n1\taaaaaaaaaa\t")) << partial.left(80).toStdString();
    // The smaller limit is 6,000 bytes, so 4,000 shows that rows were kept as well as the header.
    EXPECT_GT(partial.size(), 4000);
}

TEST_P(FailedWrite, AGeneratedFileKeepsTheTargetAndTheLinesBeforeTheFailureInPartial)
{
    // The report shows its record source three times: 1,500 columns take it
    // past either limit.
    QStringList columns;
    // The source comes to 22,895 characters, commas included, and three times that is 68,685, just
    // over the 65,536 bytes of the full disk. Fewer columns could let the report fit.
    for (int i = 0; i < 1500; ++i)
        columns << "1 as field" + QString::number(i);
    writeBytes(out("report.asp"), "the report of last week\r\n");
    const Outcome outcome = run({"generate", "web-report", "--connection", connection(), "--source",
                                 "select " + columns.join(", "), "--output", out("report.asp")});
    SKIP_WITHOUT_A_FULL_DISK(outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(GetParam().message)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(out("report.asp.partial").toUtf8())) << outcome.err.toStdString();
    EXPECT_EQ(readBytes(after("report.asp")), "the report of last week\r\n");
    EXPECT_TRUE(readBytes(after("report.asp.partial")).startsWith("<%\r\nDim Cn\r\nDim Rs\r\n"));
}

TEST_P(FailedWrite, ASiteIsWrittenWholeOrNotAtAll)
{
    // Edit.asp holds a block per field, so 600 fields take it past either limit.
    QStringList columns;
    for (int i = 0; i < 600; ++i)
        columns << "id as field" + QString::number(i);
    writeBytes(out("Default.asp"), "our own start page\r\n");
    const Outcome outcome = run({"generate", "asp-edit-site", "--connection", connection(), "--source",
                                 "select " + columns.join(", ") + " from t", "--output", dir.filePath("out")});
    SKIP_WITHOUT_A_FULL_DISK(outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(GetParam().message)) << outcome.err.toStdString();
    // None of the site's other pages may be left, nor a .partial file, which this listing would
    // show.
    EXPECT_EQ(filesAfter(), QStringList{"Default.asp"});
    EXPECT_EQ(readBytes(after("Default.asp")), "our own start page\r\n");
}

TEST_P(FailedWrite, ATemplatesExportIsWholeOrNoneAndSaysSo)
{
    const Outcome outcome = run({"templates", "export", dir.filePath("out")});
    SKIP_WITHOUT_A_FULL_DISK(outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(GetParam().message)) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("No template was written.")) << outcome.err.toStdString();
    // Hidden entries and folders are asked for too, so a leftover temporary file or an empty
    // template folder would fail the test.
    EXPECT_TRUE(QDir(dir.filePath("after")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << QDir(dir.filePath("after")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedWrite,
    ::testing::Values(Fault{"FullDisk", OnAFullDisk, "No space left on device"},
                      Fault{"FileSizeLimit", UnderAFileSizeLimit, "File too large"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
