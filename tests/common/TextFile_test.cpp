/*
 * Checks WriteTextFile against real files: the bytes written, the replacement of an old file and
 * the result for paths that cannot be written. Each test gets its own temporary folder from the
 * fixture and reads files back as raw bytes, so line ends and encoding are compared exactly. The
 * last test changes limits of the whole process and has to restore them.
 */
#include "common/TextFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

using fqtest::readBytes;

class WriteTextFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    QTemporaryDir folder;
};

TEST_F(WriteTextFileTest, CreatesTheFileWithTheTextAndNoLineEndAdded)
{
    ASSERT_TRUE(fq::WriteTextFile(path("log.txt"), "select 1\r\nOK"));
    EXPECT_EQ(QByteArray("select 1\r\nOK"), readBytes(path("log.txt")));
}

TEST_F(WriteTextFileTest, ReplacesAnExistingFileWhole)
{
    fqtest::writeBytes(path("log.txt"), "a much longer old text that must not survive");
    ASSERT_TRUE(fq::WriteTextFile(path("log.txt"), "new"));
    EXPECT_EQ(QByteArray("new"), readBytes(path("log.txt")));
}

TEST_F(WriteTextFileTest, EmptyTextGivesAnEmptyFile)
{
    ASSERT_TRUE(fq::WriteTextFile(path("empty.txt"), ""));
    EXPECT_TRUE(QFile::exists(path("empty.txt")));
    // QFile gives size 0 for a missing file too, so the existence check has to come first.
    EXPECT_EQ(0, QFile(path("empty.txt")).size());
}

TEST_F(WriteTextFileTest, WritesTheLocaleEncoding)
{
    ASSERT_TRUE(fq::WriteTextFile(path("utf8.txt"), QString::fromUtf8("Émilie")));
    EXPECT_EQ(QByteArray("\xC3\x89milie"), readBytes(path("utf8.txt")));
}

TEST_F(WriteTextFileTest, AnUnwritablePathGivesFalse)
{
    // A folder below a regular file cannot be created, even by root.
    fqtest::writeBytes(path("file"), "x");
    EXPECT_FALSE(fq::WriteTextFile(path("file") + "/log.txt", "text"));
    EXPECT_FALSE(fq::WriteTextFile(path("no such folder") + "/log.txt", "text"));
    EXPECT_FALSE(fq::WriteTextFile(folder.path(), "text"));  // a folder, not a file
    EXPECT_EQ(QByteArray("x"), readBytes(path("file")));
}

TEST_F(WriteTextFileTest, AFailedWriteLeavesTheExistingFileIntact)
{
    fqtest::writeBytes(path("log.txt"), "old text");
    // A file-size limit makes the write fail part way, whoever runs the test.
    struct rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write return an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old one can be restored without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool written = fq::WriteTextFile(path("log.txt"), QString(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(QByteArray("old text"), readBytes(path("log.txt")));
    // Hidden files are listed too, so a leftover partial file would show.
    EXPECT_EQ(QStringList{"log.txt"}, QDir(folder.path()).entryList(QDir::Files | QDir::Hidden));
}

} // namespace
