#include "app/controls/CommonDialog.h"
#include "app/prompt/QtPrompter.h"
#include "support/ScriptedPrompter.h"

#include <QtTest>

using namespace fq;

class CommonDialogTest : public QObject {
    Q_OBJECT
private slots:
    void cancelYieldsNothingAlsoOnFirstUse()
    {
        ScriptedPrompter prompter;
        prompter.answerFile({});
        prompter.answerFile({});
        prompter.cancelFont();
        prompter.cancelColor();
        CommonDialog dialog(prompter);
        QCOMPARE(OpenFileOpenDialog(dialog), QString());
        QCOMPARE(OpenFileSaveDialog(dialog), QString());
        QCOMPARE(OpenFontDialog(dialog), nullptr);
        QCOMPARE(OpenColorDialog(dialog), nullptr);
        QVERIFY(dialog.CancelError);
        QVERIFY(prompter.allAnswersUsed());
        QVERIFY(prompter.unexpected().isEmpty());
    }

    void theFileWrappersReturnTheChosenPathAndKeepTheSettings()
    {
        ScriptedPrompter prompter;
        prompter.answerFile("/tmp/out.txt");
        prompter.answerFile("/tmp/in.mdb");
        CommonDialog dialog(prompter);
        dialog.Filter = "Text (*.txt)|*.txt|All types|*.*";
        dialog.InitDir = "/tmp";
        QCOMPARE(OpenFileSaveDialog(dialog), QString("/tmp/out.txt"));
        QCOMPARE(OpenFileOpenDialog(dialog), QString("/tmp/in.mdb"));
        // The second dialog opened on what the first left behind.
        const DialogSettings& second = prompter.asked()[1].settings;
        QCOMPARE(second.FileName, QString("/tmp/out.txt"));
        QCOMPARE(second.Filter, QString("Text (*.txt)|*.txt|All types|*.*"));
        QCOMPARE(second.InitDir, QString("/tmp"));
        QCOMPARE(prompter.asked()[0].kind, ScriptedPrompter::Kind::FileSave);
        QCOMPARE(prompter.asked()[1].kind, ScriptedPrompter::Kind::FileOpen);
    }

    void theFontDialogOpensOnMsSansSerifWithFlags259()
    {
        ScriptedPrompter prompter;
        prompter.answerFont([](DialogSettings& d) {
            d.FontName = "DejaVu Sans";
            d.FontSize = 12;
            d.FontBold = true;
        });
        prompter.answerFont();
        CommonDialog dialog(prompter);
        QCOMPARE(dialog.Flags, 0L);
        QCOMPARE(OpenFontDialog(dialog), &dialog);
        QCOMPARE(dialog.FontName, QString("DejaVu Sans"));
        QCOMPARE(OpenFontDialog(dialog), &dialog);
        const DialogSettings& second = prompter.asked()[1].settings;
        QCOMPARE(second.FontName, QString("MS Sans Serif"));  // set again before every show
        QCOMPARE(second.FontSize, 12.0);                      // the rest as last held
        QVERIFY(second.FontBold);
        QCOMPARE(second.Flags, 259L);
        QCOMPARE(dialog.Flags, 259L);
    }

    void saveAsksBeforeReplacingOnlyAfterAFontDialog()
    {
        ScriptedPrompter prompter;
        prompter.answerFile("/tmp/a.txt");
        prompter.answerFont();
        prompter.answerFile("/tmp/a.txt");
        prompter.answerColor(Qt::red);
        CommonDialog dialog(prompter);
        OpenFileSaveDialog(dialog);
        OpenFontDialog(dialog);
        OpenFileSaveDialog(dialog);
        OpenColorDialog(dialog);
        QVERIFY(!prompter.asked()[0].settings.confirmsOverwrite());
        QVERIFY(prompter.asked()[2].settings.confirmsOverwrite());
        // And the colour dialog then starts from the control's colour.
        QVERIFY(prompter.asked()[3].settings.startsFromColor());
    }

    void theColourIsOneSettingForBothDialogs()
    {
        ScriptedPrompter prompter;
        prompter.answerColor(QColor(1, 2, 3));
        prompter.answerFont();
        CommonDialog dialog(prompter);
        OpenColorDialog(dialog);
        OpenFontDialog(dialog);
        QCOMPARE(prompter.asked()[1].settings.Color, QColor(1, 2, 3));
        QCOMPARE(dialog.Color, QColor(1, 2, 3));
    }

    void withoutCancelErrorACancelRaisesNothing()
    {
        ScriptedPrompter prompter;
        prompter.answerFile({});
        prompter.answerFile({});
        CommonDialog dialog(prompter);
        dialog.ShowOpen();
        dialog.CancelError = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, dialog.ShowOpen());
    }

    void messageBoxesCarryTheApplicationsTitleUnlessGivenOne()
    {
        ScriptedPrompter prompter;
        prompter.answerMessage(MessageAnswer::Ok);
        prompter.answerMessage(MessageAnswer::Ok);
        prompter.message("a", MessageIcon::Information, MessageButtons::Ok, {});
        prompter.message("b", MessageIcon::Exclamation, MessageButtons::Ok, "URL Failed");
        QCOMPARE(prompter.asked()[0].title, QString("Formquill"));
        QCOMPARE(prompter.asked()[1].title, QString("URL Failed"));
    }

    void filtersBecomeQtNameFilters()
    {
        QCOMPARE(qtNameFilters("Text (*.txt)|*.txt|All types|*.*"),
                 QStringList({"Text (*.txt)", "All types (*.*)"}));
        QCOMPARE(qtNameFilters("SQLite|*.db;*.sqlite"), QStringList({"SQLite (*.db *.sqlite)"}));
        QVERIFY(qtNameFilters({}).isEmpty());
    }
};

QTEST_MAIN(CommonDialogTest)
#include "CommonDialog_test.moc"
