/*
 * Appends bytes to a file in a temporary folder, maps them back, and checks what the folder holds
 * while the file is open, after it closes and after a process ends abruptly. A directory listing
 * shows names, while openFilesIn also finds the open file that has none. Tests that look into a
 * folder make their own, so it starts empty.
 */
#include "common/SpillFile.h"

#include "common/Error.h"
#include "support/OpenFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Hidden and System are included so that a dot file or special file left behind would show up too.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(SpillFile, WhatIsAppendedIsMappedBackAtAnyOffset)
{
    QTemporaryDir folder;
    fq::SpillFile file(folder.path());
    // Pieces that straddle page boundaries, so mappings start between pages.
    std::string first(5000, 'a');
    std::string second(9000, 'b');
    second[0] = 'B';
    second.back() = 'Z';
    EXPECT_EQ(file.append(first.data(), static_cast<qint64>(first.size())), 0);
    EXPECT_EQ(file.append(second.data(), static_cast<qint64>(second.size())), 5000);
    EXPECT_EQ(file.size(), 14000);

    const auto mapped = file.map(5000, 9000);
    EXPECT_EQ(std::string(mapped.get(), 9000), second);
    // Byte 4999 is the last 'a' and byte 5000 the 'B', so this range spans both appends.
    EXPECT_EQ(std::string(file.map(4999, 2).get(), 2), "aB");
    // The last byte is at 13999, so two bytes from there pass the end; the range must be refused,
    // not shortened.
    EXPECT_THROW(file.map(13999, 2), fq::Error);
}

// The file has no name in its folder while it is open, and goes when it
// closes; a mapping outlives it.
TEST(SpillFile, HasNoNameInItsFolderAndGoesWhenClosedWhileAMappingOutlivesIt)
{
    QTemporaryDir folder;
    // Declared outside the block so that it is still held after the file's destructor has run.
    std::shared_ptr<const char> mapped;
    {
        fq::SpillFile file(folder.path());
        EXPECT_EQ(file.folder(), folder.path());
        file.append("kept", 4);
        mapped = file.map(0, 4);
        EXPECT_EQ(namesIn(folder.path()), QStringList());
        EXPECT_EQ(fqtest::openFilesIn(folder.path()).size(), 1);
    }
    EXPECT_EQ(namesIn(folder.path()), QStringList());
    EXPECT_EQ(fqtest::openFilesIn(folder.path()), QStringList());
    EXPECT_EQ(std::string(mapped.get(), 4), "kept");
}

TEST(SpillFile, AProcessEndedWithoutItsDestructorsLeavesNothingInTheFolder)
{
    QTemporaryDir folder;
    // As a crash would end it.
    const pid_t child = fork();
    if (child == 0) {
        auto* orphan = new fq::SpillFile(folder.path());
        orphan->append("rows", 4);
        // _exit runs no destructors, and the exit code carries the result to the parent, which
        // would not see a failed EXPECT in the child.
        _exit(namesIn(folder.path()).isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the open file had a name in the folder";
    EXPECT_EQ(namesIn(folder.path()), QStringList());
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
