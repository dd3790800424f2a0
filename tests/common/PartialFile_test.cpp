/*
 * Checks that a target file is replaced as a whole or not touched, using real files, links, modes
 * and users in a temporary folder. Bytes written to a PartialFile stay apart from the target until
 * commit() renames the new file onto it; keepPartial() leaves them under a .partial name instead,
 * and dropping the object removes them. writeWhole() runs the usual steps in one go, and
 * fqtest::failureOf() turns a raised failure into its text, empty when there was none. Many tests
 * also compare the folder's whole list of names, so that a leftover file shows.
 */
#include "common/PartialFile.h"

#include "common/CommitTogether.h"
#include "common/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using fqtest::readBytes;
using fqtest::writeBytes;

namespace {

class PartialFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Every name in the folder, hidden ones included.
    QStringList names() const
    {
        // System brings in links that lead nowhere, which the dangling link case needs, and
        // sorting lets the result be compared with a plain list. Subfolders are named but not
        // entered.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
    // readFiles names the inputs the target must not be. When a step raises, the file object is
    // dropped uncommitted.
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
    // Opening out.tsv.partial for writing would follow the link and overwrite victim.txt.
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
    // The writes take turns with lines of 12 and 8 bytes, so two writers sharing one file would
    // mix them and the comparisons below could not hold.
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
    // Taken after make(), which itself may add files to the folder.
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
                          // QFile::link takes the file first, then the link's name: out.tsv points
                          // to a file that was never made.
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
                          // out.tsv and other.tsv are now one file with a link count of 2. A
                          // rename would replace only the first name and leave the other with the
                          // old bytes.
                          EXPECT_EQ(0,
                                    ::link(QFile::encodeName(folder + "/out.tsv").constData(),
                                           QFile::encodeName(folder + "/other.tsv").constData()));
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
        // The whole message is compared, target and folder both: for the first case it ends in
        // "missing/folder: No such file or directory".
        EXPECT_EQ(reported, "Cannot write " + target + ": no file can be made in the folder " + c.folder + ": "
                                + c.systemWords)
            << reported.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
}

struct InputCase {
    const char* name;
    const char* target;               // relative to the folder
    const char* database = "shop.db";  // as the connection names it
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputAsTarget : public PartialFileTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputAsTarget, IsRefusedByNameAndByIdentity)
{
    writeBytes(path("shop.db"), "SQLite format 3");
    writeBytes(path("shop.db-wal"), "wal");
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(QFile::link(path("shop.db"), path("alias.db")));
    // Gives the file behind shop.db-wal a second name in another folder, so only comparing the
    // files themselves can tie it to the database. It also has two links now, so the database
    // check has to come before the one on hard links for the expected message to appear.
    ASSERT_EQ(0,
              ::link(QFile::encodeName(path("shop.db-wal")).constData(),
                     QFile::encodeName(path("sub/hard.wal")).constData()));
    const QStringList before = names();
    const QString target = path(GetParam().target);
    const QString reported = fqtest::failureOf([&] { writeWhole(target, "rows\r\n", {path(GetParam().database)}); });
    EXPECT_TRUE(reported.contains("it is the database being read, or one of its files")) << reported.toStdString();
    EXPECT_EQ(readBytes(path("shop.db")), "SQLite format 3");
    EXPECT_EQ(names(), before);
}

// The journal and shm files do not exist yet, so there is nothing to compare but their names,
// built from the database's. "sub/../shop.db" and alias.db match only once the path is resolved or
// the files themselves are compared.
INSTANTIATE_TEST_SUITE_P(Targets, InputAsTarget,
                         ::testing::Values(InputCase{"TheDatabase", "shop.db"},
                                           InputCase{"ThroughAnotherSpelling", "sub/../shop.db"},
                                           InputCase{"ThroughALink", "alias.db"},
                                           InputCase{"ItsWal", "shop.db-wal"},
                                           InputCase{"AHardLinkOfItsWal", "sub/hard.wal"},
                                           InputCase{"ItsJournalNotYetThere", "shop.db-journal"},
                                           InputCase{"ItsShmNotYetThere", "shop.db-shm"},
                                           // The engine names them after the file the link leads to.
                                           InputCase{"ItsWalWhenReadThroughALink", "shop.db-wal", "alias.db"},
                                           InputCase{"ItsShmNotYetThereWhenReadThroughALink", "shop.db-shm",
                                                     "alias.db"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run killed between giving the old file its second name and the rename
// once left that name behind, and the file then had two links: every later
// write to it was refused.
TEST_F(PartialFileTest, AWriteKilledBeforeItsRenameLeavesNothingThatBlocksTheNext)
{
    writeBytes(path("out.tsv"), "old\r\n");
    // The commit ends the process it runs in, so it runs in a child, and the parent looks at what
    // is left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child, so the parent's own write later on is not affected.
        fq::setCommitFaultsForTesting({0, -1});
        // If the kill does not come, the child must still not go on into the rest of the tests.
        // _exit ends it without running destructors, which would remove the temporary folder the
        // parent still uses, and its normal exit then fails the check on the status.
        try {
            writeWhole(path("out.tsv"), "killed\r\n");
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(readBytes(path("out.tsv")), "old\r\n");
    // The new file's own name may stay (a kill leaves it, as any killed
    // writer leaves its file); the old file has no second one.
    struct stat st {};
    // A second name left on the old file would make this count 2, and the write below would be
    // refused for its hard links.
    ASSERT_EQ(0, ::stat(QFile::encodeName(path("out.tsv")).constData(), &st));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_TRUE(fqtest::failureOf([&] { writeWhole(path("out.tsv"), "new\r\n"); }).isEmpty());
    EXPECT_EQ(readBytes(path("out.tsv")), "new\r\n");
}

TEST_F(PartialFileTest, ASecondNameAnInterruptedWriteLeftIsRemovedByTheNextWrite)
{
    writeBytes(path("out.tsv"), "old\r\n");
    const auto link = [&](const QString& name) {
        return ::link(QFile::encodeName(path("out.tsv")).constData(), QFile::encodeName(path(name)).constData());
    };
    // Both names lead to out.tsv's file, whose link count is then 3; the write must remove them or
    // it would be refused.
    ASSERT_EQ(0, link(".formquill-3k5jtkxwbyb4w"));
    ASSERT_EQ(0, link(".formquill-y3erw96teytu"));
    // Not a name this writer gives: the user's own, left as it is.
    writeBytes(path(".formquill-notes"), "mine");
    writeWhole(path("out.tsv"), "new\r\n");
    EXPECT_EQ(readBytes(path("out.tsv")), "new\r\n");
    EXPECT_EQ(names(), (QStringList{".formquill-notes", "out.tsv"}));

    // A link of the user's own keeps the file from being parted from it.
    ASSERT_EQ(0, link(".formquill-2hcgxupl7cgmg"));
    ASSERT_EQ(0, link("copy.tsv"));
    // The file has three names here, out.tsv and the two links, yet the message speaks of 2: the
    // leftover name is not counted.
    EXPECT_TRUE(fqtest::failureOf([&] { writeWhole(path("out.tsv"), "newer\r\n"); }).contains("it has 2 hard links"));
    EXPECT_EQ(readBytes(path("copy.tsv")), "new\r\n");
}

// As "echo > file" refuses: a file the user may not write, in a folder the
// user may write. Root may write any file, and replaces it, as the shell does.
TEST_F(PartialFileTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    writeBytes(path("out.tsv"), "read only\r\n");
    // The folder stays writable, so a rename alone would succeed; the file's own mode is what has
    // to stop it.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(path("out.tsv")).constData(), 0444));
    if (::geteuid() == 0) {
        // The folder and the file become nobody's, and a child that is nobody writes.
        ASSERT_EQ(0, ::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534));
        ASSERT_EQ(0, ::chown(QFile::encodeName(path("out.tsv")).constData(), 65534, 65534));
        // Dropping root cannot be undone, so a child does it while the parent stays root for the
        // last write.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Groups and group id go first: once the user id is no longer root's, changing them is
            // not permitted. Exit code 2 means this setup failed, 1 a wrong message.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const QString reported = fqtest::failureOf([&] { writeWhole(path("out.tsv"), "new\r\n"); });
            const QString refusal = "Cannot write " + path("out.tsv") + ": Permission denied. Nothing was written.";
            ::_exit(reported == refusal ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readBytes(path("out.tsv")), "read only\r\n");
        EXPECT_EQ(names(), QStringList{"out.tsv"});
        writeWhole(path("out.tsv"), "root's\r\n");
        EXPECT_EQ(readBytes(path("out.tsv")), "root's\r\n");
    } else {
        EXPECT_EQ(fqtest::failureOf([&] { writeWhole(path("out.tsv"), "new\r\n"); }),
                  "Cannot write " + path("out.tsv") + ": Permission denied. Nothing was written.");
        EXPECT_EQ(readBytes(path("out.tsv")), "read only\r\n");
        EXPECT_EQ(names(), QStringList{"out.tsv"});
    }
}

TEST_F(PartialFileTest, AReplacedFileKeepsItsMode)
{
    // None of these is 0644, the mode a new file usually gets under the common umask of 022, so a
    // mode not carried over from the old file is noticed.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0755)}) {
        writeBytes(path("out.tsv"), "old\r\n");
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path("out.tsv")).constData(), mode));
        writeWhole(path("out.tsv"), "new\r\n");
        struct stat st {};
        ASSERT_EQ(0, ::stat(QFile::encodeName(path("out.tsv")).constData(), &st));
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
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
        // The object is destroyed at the end of this block and the checks come after it, so the
        // kept file must survive the destructor.
        kept = file.keepPartial();
    }
    // out.tsv.partial is taken, so the name gets a number: out.tsv.2.partial.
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
        // With no line written there is nothing to keep, and the empty name says so.
        EXPECT_TRUE(file.keepPartial().isEmpty());
    }
    {
        fq::PartialFile file(path("out.tsv"));
        file.write(QByteArray("line\r\n"));
        // Dropped without a commit: a stop, or a failure elsewhere.
    }
    EXPECT_TRUE(names().isEmpty()) << names().join(", ").toStdString();
}

} // namespace
