/*
 * Checks that a set of files written aside and renamed into place by commitTogether ends up wholly
 * new or wholly old. Tests set faults that kill a forked child between renames or make one rename
 * fail. After a kill they call finishInterruptedWrites, either with a folder or without one to go
 * by the user's list of journals, and compare the folder's names and contents. The parameterised
 * test plants journals by hand and expects each to be refused. SetUp must redirect the data folder
 * before anything is committed.
 */
#include "common/CommitTogether.h"

#include "common/Error.h"
#include "common/PartialFile.h"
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
        // The list of journals lives below this folder. A forked child inherits the setting, so
        // its journal is listed where the parent will look.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", oldDataHome);
        // Clears a fault set in this process, so that it can't reach a later test; one set in a
        // forked child ends with the child.
        fq::setCommitFaultsForTesting({});
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Every name in the folder, hidden ones included.
    QStringList names() const
    {
        // Sorted by name, as pages is, so the two can be compared directly. A leftover journal or
        // temporary file would show up as an extra name.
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
    // Into folder, the test's own unless given (relative to the current one).
    void writeNewSite(const QString& folder = {})
    {
        // Owns the partial files, while moving just borrows pointers to them in the same order.
        // They have to live until commitTogether returns.
        std::vector<std::unique_ptr<fq::PartialFile>> files;
        std::vector<fq::PartialFile*> moving;
        for (const QString& page : pages) {
            files.push_back(std::make_unique<fq::PartialFile>(folder.isEmpty() ? path(page) : folder + "/" + page));
            files.back()->write("new " + page.toUtf8());
            moving.push_back(files.back().get());
        }
        fq::commitTogether(moving);
    }
    // Runs writeNewSite in a child killed after renames renames; from the
    // folder from, when given, into its relative folder into.
    void killedAfter(int renames, const QString& from = {}, const QString& into = {})
    {
        // The kill takes a whole process, so the commit runs in a child. If the child survives, it
        // leaves by _exit, which skips destructors: its copy of dir must not remove the folder the
        // parent is about to inspect.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The first number is how many renames are done before the kill, the second picks a
            // rename to fail, and -1 turns either off.
            fq::setCommitFaultsForTesting({renames, -1});
            try {
                if (!from.isEmpty() && !QDir::setCurrent(from))
                    ::_exit(1);
                writeNewSite(into);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that got through the commit, caught an exception or couldn't change folder exits
        // with 0 or 1, and is caught here.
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
    // With 0 no page has been renamed yet, and with 2 just one is still to come. In each case the
    // next run goes forward to the new site, not back to the old one.
    for (const int renames : {0, 1, 2}) {
        writeOldSite();
        killedAfter(renames);
        // Part way: a journal and the files it names are there.
        EXPECT_GT(names().size(), 3);
        EXPECT_EQ(fq::finishInterruptedWrites(dir.path()).finished, 1);
        EXPECT_EQ(site(), "new Default.asp|new Edit.asp|new Update.asp|") << renames;
        EXPECT_EQ(names(), pages) << renames;
    }
}

TEST_F(SiteMoves, ARunKilledBetweenRenamesIsFinishedAtTheNextStartWhereverItWrote)
{
    writeOldSite();
    killedAfter(1);
    // The call without a folder learns of the run from this list, which holds one entry now and
    // none once the work is done.
    EXPECT_EQ(QDir(data.filePath("formquill/journals")).entryList(QDir::System | QDir::Hidden | QDir::Files).size(), 1);
    EXPECT_EQ(fq::finishInterruptedWrites().finished, 1);
    EXPECT_TRUE(QDir(data.filePath("formquill/journals")).isEmpty());
    EXPECT_EQ(site(), "new Default.asp|new Edit.asp|new Update.asp|");
    EXPECT_EQ(names(), pages);
}

TEST_F(SiteMoves, ARenameThatFailsPartWayPutsEveryOldPageBack)
{
    writeOldSite();
    // This time the process lives on, so the renames already made have to be undone before the
    // error reaches the caller.
    fq::setCommitFaultsForTesting({-1, 2});
    EXPECT_THROW(writeNewSite(), fq::Error);
    EXPECT_EQ(site(), "old Default.asp|old Edit.asp|old Update.asp|");
    EXPECT_EQ(names(), pages);
}

TEST_F(SiteMoves, ARenameThatFailsPartWayRemovesTheNewPagesOfANewSite)
{
    // There are no old pages to put back, so undoing means deleting the new ones; the temporary
    // files must go as well.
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
    // Plays the part of a run that is still writing: a locked journal counts as work in progress
    // and is skipped. Once the descriptor is closed the lock is gone, and the same journal can be
    // finished.
    const int fd = ::open(QFile::encodeName(path(left[0])).constData(), O_RDONLY);
    // flock locks belong to the open file: a second open of it competes.
    ASSERT_EQ(0, ::flock(fd, LOCK_EX));
    EXPECT_EQ(fq::finishInterruptedWrites(dir.path()).finished, 0);
    ::close(fd);
    EXPECT_EQ(fq::finishInterruptedWrites(dir.path()).finished, 1);
    EXPECT_EQ(names(), pages);
}

TEST_F(SiteMoves, ARunIntoARelativeFolderKilledBetweenRenamesIsFinishedFromAnyOtherFolder)
{
    // The child changes to this folder and writes into a bare folder name. What it records must
    // still lead to the files from this process's current folder, which is asserted below to be a
    // different one.
    const QDir parent = QFileInfo(dir.path()).dir();
    writeOldSite();
    // As "--output site" from the folder above; the next start is elsewhere.
    killedAfter(1, parent.path(), QFileInfo(dir.path()).fileName());
    ASSERT_NE(QDir::currentPath(), parent.path());
    EXPECT_EQ(fq::finishInterruptedWrites().finished, 1);
    EXPECT_EQ(site(), "new Default.asp|new Edit.asp|new Update.asp|");
    EXPECT_EQ(names(), pages);
    // And nothing left behind blocks the next run.
    EXPECT_NO_THROW(writeNewSite());
    EXPECT_EQ(names(), pages);
}

// As the templates are exported: a file in each of two folders. The journal
// goes in the folder holding both, and names them below it.
TEST_F(SiteMoves, ASetAcrossFoldersIsFinishedFromTheFolderHoldingThem)
{
    const QStringList files{"vb-edit-form/Form.frm.mustache", "web-report/Report.asp.mustache"};
    for (const QString& file : files) {
        QDir(dir.path()).mkpath(QFileInfo(path(file)).path());
        writeBytes(path(file), "old");
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed after one of the two renames, so one folder has its new file and the other still
        // has the old one.
        fq::setCommitFaultsForTesting({1, -1});
        try {
            fq::PartialFile first(path(files[0])), second(path(files[1]));
            first.write("new");
            second.write("new");
            fq::commitTogether({&first, &second});
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(QDir(dir.path()).entryList({".formquill-journal-*"}, QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(fq::finishInterruptedWrites(dir.path()).finished, 1);
    for (const QString& file : files) {
        EXPECT_EQ(readBytes(path(file)), "new") << file.toStdString();
        EXPECT_EQ(QDir(QFileInfo(path(file)).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(file).fileName()});
    }
    EXPECT_EQ(names(), (QStringList{"vb-edit-form", "web-report"}));
}

// Journals no run of this user left here: each is reported, kept, and
// nothing it names is moved or removed.
struct PlantedJournal {
    const char* name;
    // The journal's text, given the folder of the files it is aimed at
    // (inside the output folder, or outside it).
    std::function<QByteArray(const QString& inside, const QString& outside)> text;
    // Part of the reason expected after the journal's path in the report, which ties a case to the
    // rule it breaks and not just to being refused.
    const char* why;
    // Cases that leave this out are Mine. The other two need a change of owner, so they are
    // skipped unless the test runs as root.
    enum { Mine, NobodysJournal, NobodysFile } owner = Mine;  // who owns the journal and the file it moves
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would print the
// parameter as raw bytes.
void PrintTo(const PlantedJournal& c, std::ostream* os) { *os << c.name; }

class APlantedJournal : public SiteMoves, public ::testing::WithParamInterface<PlantedJournal> {};

// Encoding covers the tab and the line feed, which separate names and lines in a journal, and also
// the slash: /a/b becomes %2Fa%2Fb.
QByteArray pathBytes(const QString& path) { return QFile::encodeName(path).toPercentEncoding(); }

TEST_P(APlantedJournal, IsLeftAloneAndMovesNothing)
{
    if (GetParam().owner != PlantedJournal::Mine && ::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeOldSite();
    // The files a planted journal may aim at are two outside the folder and one inside it with a
    // temporary file's name. Their contents are compared afterwards.
    writeBytes(outside.filePath("important.conf"), "root's settings");
    writeBytes(outside.filePath("src"), "nobody's text");
    writeBytes(path(".formquill-abc"), "nobody's page");
    const QString journal = path(".formquill-journal-x");
    writeBytes(journal, GetParam().text(dir.path(), outside.path()));
    const QString nobodys = GetParam().owner == PlantedJournal::NobodysJournal ? journal
                          : GetParam().owner == PlantedJournal::NobodysFile    ? path(".formquill-abc")
                                                                               : QString();
    if (!nobodys.isEmpty()) {
        ASSERT_EQ(0, ::chown(QFile::encodeName(nobodys).constData(), 65534, 65534));
    }
    // Taken once the journal and .formquill-abc are in place, so an equal list afterwards shows
    // that both were kept.
    const QStringList before = names();

    const fq::InterruptedWrites done = fq::finishInterruptedWrites(dir.path());
    EXPECT_EQ(names(), before);
    EXPECT_EQ(site(), "old Default.asp|old Edit.asp|old Update.asp|");
    EXPECT_EQ(readBytes(path(".formquill-abc")), "nobody's page");
    EXPECT_EQ(readBytes(outside.filePath("important.conf")), "root's settings");
    EXPECT_EQ(readBytes(outside.filePath("src")), "nobody's text");
    EXPECT_EQ(done.finished, 0);
    ASSERT_EQ(done.refused.size(), 1);
    EXPECT_TRUE(done.refused[0].startsWith(journal + ": ")) << done.refused[0].toStdString();
    EXPECT_TRUE(done.refused[0].contains(GetParam().why)) << done.refused[0].toStdString();
    // A generation into the folder still goes on.
    EXPECT_NO_THROW(writeNewSite());
    EXPECT_EQ(site(), "new Default.asp|new Edit.asp|new Update.asp|");
}

// The journals share a rough shape: a header line, a line for a move with three names separated by
// tabs, the second of which may be empty, then end and the state lines.
INSTANTIATE_TEST_SUITE_P(
    Journals, APlantedJournal,
    ::testing::Values(
        PlantedJournal{"RemovingAFileAnywhere",
                       [](const QString&, const QString& outside) {
                           const QByteArray victim = pathBytes(outside + "/important.conf");
                           return "x\n" + victim + "\t" + victim + "\tz\nend\n";
                       },
                       "does not begin"},
        PlantedJournal{"MovingOneFileOverAnotherByAbsolutePaths",
                       [](const QString&, const QString& outside) {
                           return "formquill journal 2\n" + pathBytes(outside + "/src") + "\t\t"
                               + pathBytes(outside + "/important.conf") + "\nend\ncommit\n";
                       },
                       "outside its own folder"},
        PlantedJournal{"ClimbingOutOfItsFolder",
                       [](const QString& inside, const QString& outside) {
                           // Both temporary folders are made in the same parent, so ../ and the
                           // other folder's name reach it without an absolute path.
                           const QByteArray up = "../" + QFile::encodeName(QFileInfo(outside).fileName());
                           Q_UNUSED(inside);
                           return "formquill journal 2\n" + up + "/.formquill-abc\t" + up + "/.formquill-def\t" + up
                               + "/important.conf\nend\n";
                       },
                       "outside its own folder"},
        PlantedJournal{"MovingAPageOverAnother",
                       [](const QString&, const QString&) {
                           // These names all lie inside the folder, so the rule about other
                           // folders doesn't apply; the refusal rests on their being ordinary
                           // pages and not files written aside.
                           return QByteArray("formquill journal 2\nDefault.asp\tEdit.asp\tUpdate.asp\nend\ncommit\n");
                       },
                       "does not write aside"},
        PlantedJournal{"OfAnEarlierFormat",
                       [](const QString& inside, const QString&) {
                           return "formquill journal 1\n" + pathBytes(inside + "/.formquill-abc") + "\t\t"
                               + pathBytes(inside + "/Default.asp") + "\nend\ncommit\n";
                       },
                       "does not begin"},
        PlantedJournal{"WithStatesOutOfOrder",
                       [](const QString&, const QString&) {
                           return QByteArray(
                               "formquill journal 2\n.formquill-abc\t\tDefault.asp\nend\nrollback\ncommit\n");
                       },
                       "state lines"},
        PlantedJournal{"OfAnotherUser",
                       [](const QString&, const QString&) {
                           // Both ownership cases use this same text, so owner alone decides the
                           // reason: here that of the journal, in the next case that of the file
                           // it would move.
                           return QByteArray("formquill journal 2\n.formquill-abc\t\tDefault.asp\nend\ncommit\n");
                       },
                       "belongs to another user", PlantedJournal::NobodysJournal},
        PlantedJournal{"MovingAnotherUsersFile",
                       [](const QString&, const QString&) {
                           return QByteArray("formquill journal 2\n.formquill-abc\t\tDefault.asp\nend\ncommit\n");
                       },
                       "not a file this user wrote", PlantedJournal::NobodysFile}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
