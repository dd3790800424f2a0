#include "app/AppTestSupport.h"

#include "app/prompt/QtPrompter.h"

#include <QDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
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

} // namespace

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
        QTest::newRow("keypad Enter in the font name box") << "font name box" << int(Qt::Key_Enter) << true;
        QTest::newRow("Enter on the colour button") << "colour button" << int(Qt::Key_Return) << true;
    }

    void escCancelsAndEnterConfirmsTheWholeFontDialog()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(bool, confirmed);
        bool found = false;
        bool closed = false;
        int result = -1;
        fqtest::whenModalShows<QDialog>([&](QDialog* dialog) {
            QWidget* target = widgetIn(dialog, where);
            found = target != nullptr;
            if (found)
                QTest::keyClick(target, Qt::Key(key));
            closed = !dialog->isVisible();
            result = dialog->result();
            // A key that left it open must not leave the test waiting.
            if (!closed)
                dialog->done(-1);
        });
        DialogSettings settings = fontSettings();
        QtPrompter prompter;
        const bool answered = prompter.fontDialog(settings);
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
};

QTEST_MAIN(QtPrompterTest)
#include "QtPrompter_test.moc"
