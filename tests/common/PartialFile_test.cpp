#include "common/PartialFile.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fqtest::readBytes;
using fqtest::writeBytes;

namespace {

class PartialFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { fq::setCommitFaultsForTesting({}); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Every name in the folder, hidden ones included.
    QStringList names() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
    static void writeWhole(const QString& target, const QByteArray& bytes, const QStringList& readFiles = {})
    {
        fq::PartialFile file(target, readFiles);
        file.write(bytes);
        file.commit();
    }

    QTemporaryDir dir;
};

TEST_F(PartialFileTest, ALinkPlantedAtThePartialNameIsNeverFollowed)
{
    writeBytes(path("victim.txt"), "the victim\n");
    ASSERT_TRUE(QFile::link(path("victim.txt"), path("out.tsv.partial")));
    writeWhole(path("out.tsv"), "rows\r\n");
    EXPECT_EQ(readBytes(path("victim.txt")), "the victim\n");
    EXPECT_FALSE(QFileInfo(path("out.tsv")).isSymLink());
    EXPECT_EQ(readBytes(path("out.tsv")), "rows\r\n");
    EXPECT_EQ(names(), (QStringList{"out.tsv", "out.tsv.partial", "victim.txt"}));
}

TEST_F(PartialFileTest, TwoWritersToOneTargetEachFinishWholeAndTheLastRenameWins)
{
    writeBytes(path("out.tsv"), "old\r\n");
    fq::PartialFile first(path("out.tsv"));
    fq::PartialFile second(path("out.tsv"));
    for (int i = 0; i < 1000; ++i) {
        first.write(QByteArray("first line\r\n"));
        second.write(QByteArray("second\r\n"));
    }
    first.commit();
    EXPECT_EQ(readBytes(path("out.tsv")), QByteArray("first line\r\n").repeated(1000));
    second.commit();
    EXPECT_EQ(readBytes(path("out.tsv")), QByteArray("second\r\n").repeated(1000));
    EXPECT_EQ(names(), QStringList{"out.tsv"});
}

struct RefusedTarget {
    const char* name;
    std::function<QString(const QString& folder)> make;  // returns the target
    const char* message;
};

// Names the case in failure messages rather than dumping its bytes.
void PrintTo(const RefusedTarget& c, std::ostream* os) { *os << c.name; }

class RefusedTargets : public PartialFileTest, public ::testing::WithParamInterface<RefusedTarget> {};

TEST_P(RefusedTargets, AreRefusedBeforeAnythingIsWritten)
{
    const QString target = GetParam().make(dir.path());
    const QStringList before = names();
    const QString reported = fqtest::failureOf([&] { writeWhole(target, "rows\r\n"); });
    EXPECT_TRUE(reported.contains(GetParam().message)) << reported.toStdString();
    EXPECT_EQ(names(), before);
    // Nothing lands in the current folder either.
    EXPECT_FALSE(QFileInfo::exists(".partial"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RefusedTargets,
    ::testing::Values(
        RefusedTarget{"EmptyName", [](const QString&) { return QString(); }, "No file name was given"},
        RefusedTarget{"DanglingLink",
                      [](const QString& folder) {
                          QFile::link(folder + "/nowhere.txt", folder + "/out.tsv");
                          return folder + "/out.tsv";
                      },
                      "which does not exist"},
        RefusedTarget{"Folder",
                      [](const QString& folder) {
                          QDir(folder).mkdir("sub");
                          return folder + "/sub";
                      },
                      "it is a folder"},
        RefusedTarget{"HardLinked",
                      [](const QString& folder) {
                          writeBytes(folder + "/out.tsv", "mine\r\n");
                          ::link(QFile::encodeName(folder + "/out.tsv").constData(),
                                 QFile::encodeName(folder + "/other.tsv").constData());
                          return folder + "/out.tsv";
                      },
                      "it has 2 hard links"}),
    [](const auto& info) { return std::string(info.param.name); });

// When the folder is what refuses the new file, the message names it, not
// only the target. A read-only folder refuses only a process without the
// privilege to write anywhere, so that case is left out when run as root.
TEST_F(PartialFileTest, AFolderThatTakesNoNewFileIsNamed)
{
    struct Case {
        QString folder;
        QString systemWords;
        bool onlyUnprivileged;
    };
    QDir(dir.path()).mkdir("locked");
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);
    const Case cases[] = {
        {path("missing/folder"), "No such file or directory", false},
        {path("locked"), "Permission denied", true},
    };
    for (const Case& c : cases) {
        if (c.onlyUnprivileged && ::geteuid() == 0)
            continue;
        const QString target = c.folder + "/out.tsv";
        const QString reported = fqtest::failureOf([&] { writeWhole(target, "rows\r\n"); });
        EXPECT_EQ(reported, "Cannot write " + target + ": no file can be made in the folder " + c.folder + ": "
                                + c.systemWords)
            << reported.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
}

struct InputCase {
    const char* name;
    const char* target;  // relative to the folder
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputAsTarget : public PartialFileTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputAsTarget, IsRefusedByNameAndByIdentity)
{
    writeBytes(path("shop.db"), "SQLite format 3");
    writeBytes(path("shop.db-wal"), "wal");
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(QFile::link(path("shop.db"), path("alias.db")));
    ::link(QFile::encodeName(path("shop.db-wal")).constData(), QFile::encodeName(path("sub/hard.wal")).constData());
    const QStringList before = names();
    const QString target = path(GetParam().target);
    const QString reported = fqtest::failureOf([&] { writeWhole(target, "rows\r\n", {path("shop.db")}); });
    EXPECT_TRUE(reported.contains("it is the database being read, or one of its files")) << reported.toStdString();
    EXPECT_EQ(readBytes(path("shop.db")), "SQLite format 3");
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, InputAsTarget,
                         ::testing::Values(InputCase{"TheDatabase", "shop.db"},
                                           InputCase{"ThroughAnotherSpelling", "sub/../shop.db"},
                                           InputCase{"ThroughALink", "alias.db"},
                                           InputCase{"ItsWal", "shop.db-wal"},
                                           InputCase{"AHardLinkOfItsWal", "sub/hard.wal"},
                                           InputCase{"ItsJournalNotYetThere", "shop.db-journal"},
                                           InputCase{"ItsShmNotYetThere", "shop.db-shm"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartialFileTest, AReplacedFileKeepsItsMode)
{
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755)}) {
        writeBytes(path("out.tsv"), "old\r\n");
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path("out.tsv")).constData(), mode));
        writeWhole(path("out.tsv"), "new\r\n");
        struct stat st {};
        ASSERT_EQ(0, ::stat(QFile::encodeName(path("out.tsv")).constData(), &st));
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(readBytes(path("out.tsv")), "new\r\n");
    }
}

TEST_F(PartialFileTest, KeptLinesNeverReplaceAPartialFileAlreadyThere)
{
    writeBytes(path("out.tsv"), "old\r\n");
    writeBytes(path("out.tsv.partial"), "kept by an earlier run\r\n");
    QString kept;
    {
        fq::PartialFile file(path("out.tsv"));
        file.write(QByteArray("line 1\r\n"));
        kept = file.keepPartial();
    }
    EXPECT_EQ(kept, path("out.tsv.2.partial"));
    EXPECT_EQ(readBytes(path("out.tsv.partial")), "kept by an earlier run\r\n");
    EXPECT_EQ(readBytes(kept), "line 1\r\n");
    EXPECT_EQ(readBytes(path("out.tsv")), "old\r\n");
    EXPECT_EQ(names(), (QStringList{"out.tsv", "out.tsv.2.partial", "out.tsv.partial"}));
}

TEST_F(PartialFileTest, AFailureBeforeAnyLineKeepsNothingAndLeavesNoFile)
{
    {
        fq::PartialFile file(path("out.tsv"));
        EXPECT_TRUE(file.keepPartial().isEmpty());
    }
    {
        fq::PartialFile file(path("out.tsv"));
        file.write(QByteArray("line\r\n"));
        // Dropped without a commit: a stop, or a failure elsewhere.
    }
    EXPECT_TRUE(names().isEmpty()) << names().join(", ").toStdString();
}

// Three pages over an earlier site, the writes of one generation.
class SiteMoves : public PartialFileTest {
protected:
    // The list of running journals is this test's own: a program started
    // meanwhile by another test finishes what it finds there.
    void SetUp() override
    {
        PartialFileTest::SetUp();
        ASSERT_TRUE(data.isValid());
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", oldDataHome);
        PartialFileTest::TearDown();
    }

    QTemporaryDir data;
    QByteArray oldDataHome;
    const QStringList pages{"Default.asp", "Edit.asp", "Update.asp"};

    void writeOldSite()
    {
        for (const QString& page : pages)
            writeBytes(path(page), "old " + page.toUtf8());
    }
    void writeNewSite()
    {
        std::vector<std::unique_ptr<fq::PartialFile>> files;
        std::vector<fq::PartialFile*> moving;
        for (const QString& page : pages) {
            files.push_back(std::make_unique<fq::PartialFile>(path(page)));
            files.back()->write("new " + page.toUtf8());
            moving.push_back(files.back().get());
        }
        fq::commitTogether(moving);
    }
    // Runs writeNewSite in a child killed after renames renames.
    void killedAfter(int renames)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fq::setCommitFaultsForTesting({renames, -1});
            try {
                writeNewSite();
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }
    QByteArray site() const
    {
        QByteArray all;
        for (const QString& page : pages)
            all += readBytes(path(page)) + "|";
        return all;
    }
};

TEST_F(SiteMoves, ARunKilledBetweenRenamesIsFinishedByTheNextRunIntoTheFolder)
{
    for (const int renames : {0, 1, 2}) {
        writeOldSite();
        killedAfter(renames);
        // Part way: a journal and the files it names are there.
        EXPECT_GT(names().size(), 3);
        EXPECT_EQ(fq::finishInterruptedWrites(dir.path()), 1);
        EXPECT_EQ(site(), "new Default.asp|new Edit.asp|new Update.asp|") << renames;
        EXPECT_EQ(names(), pages) << renames;
    }
}

TEST_F(SiteMoves, ARunKilledBetweenRenamesIsFinishedAtTheNextStartWhereverItWrote)
{
    writeOldSite();
    killedAfter(1);
    EXPECT_EQ(QDir(data.filePath("formquill/journals")).entryList(QDir::System | QDir::Hidden | QDir::Files).size(), 1);
    EXPECT_EQ(fq::finishInterruptedWrites(), 1);
    EXPECT_TRUE(QDir(data.filePath("formquill/journals")).isEmpty());
    EXPECT_EQ(site(), "new Default.asp|new Edit.asp|new Update.asp|");
    EXPECT_EQ(names(), pages);
}

TEST_F(SiteMoves, ARenameThatFailsPartWayPutsEveryOldPageBack)
{
    writeOldSite();
    fq::setCommitFaultsForTesting({-1, 2});
    EXPECT_THROW(writeNewSite(), fq::Error);
    EXPECT_EQ(site(), "old Default.asp|old Edit.asp|old Update.asp|");
    EXPECT_EQ(names(), pages);
}

TEST_F(SiteMoves, ARenameThatFailsPartWayRemovesTheNewPagesOfANewSite)
{
    fq::setCommitFaultsForTesting({-1, 1});
    EXPECT_THROW(writeNewSite(), fq::Error);
    EXPECT_TRUE(names().isEmpty()) << names().join(", ").toStdString();
}

TEST_F(SiteMoves, AJournalARunningProcessHoldsIsLeftAlone)
{
    writeOldSite();
    killedAfter(1);
    const QStringList left = QDir(dir.path()).entryList({".formquill-journal-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    const int fd = ::open(QFile::encodeName(path(left[0])).constData(), O_RDONLY);
    // flock locks belong to the open file: a second open of it competes.
    ASSERT_EQ(0, ::flock(fd, LOCK_EX));
    EXPECT_EQ(fq::finishInterruptedWrites(dir.path()), 0);
    ::close(fd);
    EXPECT_EQ(fq::finishInterruptedWrites(dir.path()), 1);
    EXPECT_EQ(names(), pages);
}

} // namespace
