/*
 * Checks the common dialog control and its wrapper functions without showing a window. A test
 * queues answers on a ScriptedPrompter, makes the dialog calls that use them up in the same order,
 * and then reads from asked() the settings each dialog was opened with. The control keeps one set
 * of settings for all kinds of dialog, so many checks look at a later request for what an earlier
 * one left behind. The rest cover the filter translation, message titles and the folder taken from
 * a connection string.
 */
#include "app/controls/CommonDialog.h"
#include "app/prompt/QtPrompter.h"
#include "support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fq;

class CommonDialogTest : public QObject {
    Q_OBJECT
private slots:
    void cancelYieldsNothingAlsoOnFirstUse()
    {
        ScriptedPrompter prompter;
        // Answers are used in the order queued, so these four must match the calls below: open,
        // save, font, colour. An empty path is a cancelled file dialog.
        prompter.answerFile({});
        prompter.answerFile({});
        prompter.cancelFont();
        prompter.cancelColor();
        CommonDialog dialog(prompter);
        QCOMPARE(OpenFileOpenDialog(dialog), QString());
        QCOMPARE(OpenFileSaveDialog(dialog), QString());
        QCOMPARE(OpenFontDialog(dialog), nullptr);
        QCOMPARE(OpenColorDialog(dialog), nullptr);
        // The control starts with this false, as the bare ShowOpen test further down relies on.
        // The wrappers switch it on and turn the cancel into an empty string or a null pointer.
        QVERIFY(dialog.CancelError);
        // A wrapper that returned empty without asking would pass the comparisons above, so the
        // use of the script is checked too.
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
        // This is also the folder of the first chosen file. Choosing a file moves InitDir to its
        // folder, so another folder here would change what the second dialog is expected to open
        // on.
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
        // The chosen font stays on the control after the dialog; the default name replaces it only
        // when the next font dialog is about to open.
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
        // The font dialog sits between two saves to the same path, so the only difference between
        // requests 0 and 2 is what it left on the control.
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
        // Queued without a change, so the font dialog is accepted as offered and the colour
        // checked at the end is still the one from the colour dialog.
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
        // One cancel for each setting of CancelError. ShowOpen is called directly because the
        // wrappers turn CancelError on and catch the cancel themselves.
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
        // An empty title asks for the default, and asked() records the title after that default is
        // filled in.
        prompter.message("a", MessageIcon::Information, MessageButtons::Ok, {});
        prompter.message("b", MessageIcon::Exclamation, MessageButtons::Ok, "URL Failed");
        QCOMPARE(prompter.asked()[0].title, QString("Formquill"));
        QCOMPARE(prompter.asked()[1].title, QString("URL Failed"));
    }

    void filtersBecomeQtNameFilters()
    {
        // The text is pairs of label and patterns. A label that already shows its pattern, "Text
        // (*.txt)", is not given it twice, while "All types" gains " (*.*)".
        QCOMPARE(qtNameFilters("Text (*.txt)|*.txt|All types|*.*"),
                 QStringList({"Text (*.txt)", "All types (*.*)"}));
        // The ";" between patterns becomes a space inside the parentheses.
        QCOMPARE(qtNameFilters("SQLite|*.db;*.sqlite"), QStringList({"SQLite (*.db *.sqlite)"}));
        QVERIFY(qtNameFilters({}).isEmpty());
    }

    void theFirstFileDialogStartsInTheDatabasesFolder_data()
    {
        // %1 stands for a database file that exists.
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<bool>("inDatabaseFolder");  // else the user's home
        QTest::newRow("SQLite") << "Provider=SQLite;Data Source=%1" << true;
        QTest::newRow("ODBC, Database") << "Driver=SQLite3;Database=%1" << true;
        QTest::newRow("ODBC, DBQ in braces") << "Driver={MDBTools};DBQ={%1}" << true;
        QTest::newRow("Access") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1" << true;
        // Here Database names a database on a server and not a file, so there is no folder to take
        // and the home folder is used, as for a file that does not exist.
        QTest::newRow("a server's database") << "Driver={PostgreSQL Unicode};Server=db;Database=shop" << false;
        QTest::newRow("a file that is not there") << "Provider=SQLite;Data Source=/nowhere/gone.db" << false;
        QTest::newRow("a data source name alone") << "DSN=shop" << false;
        QTest::newRow("malformed") << "Driver={x;Database=%1" << false;
        QTest::newRow("no connection") << "" << false;
    }

    void theFirstFileDialogStartsInTheDatabasesFolder()
    {
        QFETCH(QString, connectionString);
        QFETCH(bool, inDatabaseFolder);
        QTemporaryDir dir;
        // The blank in the folder's name checks that a path with a space comes through the
        // connection string whole.
        QVERIFY(QDir(dir.path()).mkdir("my data"));
        const QString database = dir.filePath("my data/shop.db");
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ScriptedPrompter prompter;
        CommonDialog dialog(prompter);
        // The path is filled in here because the temporary folder is not known when the rows are
        // made. Rows without %1 skip arg(), which would print a warning about the missing place
        // marker.
        startInDatabaseFolder(dialog, connectionString.contains("%1") ? connectionString.arg(database)
                                                                       : connectionString);
        QCOMPARE(dialog.InitDir, inDatabaseFolder ? dir.filePath("my data") : QDir::homePath());
    }

    void laterFileDialogsStartWhereTheLastOneEnded()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath("shop.db");
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ScriptedPrompter prompter;
        prompter.answerFile("/other/place/out.txt");
        prompter.answerFile({});
        prompter.answerFile("/third/in.sql");
        CommonDialog dialog(prompter);
        startInDatabaseFolder(dialog, "Provider=SQLite;Data Source=" + database);
        QCOMPARE(OpenFileSaveDialog(dialog), QString("/other/place/out.txt"));
        // The folder chosen stays, and a later command does not put it back.
        startInDatabaseFolder(dialog, "Provider=SQLite;Data Source=" + database);
        QCOMPARE(OpenFileOpenDialog(dialog), QString());  // cancelled: the folder stays too
        QCOMPARE(OpenFileOpenDialog(dialog), QString("/third/in.sql"));
        const auto& asked = prompter.asked();
        // The folder goes from the database's own to /other/place with the first choice, stays
        // there through the second call of startInDatabaseFolder and the cancelled dialog, and
        // ends at /third.
        QCOMPARE(asked[0].settings.InitDir, dir.path());
        QCOMPARE(asked[1].settings.InitDir, QString("/other/place"));
        QCOMPARE(asked[2].settings.InitDir, QString("/other/place"));
        QCOMPARE(dialog.InitDir, QString("/third"));
    }
};

QTEST_MAIN(CommonDialogTest)
#include "CommonDialog_test.moc"
