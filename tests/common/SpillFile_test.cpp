/*
 * Checks SpillFile, a temporary file that is appended to and read back through memory mappings.
 * The file disappears with its object, while a mapping already handed out stays readable. Files
 * left by a process that died are cleared by removeOrphanedSpillFiles, which must spare those
 * still in use.
 */
#include "common/SpillFile.h"

#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Finds spill files by their prefix alone, so it counts orphans and files in use alike.
QStringList spillFiles(const QString& folder)
{
    return QDir(folder).entryList({QString(fq::SpillFilePrefix) + "*"}, QDir::Files);
}

TEST(SpillFile, WhatIsAppendedIsMappedBackAtAnyOffset)
{
    QTemporaryDir folder;
    fq::SpillFile file(folder.path());
    // Pieces that straddle page boundaries, so mappings start between pages.
    std::string first(5000, 'a');
    std::string second(9000, 'b');
    // Marks both ends of the second piece, so a mapping shifted by a single byte would show.
    second[0] = 'B';
    second.back() = 'Z';
    // append returns the offset at which the piece begins, which is what map expects later: 0,
    // then 5000, with 14000 as the final size.
    EXPECT_EQ(file.append(first.data(), static_cast<qint64>(first.size())), 0);
    EXPECT_EQ(file.append(second.data(), static_cast<qint64>(second.size())), 5000);
    EXPECT_EQ(file.size(), 14000);

    const auto mapped = file.map(5000, 9000);
    EXPECT_EQ(std::string(mapped.get(), 9000), second);
    // These two bytes are the last of the first piece and the first of the second.
    EXPECT_EQ(std::string(file.map(4999, 2).get(), 2), "aB");
    // 13999 + 2 is one byte past the end at 14000, so it must throw and not map a shorter piece.
    EXPECT_THROW(file.map(13999, 2), fq::Error);
}

TEST(SpillFile, GoesWhenClosedAndAMappingOutlivesIt)
{
    QTemporaryDir folder;
    std::shared_ptr<const char> mapped;
    {
        fq::SpillFile file(folder.path());
        EXPECT_TRUE(QFile::exists(file.path()));
        EXPECT_TRUE(QFileInfo(file.path()).fileName().startsWith(fq::SpillFilePrefix));
        file.append("kept", 4);
        mapped = file.map(0, 4);
    }
    EXPECT_TRUE(spillFiles(folder.path()).isEmpty());
    // On POSIX systems the data of a deleted file stays until its last mapping is gone.
    EXPECT_EQ(std::string(mapped.get(), 4), "kept");
}

TEST(SpillFile, AnOrphanLeftByACrashIsRemovedAndOneInUseIsNot)
{
    QTemporaryDir folder;
    // A process that dies without its destructors, as a crash would.
    const pid_t child = fork();
    if (child == 0) {
        // Never deleted, and _exit runs no destructors, so the file outlives its process.
        auto* orphan = new fq::SpillFile(folder.path());
        orphan->append("rows", 4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(spillFiles(folder.path()).size(), 1);

    // Has the same prefix as the orphan in the same folder, so the name alone cannot tell which of
    // them may go.
    fq::SpillFile inUse(folder.path());
    QFile unrelated(folder.path() + "/notes.txt");
    ASSERT_TRUE(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();

    EXPECT_EQ(fq::removeOrphanedSpillFiles(folder.path()), 1);
    EXPECT_EQ(spillFiles(folder.path()), QStringList{QFileInfo(inUse.path()).fileName()});
    EXPECT_TRUE(QFile::exists(unrelated.fileName()));
}

TEST(SpillFile, AFolderThatCannotBeWrittenIsReportedByName)
{
    try {
        fq::SpillFile file("/nonexistent/folder");
        FAIL() << "created a file in a folder that does not exist";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains("/nonexistent/folder")) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains("No such file or directory")) << e.description().toStdString();
    }
}

} // namespace
