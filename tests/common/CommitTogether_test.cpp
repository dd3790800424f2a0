#include "common/CommitTogether.h"

#include "common/Error.h"
#include "common/PartialFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using fqtest::readBytes;
using fqtest::writeBytes;

namespace {

// Three pages over an earlier site, the writes of one generation.
class SiteMoves : public ::testing::Test {
protected:
    // The list of running journals is this test's own: a program started
    // meanwhile by another test finishes what it finds there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(data.isValid());
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", oldDataHome);
        fq::setCommitFaultsForTesting({});
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Every name in the folder, hidden ones included.
    QStringList names() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    QTemporaryDir dir;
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
