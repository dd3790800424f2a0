/*
 * Tests the dialog that previews generated files against what is on disk, and the prompter call
 * that turns it into a yes or no. Real files are written to a temporary folder and compareWithDisk
 * classes each planned file as unchanged, changed or new and supplies its diff. The dialog lists
 * these comparisons, and selecting a row puts that file's diff, or a sentence saying it is
 * unchanged, in the text pane. The last test runs the dialog modally through QtPrompter, where
 * only Write or Enter may give true.
 */
#include "app/AppTestSupport.h"

#include "app/prompt/GeneratedFilesDialog.h"
#include "app/prompt/QtPrompter.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtTest>

using namespace fq;
using fqtest::writeFile;

namespace {

// Three files against a folder: one as on disk, one with a line changed,
// one not there yet.
struct ThreeFiles {
    // Deletes the folder when the struct goes out of scope, so a ThreeFiles has to outlive
    // whatever still reads its files.
    QTemporaryDir dir;
    std::vector<PlannedComparison> comparisons;

    ThreeFiles()
    {
        writeFile(dir.filePath("same.asp"), "one\r\ntwo\r\n");
        // The old line begins with "--" on purpose: with the diff's own minus sign it becomes "---
        // two", which starts just like the header line "--- path".
        writeFile(dir.filePath("edited.asp"), "one\r\n-- two\r\nthree\r\n");
        comparisons = compareWithDisk(std::vector<GeneratedFile>{
            {dir.filePath("same.asp"), "one\r\ntwo\r\n"},
            {dir.filePath("edited.asp"), "one\r\n2\r\nthree\r\n"},
            {dir.filePath("fresh.asp"), "alpha\r\nbeta\r\n"},
        });
    }
};

QStringList rowsOf(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
    return rows;
}

// The background the highlighter gave the start of a line of the diff pane.
QColor backgroundOfLine(const QPlainTextEdit* edit, const QString& line)
{
    QCoreApplication::processEvents();  // the highlighter may wait for the event loop
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() != line)
            continue;
        // A syntax highlighter stores its colours as extra formats on the block's layout, not in
        // the document's text, so they have to be read from there.
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (range.start == 0 && range.format.hasProperty(QTextFormat::BackgroundBrush))
                return range.format.background().color();
        }
        // The first line with this text decides. An invalid colour means that it has no background
        // at its start, and the same is returned when no line matches.
        return {};
    }
    return {};
}

} // namespace

class GeneratedFilesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryFileAndOpensOnTheFirstThatWouldChange()
    {
        ThreeFiles t;
        GeneratedFilesDialog dialog(t.comparisons);
        QCOMPARE(dialog.windowTitle(), QString("Files to write"));
        QCOMPARE(rowsOf(dialog.lstFiles), (QStringList{"unchanged " + t.dir.filePath("same.asp"),
                                                       "changed " + t.dir.filePath("edited.asp"),
                                                       "new " + t.dir.filePath("fresh.asp")}));
        QCOMPARE(dialog.lblSummary->text(), QString("3 files to write: 1 new, 1 changed, 1 unchanged."
                                                    " Nothing is written until you choose Write."));
        // Row 0 is unchanged, so the dialog opens on row 1, the first with something to show.
        QCOMPARE(dialog.lstFiles->indexOfTopLevelItem(dialog.lstFiles->currentItem()), 1);
        // The pane's text lacks the final line break that the diff ends with, so it is added back
        // for the comparison.
        QCOMPARE(dialog.txtDiff->toPlainText() + "\n", t.comparisons[1].diff);
        QVERIFY(dialog.txtDiff->isReadOnly());
        // Monospaced as the reader sees it: narrow and wide characters take
        // the same room, whatever fontconfig says of the face.
        const QFontMetricsF metrics(dialog.txtDiff->font());
        for (const QChar c : QStringLiteral("il.|-+@mW"))
            QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QChar('M')));
        QVERIFY(dialog.isSizeGripEnabled());

        dialog.lstFiles->setCurrentItem(dialog.lstFiles->topLevelItem(0));
        QCOMPARE(dialog.txtDiff->toPlainText(),
                 t.dir.filePath("same.asp")
                     + " is unchanged: it already holds what would be written, the stamp line aside.");
        dialog.lstFiles->setCurrentItem(dialog.lstFiles->topLevelItem(2));
        // Skips the two header lines. For a file not there yet the old side of the hunk is empty,
        // "-0,0", and both new lines count as added, "+1,2".
        QCOMPARE(dialog.txtDiff->toPlainText().split('\n').mid(2),
                 (QStringList{"@@ -0,0 +1,2 @@", "+alpha", "+beta"}));
    }

    void addedAndRemovedLinesAreColoured()
    {
        ThreeFiles t;
        GeneratedFilesDialog dialog(t.comparisons);
        const QPlainTextEdit* diff = dialog.txtDiff;
        // The second line went from "-- two" to "2", so the diff holds "--- two" as removed and
        // "+2" as added.
        const QColor added = backgroundOfLine(diff, "+2");
        const QColor removed = backgroundOfLine(diff, "--- two");
        QVERIFY(added.isValid() && removed.isValid());
        // Only the dominance of green or red is tested, which leaves the exact shades free to
        // change.
        QVERIFY2(added.green() > added.red(), qPrintable(added.name()));
        QVERIFY2(removed.red() > removed.green(), qPrintable(removed.name()));
        // The header's "--- path" is not a removed line, nor the unchanged line one.
        QVERIFY(!backgroundOfLine(diff, "--- " + t.dir.filePath("edited.asp")).isValid());
        QVERIFY(!backgroundOfLine(diff, " one").isValid());
    }

    void withNothingToChangeTheFirstFileIsShown()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.htm"), "a\r\n");
        GeneratedFilesDialog dialog(compareWithDisk(std::vector<GeneratedFile>{{dir.filePath("a.htm"), "a\r\n"}}));
        // Nothing would change here, so the selection falls back to the first row.
        QCOMPARE(dialog.lstFiles->indexOfTopLevelItem(dialog.lstFiles->currentItem()), 0);
        QVERIFY(dialog.txtDiff->toPlainText().contains(" is unchanged"));
        QCOMPARE(dialog.lblSummary->text(),
                 QString("1 file to write: 1 unchanged. Nothing is written until you choose Write."));
    }

    void writeIsTheOnlyYes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("written");
        QTest::newRow("Write") << "Write" << true;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("Esc") << "Esc" << false;
    }

    void writeIsTheOnlyYes()
    {
        QFETCH(QString, how);
        QFETCH(bool, written);
        ThreeFiles t;
        QStringList buttons;
        bool shown = false;
        // Has to be set up before previewGeneratedFiles, which does not return until the dialog is
        // closed.
        fqtest::whenModalShows<GeneratedFilesDialog>([&](GeneratedFilesDialog* dialog) {
            shown = true;
            // The labels are collected before any button is pressed, while the dialog is still
            // open.
            for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
                buttons << button->text();
            if (how == "Write")
                dialog->cmdWrite->click();
            else if (how == "Cancel")
                dialog->cmdCancel->click();
            else
                QTest::keyClick(dialog->lstFiles, how == "Esc" ? Qt::Key_Escape : Qt::Key_Return);
            // Closes a dialog that ignored the input, so that the test fails instead of hanging.
            if (dialog->isVisible())
                dialog->done(-1);
        });
        QtPrompter prompter;
        QCOMPARE(prompter.previewGeneratedFiles(t.comparisons), written);
        QVERIFY(shown);
        // The order of the buttons in a QDialogButtonBox follows the platform's style, so they are
        // sorted before being compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Write"}));
    }
};

QTEST_MAIN(GeneratedFilesDialogTest)
#include "GeneratedFilesDialog_test.moc"
