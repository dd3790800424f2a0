/*
 * Checks how planned generator output is compared with the files on disk and how a whole plan is
 * written. A planned file pairs a target path with its bytes, and comparing it gives a status and
 * a diff, in which a stamp that differs only in version or time counts as no change. The last test
 * takes one plan from an empty folder through a failed write and a full write to a comparison that
 * finds nothing to change.
 */
#include "codegen/GenerationPreview.h"
#include "codegen/Generators.h"
#include "codegen/WriteFiles.h"
#include "common/Error.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fq::PlannedStatus;
using fqtest::readBytes;
using fqtest::writeBytes;

class GenerationPreview : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // folder that could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // GoogleTest builds a new fixture for each test, so files never carry over from one test to
    // the next.
    QTemporaryDir dir;
};

struct StatusCase {
    const char* what;
    const char* onDisk;  // nullptr: no file
    const char* planned;
    PlannedStatus status;
};

TEST_F(GenerationPreview, StatusAgainstTheDisk)
{
    const StatusCase cases[] = {
        {"no file", nullptr, "a\r\n", PlannedStatus::New},
        {"same bytes", "a\r\nb\r\n", "a\r\nb\r\n", PlannedStatus::Unchanged},
        {"a line differs", "a\r\nb\r\n", "a\r\nc\r\n", PlannedStatus::Changed},
        {"a line more", "a\r\n", "a\r\nb\r\n", PlannedStatus::Changed},
        {"only the HTML stamp's time", "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->\r\nx\r\n",
         "<!-- Formquill 1.1.2 2026/12/15 10:00:00-->\r\nx\r\n", PlannedStatus::Unchanged},
        {"only the versioned stamp", "<!-- Formquill Version 1.0.0 2025/01/01 00:00:00-->\r\n",
         "<!-- Formquill Version 1.1.2 2026/12/15 10:00:00-->\r\n", PlannedStatus::Unchanged},
        {"only the form stamp", "a\r\n''Formquill 2026/03/04 05:06:07\r\n", "a\r\n''Formquill 2026/12/15 10:00:00\r\n",
         PlannedStatus::Unchanged},
        {"a stamp and a line", "''Formquill 2026/03/04 05:06:07\r\na\r\n", "''Formquill 2026/12/15 10:00:00\r\nb\r\n",
         PlannedStatus::Changed},
        {"a stamp where the new file has none", "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->\r\n", "x\r\n",
         PlannedStatus::Changed},
        {"LF line ends on disk", "a\nb\n", "a\r\nb\r\n", PlannedStatus::Changed},
        {"no line end after the last line", "a\r\nb", "a\r\nb\r\n", PlannedStatus::Changed},
    };
    for (const StatusCase& c : cases) {
        const QString target = path("file.asp");
        // The rows share one path: without this, a row with no file would see the one an earlier
        // row wrote.
        QFile::remove(target);
        if (c.onDisk)
            writeBytes(target, c.onDisk);
        const fq::PlannedComparison comparison = fq::compareWithDisk(fq::GeneratedFile{target, c.planned});
        EXPECT_EQ(comparison.status, c.status) << c.what;
        // The diff must be empty exactly when the status is Unchanged, so even a difference in
        // line ends alone has to show up in it.
        EXPECT_EQ(comparison.diff.isEmpty(), c.status == PlannedStatus::Unchanged) << c.what;
    }
}

TEST_F(GenerationPreview, TheDiffIsUnifiedAndLeavesTheStampAside)
{
    const QString target = path("Report.asp");
    writeBytes(target, "<!-- Formquill 1.1.2 2026/03/04 05:06:07-->\r\none\r\ntwo\r\nthree\r\n");
    const fq::PlannedComparison changed = fq::compareWithDisk(
        fq::GeneratedFile{target, "<!-- Formquill 1.1.2 2026/12/15 10:00:00-->\r\none\r\n2\r\nthree\r\n\xe9\r\n"});
    // The hunk counts 4 old lines (three of context and "two") and 5 new ones (the same three, "2"
    // and the accented letter). The stamp is a context line carrying the planned time, and the
    // byte E9 comes out as U+00E9.
    EXPECT_EQ(changed.diff, "--- " + target + "\n+++ " + target + " (generated)\n"
                                "@@ -1,4 +1,5 @@\n"
                                " <!-- Formquill 1.1.2 2026/12/15 10:00:00-->\n"
                                " one\n"
                                "-two\n"
                                "+2\n"
                                " three\n"
                                "+\u00e9\n");

    // With no file on disk the old side is /dev/null with range 0,0, and the new path has no
    // "(generated)" after it.
    const fq::PlannedComparison added = fq::compareWithDisk(fq::GeneratedFile{path("new.asp"), "a\r\nb\r\n"});
    EXPECT_EQ(added.diff, "--- /dev/null\n+++ " + path("new.asp") + "\n@@ -0,0 +1,2 @@\n+a\n+b\n");
}

// Planning writes nothing; writing the plan puts every file in place, and a
// plan that cannot be written whole leaves every target as it was.
TEST_F(GenerationPreview, APlanIsWrittenWholeOrNotAtAll)
{
    const fq::Recordset recordset = fqtest::fieldsRecordset({{"id", fq::adInteger, 4}}, "select * from t");
    const std::vector<fq::GeneratedFile> planned =
        fq::planGenerator(*fq::findGeneratorKind("asp-edit-site"), "DSN=x", recordset, dir.path(),
                          fqtest::fixedContext());
    EXPECT_EQ(planned.size(), 12u);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    writeBytes(path("Edit.asp"), "mine\r\n");
    std::vector<fq::GeneratedFile> broken = planned;
    // This folder does not exist, so the entry cannot be written. It stands last, so files put in
    // place one by one would already be there when it fails.
    broken.push_back(fq::GeneratedFile{path("missing/folder/x.asp"), "x\r\n"});
    EXPECT_THROW(fq::writeFiles(broken), fq::Error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Edit.asp"});
    EXPECT_EQ(readBytes(path("Edit.asp")), "mine\r\n");

    fq::writeFiles(planned);
    for (const fq::GeneratedFile& file : planned)
        EXPECT_EQ(readBytes(file.path), file.bytes) << file.path.toStdString();
    const std::vector<fq::PlannedComparison> again = fq::compareWithDisk(planned);
    EXPECT_FALSE(fq::anyChange(again));
}

} // namespace
