/*
 * Drives the real dialogs that QtPrompter opens and checks what each shows, how keys and buttons
 * answer it, and whether it fits the screen. A prompter call blocks until its dialog closes, so a
 * test first hands whenModalShows a lambda and then makes the call; the lambda runs while the
 * dialog is up, copies what it finds into locals of the test and closes the dialog. The checks
 * come after the call has returned. Those locals start at values that fail the checks, so a dialog
 * that does not appear is a failure and not a silent pass.
 */
#include "app/AppTestSupport.h"

#include "app/prompt/QtPrompter.h"

#include "app/prompt/GeneratedFilesDialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace fq;

namespace {

// The settings OpenFontDialog leaves before it shows the dialog: with the
// effects flag the dialog offers a text colour.
DialogSettings fontSettings()
{
    DialogSettings settings;
    settings.FontName = "MS Sans Serif";
    settings.Flags = cdlCFScreenFonts | cdlCFPrinterFonts | cdlCFEffects;
    return settings;
}

// Gives null when the font dialog or the wanted child is absent, which the caller reports as "no
// font list" or the like. A name other than the two tested here ends at the colour button, found
// by its object name.
QWidget* widgetIn(QDialog* dialog, const QString& where)
{
    auto* fonts = dialog->findChild<QFontDialog*>();
    if (fonts == nullptr)
        return nullptr;
    if (where == "font list")
        return fonts->findChild<QListView*>();
    if (where == "font name box")
        return fonts->findChild<QLineEdit*>();
    return dialog->findChild<QPushButton*>("cmdColour");
}

// What is wrong with where the dialog is: its frame or a visible button
// outside the available area of its screen; empty when all is inside.
QString outsideTheScreen(const QWidget* dialog)
{
    const QRect area = dialog->screen()->availableGeometry();
    QString wrong;
    if (!area.contains(dialog->frameGeometry()))
        wrong += QString("frame %1,%2 %3x%4 ").arg(dialog->frameGeometry().x()).arg(dialog->frameGeometry().y())
                     .arg(dialog->frameGeometry().width()).arg(dialog->frameGeometry().height());
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // Buttons the dialog keeps hidden may lie anywhere, so they do not count.
        if (!button->isVisibleTo(dialog))
            continue;
        // A button's own position is relative to its parent, so it is mapped to screen coordinates
        // before it is compared with the area.
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(shown))
            wrong += "button \"" + button->text() + "\" ";
    }
    // A 900x700 frame at 0,0 on an 800x800 area gives "frame 0,0 900x700 outside 800x800".
    return wrong.isEmpty() ? wrong : wrong + "outside " + QString("%1x%2").arg(area.width()).arg(area.height());
}

} // namespace

// Qt Test runs each private slot as a test; one with a partner ending in _data runs once for each
// row that partner adds, and QFETCH reads the row's columns by name.
class QtPrompterTest : public QObject {
    Q_OBJECT
private slots:
    void escCancelsAndEnterConfirmsTheWholeFontDialog_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Esc in the font list") << "font list" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc in the font name box") << "font name box" << int(Qt::Key_Escape) << false;
        QTest::newRow("Esc on the colour button") << "colour button" << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter in the font list") << "font list" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter in the font name box") << "font name box" << int(Qt::Key_Return) << true;
        // Qt has two codes for Enter: Key_Return on the main keys and Key_Enter on the keypad.
        QTest::newRow("keypad Enter in the font name box") << "font name box" << int(Qt::Key_Enter) << true;
        // Enter here confirms the dialog rather than pressing the button the key was sent to.
        QTest::newRow("Enter on the colour button") << "colour button" << int(Qt::Key_Return) << true;
    }

    void escCancelsAndEnterConfirmsTheWholeFontDialog()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(bool, confirmed);
        bool found = false;
        bool closed = false;
        // Neither Accepted (1) nor Rejected (0), so a result that was not set matches no row.
        int result = -1;
        fqtest::whenModalShows<QDialog>([&](QDialog* dialog) {
            QWidget* target = widgetIn(dialog, where);
            found = target != nullptr;
            if (found)
                QTest::keyClick(target, Qt::Key(key));
            // keyClick delivers the key before it returns, so the dialog's state can be read at
            // once.
            closed = !dialog->isVisible();
            result = dialog->result();
            // A key that left it open must not leave the test waiting.
            if (!closed)
                dialog->done(-1);
        });
        DialogSettings settings = fontSettings();
        QtPrompter prompter;
        const bool answered = prompter.fontDialog(settings);
        // A missing target also leaves closed false, so this check comes first to give the true
        // cause.
        QVERIFY2(found, qPrintable("no " + where));
        QVERIFY2(closed, "the key left the dialog open");
        QCOMPARE(result, confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(answered, confirmed);
    }

    void theColourLabelIsTheMnemonicOfTheColourButton()
    {
        QLabel* label = nullptr;
        QWidget* buddy = nullptr;
        QPushButton* button = nullptr;
        fqtest::whenModalShows<QDialog>([&](QDialog* dialog) {
            for (QLabel* each : dialog->findChildren<QLabel*>()) {
                if (each->text() == "&Colour:")
                    label = each;
            }
            // The buddy is read while the dialog is alive; after the call the three pointers are
            // only compared, not followed.
            if (label != nullptr)
                buddy = label->buddy();
            button = dialog->findChild<QPushButton*>("cmdColour");
            dialog->reject();
        });
        DialogSettings settings = fontSettings();
        QtPrompter prompter;
        QVERIFY(!prompter.fontDialog(settings));
        QVERIFY(label != nullptr);
        QVERIFY(button != nullptr);
        QCOMPARE(buddy, button);
    }

    // A line ends in CR LF, CR or LF wherever a message comes from (a
    // database, a file, the program); each is one line break.
    void aMessagesLineEndsShowAsOneLineBreakEach_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << QString("first\r\nsecond\r\n\r\nfourth");
        QTest::newRow("CR") << QString("first\rsecond\r\rfourth");
        QTest::newRow("LF") << QString("first\nsecond\n\nfourth");
    }

    void aMessagesLineEndsShowAsOneLineBreakEach()
    {
        QFETCH(QString, text);
        QString shown = "not shown";
        QString detail;
        fqtest::whenModalShows<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            detail = box->informativeText();
            box->done(QMessageBox::Ok);
        });
        QtPrompter prompter;
        // The same text goes in as message and as detail, so one row covers both places.
        prompter.message(text, MessageIcon::Exclamation, MessageButtons::Ok, {}, text);
        QCOMPARE(shown, QString("first\nsecond\n\nfourth"));
        QCOMPARE(detail, QString("first\nsecond\n\nfourth"));
    }

    // Changes not yet saved: the buttons say what each does, Save first, and
    // each answer comes back as itself; Esc is Cancel.
    void saveDiscardCancelAnswersAsTheButtonPressed_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("answer");
        QTest::newRow("Save") << int(QMessageBox::Save) << int(MessageAnswer::Save);
        QTest::newRow("Discard") << int(QMessageBox::Discard) << int(MessageAnswer::Discard);
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << int(MessageAnswer::Cancel);
        // No button has the value -1 here; it tells the test to press Esc instead.
        QTest::newRow("Esc") << -1 << int(MessageAnswer::Cancel);
    }

    void saveDiscardCancelAnswersAsTheButtonPressed()
    {
        QFETCH(int, pressed);
        QFETCH(int, answer);
        QStringList buttons;
        QString defaultButton;
        fqtest::whenModalShows<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                buttons << button->text().remove('&');
            if (box->defaultButton())
                defaultButton = box->defaultButton()->text();
            if (pressed < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::StandardButton(pressed))->click();
        });
        QtPrompter prompter;
        const MessageAnswer given =
            prompter.message("Save?", MessageIcon::Question, MessageButtons::SaveDiscardCancel, {});
        QCOMPARE(int(given), answer);
        // The order of the buttons depends on the platform's style, so only the set of them is
        // compared.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Cancel", "Discard", "Save"}));
        // The text may still hold its mnemonic mark, as in "&Save", hence contains and not
        // equality.
        QVERIFY2(defaultButton.contains("Save"), qPrintable(defaultButton));
    }

    // The offscreen screen is small (800 x 800): each of these dialogs has
    // more to show than it holds.
    void everyDialogFitsTheScreen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("files to write") << "files to write";
        QTest::newRow("message of many lines") << "message";
        QTest::newRow("input with a long prompt") << "input";
        QTest::newRow("data link") << "data link";
        QTest::newRow("font") << "font";
    }

    void everyDialogFitsTheScreen()
    {
        QFETCH(QString, dialog);
        QString wrong = "not shown";
        fqtest::whenModalShows<QDialog>([&](QDialog* shown) {
            // The window manager's last word on the frame comes after showing.
            if (!QTest::qWaitFor([&] { return outsideTheScreen(shown).isEmpty(); }, 2000))
                qWarning("the dialog is still outside the screen");
            // Measured again after the wait, so a dialog that settled in time gives an empty text
            // and one that did not gives the details.
            wrong = outsideTheScreen(shown);
            shown->done(QDialog::Rejected);
        });
        QtPrompter prompter;
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << QString("Line %1 of what there is to say").arg(i);
        if (dialog == "files to write") {
            std::vector<PlannedComparison> files;
            for (int i = 0; i < 200; ++i)
                files.push_back({{QString("/tmp/site/page%1.asp").arg(i), "x\r\n"}, PlannedStatus::Changed,
                                 "--- a\n+++ b\n@@ -1 +1 @@\n-y\n+x\n"});
            prompter.previewGeneratedFiles(files);
        } else if (dialog == "message") {
            // Joined with CR (13), which the message box shows as line breaks; unbroken text would
            // not test the height.
            prompter.message(lines.join(QChar(13)), MessageIcon::Information, MessageButtons::YesNo, {});
        } else if (dialog == "input") {
            prompter.input(lines.join('\n'), {}, {});
        } else if (dialog == "data link") {
            prompter.dataLink();
        } else {
            // Any other row name ends here, so a new dialog needs its own branch above.
            DialogSettings settings = fontSettings();
            prompter.fontDialog(settings);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

// The test class is declared in this source file, so the moc output included below is what
// supplies its meta-object code.
QTEST_MAIN(QtPrompterTest)
#include "QtPrompter_test.moc"
