/*
 * Checks the bytes of error log records, the folder the log is put in, and that a record no folder
 * takes is dropped quietly. The fixture points the program folder, a setting shared by the whole
 * process, at a temporary folder; tests that need another place set it again before asking for the
 * path or logging. Most records go through the fixture's log(), whose fixed clock lets whole files
 * be compared byte for byte. Where the state folder is expected instead, XDG_STATE_HOME is
 * redirected first.
 */
#include "common/ErrorLog.h"
#include "common/ProgramFolder.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include <unistd.h>

namespace {

using fqtest::crlfLines;
using fqtest::readBytes;
using fqtest::sameBytes;

// Points the program folder at a fresh temporary folder and puts it back after.
class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running. The path of a folder that could
        // not be made is empty, so logPath() would give "/error.log".
        ASSERT_TRUE(folder.isValid());
        fq::setProgramFolderForTesting(folder.path());
    }
    // Runs before the member folder is destroyed, so the setting does not outlive the directory it
    // names.
    void TearDown() override { fq::setProgramFolderForTesting({}); }

    // Spelled out rather than taken from fq::errorLogPath(), so a log put elsewhere shows up as a
    // missing file.
    QString logPath() const { return folder.path() + "/error.log"; }

    // With the default settings the fixed clock gives 2026/03/04 and 05:06:07; other settings
    // change the separators.
    static void log(const QString& form, const QString& routine, const QString& info,
                    const fq::RegionalSettings& regional = {})
    {
        fq::LogError(form, routine, info, fqtest::fixedClock(), regional);
    }

    QTemporaryDir folder;
};

// Sets an environment variable for one test and restores it after.
class ScopedEnvironment {
public:
    // Keeps the pointer, not a copy of the name, so the name must outlive the object; the tests
    // pass string literals.
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name)
    {
        // Asks first whether it is set, so a variable set to an empty value is later restored as
        // empty rather than removed.
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        qputenv(name, value);
    }
    // Also runs when a failed ASSERT returns from the test early, so the value does not leak into
    // later tests.
    ~ScopedEnvironment()
    {
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set before.
    std::optional<QByteArray> old_;
};

TEST_F(ErrorLogTest, FirstRecordCreatesTheLogWithSevenLines)
{
    ASSERT_FALSE(QFile::exists(logPath()));
    log("FrmGrid", "MnuEditForm_Click", "Disk full");
    EXPECT_TRUE(sameBytes(crlfLines({
                              "Date: 2026/03/04",
                              "Time: 05:06:07",
                              "Form: FrmGrid",
                              "Routine: MnuEditForm_Click",
                              "Error Information: Disk full",
                              "",
                              "",
                          }),
                          readBytes(logPath())));
}

TEST_F(ErrorLogTest, LaterRecordsAreAppendedBehindTheTwoEmptyLines)
{
    log("FrmGrid", "MnuEditForm_Click", "First");
    // The first string replaces the slashes of the date and the second the colons of the time,
    // giving 2026.03.04 and 05-06-07. The comma, the third, shows up nowhere in the record.
    log("Bas_ADO", "RsToText", "Second", fq::RegionalSettings{".", "-", ","});
    EXPECT_TRUE(sameBytes(crlfLines({
                              "Date: 2026/03/04",
                              "Time: 05:06:07",
                              "Form: FrmGrid",
                              "Routine: MnuEditForm_Click",
                              "Error Information: First",
                              "",
                              "",
                              "Date: 2026.03.04",
                              "Time: 05-06-07",
                              "Form: Bas_ADO",
                              "Routine: RsToText",
                              "Error Information: Second",
                              "",
                              "",
                          }),
                          readBytes(logPath())));
}

TEST_F(ErrorLogTest, ErrorInformationHoldingLineEndsAddsLines)
{
    // The text goes in unescaped: its CRLF splits the information over two lines, so the record
    // has eight lines instead of seven, and the trailing tab stays.
    log("Bas_ADO", "RsToText", "Disk full\r\n1\tAda\t");
    EXPECT_TRUE(sameBytes(crlfLines({
                              "Date: 2026/03/04",
                              "Time: 05:06:07",
                              "Form: Bas_ADO",
                              "Routine: RsToText",
                              "Error Information: Disk full",
                              "1\tAda\t",
                              "",
                              "",
                          }),
                          readBytes(logPath())));
}

TEST_F(ErrorLogTest, TheLogSitsInAWritableProgramFolder)
{
    EXPECT_EQ(folder.path() + "/error.log", fq::errorLogPath());
}

TEST_F(ErrorLogTest, GetAppFilePathAddsASlashUnlessTheFolderEndsWithOne)
{
    struct Case {
        QString folder;
        QString fileName;
        QString expected;
    };
    // "/" and "/opt/formquill/" already end in a slash; adding another to the first would give
    // "//error.log".
    const Case cases[] = {
        {"/opt/formquill", "error.log", "/opt/formquill/error.log"},
        {"/opt/formquill/", "error.log", "/opt/formquill/error.log"},
        {"/", "error.log", "/error.log"},
        {"/opt/formquill", "ASP Libraries", "/opt/formquill/ASP Libraries"},
    };
    for (const Case& c : cases) {
        fq::setProgramFolderForTesting(c.folder);
        EXPECT_EQ(c.expected, fq::GetAppFilePath(c.fileName)) << c.folder.toStdString();
    }
}

TEST_F(ErrorLogTest, AnUnwritableProgramFolderSendsRecordsToTheStateFolder)
{
    // Tests run as root, where a read-only folder still takes writes; a
    // folder below a regular file can never be opened.
    QFile blocker(folder.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fq::setProgramFolderForTesting(blocker.fileName() + "/program");
    const ScopedEnvironment state("XDG_STATE_HOME", QFile::encodeName(folder.path() + "/state"));

    EXPECT_EQ(folder.path() + "/state/formquill/error.log", fq::errorLogPath());
    EXPECT_NO_THROW(log("FrmGrid", "MnuEditForm_Click", "Disk full"));
    EXPECT_TRUE(readBytes(folder.path() + "/state/formquill/error.log").startsWith("Date: 2026/03/04\r\n"));
}

TEST_F(ErrorLogTest, TheLogSitsBesideAProgramOnlyInAFolderItsUserOwnsOutsideTheSystemsFolders)
{
    // Read from the folder rather than from the process, so owner + 1 is certain to differ from
    // the folder's owner.
    const uid_t owner = QFileInfo(folder.path()).ownerId();
    ASSERT_TRUE(QFile::link("/usr/bin", folder.path() + "/bin-link"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("unpacked"));
    struct Case {
        const char* what;
        QString folder;
        uid_t user;
        bool beside;
    };
    // For /usr/bin, /usr/local/bin and /opt one case passes the folder's own owner, so ownership
    // cannot be the cause of the refusal; only the place can. The link lies in the temporary
    // folder but is judged by /usr/bin, where it leads.
    const Case cases[] = {
        {"a build folder, run by its owner", folder.path(), owner, true},
        {"an unpacked copy, run by its owner", folder.path() + "/unpacked", owner, true},
        {"a folder another user owns", folder.path(), owner + 1, false},
        {"the system's program folder, run by its owner", "/usr/bin", QFileInfo("/usr/bin").ownerId(), false},
        {"the system's program folder, run by another user", "/usr/bin", owner + 1, false},
        {"/usr/local/bin", "/usr/local/bin", QFileInfo("/usr/local/bin").ownerId(), false},
        {"/opt", "/opt", QFileInfo("/opt").ownerId(), false},
        {"a link to the system's program folder", folder.path() + "/bin-link", QFileInfo("/usr/bin").ownerId(), false},
        {"a folder that does not exist", folder.path() + "/missing", owner, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.beside, fq::keepsErrorLogBesideProgram(c.folder, c.user)) << c.what;
}

TEST_F(ErrorLogTest, AProgramInTheSystemsFolderLogsToTheStateFolderEvenForItsOwner)
{
    // Root owns /usr/bin and can write it, yet no package owns a log there.
    fq::setProgramFolderForTesting("/usr/bin");
    const ScopedEnvironment state("XDG_STATE_HOME", QFile::encodeName(folder.path() + "/state"));
    EXPECT_EQ(folder.path() + "/state/formquill/error.log", fq::errorLogPath());
    // Asking for the path is enough to make the folder, parent included: neither state nor
    // formquill existed before the call above.
    EXPECT_TRUE(QFileInfo(folder.path() + "/state/formquill").isDir());
}

TEST_F(ErrorLogTest, AProgramFolderAnotherUserOwnsSendsRecordsToTheStateFolder)
{
    // Root can write any folder, so the owner decides; only root can hand a
    // folder to another user (the rule itself is in the table above).
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    const QString program = folder.path() + "/program";
    ASSERT_TRUE(QDir(folder.path()).mkdir("program"));
    ASSERT_EQ(0, ::chown(QFile::encodeName(program).constData(), 65534, 65534));
    fq::setProgramFolderForTesting(program);
    const ScopedEnvironment state("XDG_STATE_HOME", QFile::encodeName(folder.path() + "/state"));

    EXPECT_EQ(folder.path() + "/state/formquill/error.log", fq::errorLogPath());
    log("FrmGrid", "MnuEditForm_Click", "Disk full");
    EXPECT_TRUE(readBytes(folder.path() + "/state/formquill/error.log").startsWith("Date: 2026/03/04\r\n"));
    // Root could have written here, so a missing file shows that ownership and not a failed write
    // chose the place.
    EXPECT_FALSE(QFile::exists(program + "/error.log"));
}

TEST_F(ErrorLogTest, ARecordThatCannotBeWrittenIsLostWithoutRaising)
{
    QFile blocker(folder.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    fq::setProgramFolderForTesting(blocker.fileName() + "/program");
    // Both places now lie below the regular file, so neither can be made and the record has
    // nowhere to go.
    const ScopedEnvironment state("XDG_STATE_HOME", QFile::encodeName(blocker.fileName() + "/state"));

    EXPECT_NO_THROW(log("FrmGrid", "MnuEditForm_Click", "Disk full"));
    EXPECT_NO_THROW(fq::LogError("FrmGrid", "MnuEditForm_Click", "Disk full"));
    EXPECT_NO_THROW(fq::WriteErrorLog("text"));
    EXPECT_EQ(0, blocker.size());
    EXPECT_EQ(QStringList{"blocker"}, QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(ErrorLogTest, AppendToFileWritesTheTextALineEndAndAnEmptyLine)
{
    const QString path = folder.path() + "/notes.txt";
    EXPECT_TRUE(fq::AppendToFile(path, "one"));
    EXPECT_TRUE(fq::AppendToFile(path, "two\r\nthree"));
    // Each call adds the text, a line end and an empty line: "one" becomes "one\r\n\r\n". A CRLF
    // inside the text is kept.
    EXPECT_TRUE(sameBytes(crlfLines({"one", "", "two", "three", ""}), readBytes(path)));
    EXPECT_FALSE(fq::AppendToFile(path + "/below", "text"));
}

TEST_F(ErrorLogTest, LogErrorOnTheSystemClockWritesARecord)
{
    // LC_ALL outranks LANG and the other LC_ variables; the patterns below expect slashes and
    // colons whatever the machine's locale is.
    const ScopedEnvironment locale("LC_ALL", "C");
    fq::LogError("FrmGrid", "MnuEditForm_Click", "Disk full");
    // Splitting at the line feed leaves the carriage return on each ended line, which is why the
    // patterns and the Form line end in \r.
    const QList<QByteArray> lines = readBytes(logPath()).split('\n');
    ASSERT_EQ(8, lines.size());  // seven lines, each ended, then nothing
    EXPECT_TRUE(QString::fromLatin1(lines[0]).contains(QRegularExpression(R"(^Date: \d{4}/\d\d/\d\d\r$)")))
        << lines[0].toStdString();
    EXPECT_TRUE(QString::fromLatin1(lines[1]).contains(QRegularExpression(R"(^Time: \d\d:\d\d:\d\d\r$)")))
        << lines[1].toStdString();
    EXPECT_EQ("Form: FrmGrid\r", lines[2]);
    EXPECT_EQ("", lines[7]);
}

} // namespace
