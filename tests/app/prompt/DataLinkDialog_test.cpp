/*
 * Exercises the way from building a connection string to the table picker and the grid windows
 * that follow. The first tests work on DataLinkDialog directly: they fill its fields, read
 * connectionString() and run its connection test. The later ones trigger a menu command on
 * MDIForm1 or FrmGrid and check which prompts came up, in which order, and what string reached the
 * picker. Answers are queued in ScriptedServices, and a picker handler is armed, before the
 * trigger, because the command needs them once it runs.
 */
#include "app/AppTestSupport.h"

#include "app/controls/Adodc.h"
#include "app/prompt/DataLinkDialog.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/FrmTable.h"
#include "app/forms/MDIForm1.h"
#include "common/ProgramFolder.h"
#include "data/connection/ConnectionString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fq;
using fqtest::ScriptedServices;

namespace {

// Opens the picker's first table, or cancels it, when the picker shows.
void whenPickerShows(bool open, QString* listedConnectionString = nullptr)
{
    // The lambda captures by value, so it can run after this helper has returned. The copied
    // pointer still refers to the caller's QString, which has to outlive the picker's showing.
    fqtest::whenModalShows<FrmTable>([=](FrmTable* picker) {
        // The string is read before the click, because the click ends the picker.
        if (listedConnectionString)
            *listedConnectionString = picker->ConnectionString;
        (open ? picker->cmdOpen : picker->cmdCancel)->click();
    });
}

} // namespace

class DataLinkDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function and each data row, even
    // when a check fails, so a folder set for one test is not carried into the next.
    void init() { setProgramFolderForTesting(QFileInfo(FORMQUILL_DEMO_DB).absolutePath()); }
    void cleanup() { setProgramFolderForTesting({}); }

    void theDialogStartsOnTheDemoDatabase()
    {
        ScriptedServices s;
        DataLinkDialog dialog(s.prompter);
        QCOMPARE(dialog.windowTitle(), QString("Data Link Properties"));
        QVERIFY(dialog.optSqlite->isChecked());
        QVERIFY(dialog.cmdOK->isDefault());
        // With nothing typed, the dialog already yields a complete string;
        // testConnectionSaysHowItWent relies on this for its successful run.
        QCOMPARE(dialog.connectionString(), fqtest::demoConnectionString());
    }

    void theDialogBuildsOdbcStrings()
    {
        ScriptedServices s;
        DataLinkDialog dialog(s.prompter);
        dialog.optOdbc->setChecked(true);
        dialog.optDsn->setChecked(true);
        // The text is typed into the combo box rather than selected, so no data source named shop
        // has to exist on the machine.
        dialog.cboDsn->setEditText("shop");
        dialog.txtUser->setText("ann");
        dialog.txtPassword->setText("se;cret");
        // A semicolon separates pairs, so the password that contains one is put in double quotes,
        // while shop and ann are written bare.
        QCOMPARE(dialog.connectionString(), QString(R"(Provider=MSDASQL;DSN=shop;UID=ann;PWD="se;cret")"));
        dialog.optDriver->setChecked(true);
        // Adding the entry first means that setCurrentText finds it whatever drivers are
        // installed.
        dialog.cboDriver->addItem("PostgreSQL Unicode");
        dialog.cboDriver->setCurrentText("PostgreSQL Unicode");
        dialog.txtAttributes->setText("Server=localhost;Database=shop");
        // Emptied fields drop out of the string altogether: no UID= or PWD= remains. The
        // attributes text goes in as typed, its semicolon unquoted, since it holds whole pairs and
        // not one value.
        dialog.txtUser->clear();
        dialog.txtPassword->clear();
        QCOMPARE(dialog.connectionString(),
                 QString("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=localhost;Database=shop"));
    }

    void theDialogBuildsPostgresStrings()
    {
        ScriptedServices s;
        DataLinkDialog dialog(s.prompter);
        dialog.optPostgres->setChecked(true);
        // The visible page is recognised by a field that sits directly on it, so the test does not
        // depend on the order of the pages.
        QCOMPARE(dialog.pages->currentWidget(), dialog.txtHost->parentWidget());
        // Empty fields are left to libpq: its environment, ~/.pgpass and defaults.
        QCOMPARE(dialog.connectionString(), QString("Provider=PostgreSQL"));
        // The blanks around the host are trimmed: " db.example " becomes Host=db.example.
        dialog.txtHost->setText(" db.example ");
        dialog.txtPort->setText("5433");
        dialog.txtPgDatabase->setText("shop");
        dialog.txtPgUser->setText("ann");
        dialog.txtPgPassword->setText("se;cret");
        QCOMPARE(dialog.connectionString(),
                 QString(R"(Provider=PostgreSQL;Host=db.example;Port=5433;Database=shop;User ID=ann;Password="se;cret")"));
        // The fields keep their values here; only the page has to follow the chosen provider.
        dialog.optOdbc->setChecked(true);
        QCOMPARE(dialog.pages->currentWidget(), dialog.cboDsn->parentWidget());
        dialog.optSqlite->setChecked(true);
        QCOMPARE(dialog.pages->currentWidget(), dialog.txtDatabase->parentWidget());
    }

    void testConnectionReachesAPostgresServer()
    {
        // The server comes from the environment, and without one the test is skipped rather than
        // failed.
        const QString native = qEnvironmentVariable("FORMQUILL_PG_NATIVE_CONNECTION");
        if (native.isEmpty())
            QSKIP("FORMQUILL_PG_NATIVE_CONNECTION is not set; run under scripts/with-postgres");
        const fq::ConnectionString server(native);
        ScriptedServices s;
        // One answer for each of the two runs below, as both a success and a failure end in a
        // message box.
        s.prompter.answerMessage(MessageAnswer::Ok);
        s.prompter.answerMessage(MessageAnswer::Ok);
        DataLinkDialog dialog(s.prompter);
        dialog.optPostgres->setChecked(true);
        dialog.txtHost->setText(server.value("Host"));
        dialog.txtPort->setText(server.value("Port"));
        dialog.txtPgDatabase->setText(server.value("Database"));
        // The password field stays empty, so the login has to work without a password from the
        // dialog.
        dialog.txtPgUser->setText(server.value("User ID"));
        dialog.cmdTest->click();
        // The test goes on after click() returns. This macro keeps the event loop turning until it
        // has finished, for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.testing(), 30000);
        // Only the database name changes, so a failure in the second run comes from that name and
        // not from the host or the login.
        dialog.txtPgDatabase->setText("no_such_database");
        dialog.cmdTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.testing(), 30000);
        const QStringList messages = s.prompter.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QString("Test connection succeeded."));
        QVERIFY2(messages[1].startsWith("Test connection failed: ") && messages[1].contains("no_such_database"),
                 qPrintable(messages[1]));
    }

    void theDialogBuildsMariadbStrings()
    {
        ScriptedServices s;
        DataLinkDialog dialog(s.prompter);
        dialog.optMariadb->setChecked(true);
        QCOMPARE(dialog.pages->currentWidget(), dialog.txtMyServer->parentWidget());
        // Empty fields are left to the connector: localhost, its port, no database.
        QCOMPARE(dialog.connectionString(), QString("Provider=MariaDB"));
        // The host is written under the key Server here and under Host for PostgreSQL; the other
        // four keys are the same for both.
        dialog.txtMyServer->setText(" db.example ");
        dialog.txtMyPort->setText("3307");
        dialog.txtMyDatabase->setText("shop");
        dialog.txtMyUser->setText("ann");
        dialog.txtMyPassword->setText("se;cret");
        QCOMPARE(dialog.connectionString(),
                 QString(
                     R"(Provider=MariaDB;Server=db.example;Port=3307;Database=shop;User ID=ann;Password="se;cret")"));
        // Switching straight between the server providers checks that each choice brings up its
        // own page, not just the first one made.
        dialog.optPostgres->setChecked(true);
        QCOMPARE(dialog.pages->currentWidget(), dialog.txtHost->parentWidget());
        dialog.optOdbc->setChecked(true);
        QCOMPARE(dialog.pages->currentWidget(), dialog.cboDsn->parentWidget());
    }

    void testConnectionReachesAMariadbServer()
    {
        const QString native = qEnvironmentVariable("FORMQUILL_MARIADB_NATIVE_CONNECTION");
        if (native.isEmpty())
            QSKIP("FORMQUILL_MARIADB_NATIVE_CONNECTION is not set; run under scripts/with-mariadb");
        const fq::ConnectionString server(native);
        ScriptedServices s;
        s.prompter.answerMessage(MessageAnswer::Ok);
        s.prompter.answerMessage(MessageAnswer::Ok);
        DataLinkDialog dialog(s.prompter);
        dialog.optMariadb->setChecked(true);
        // The native string is read by the same keys that the dialog writes for this provider,
        // hence Server and not Host.
        dialog.txtMyServer->setText(server.value("Server"));
        dialog.txtMyPort->setText(server.value("Port"));
        dialog.txtMyDatabase->setText(server.value("Database"));
        dialog.txtMyUser->setText(server.value("User ID"));
        dialog.cmdTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.testing(), 30000);
        // The first run has shown that the server can be reached, so the second one isolates the
        // unknown database.
        dialog.txtMyDatabase->setText("no_such_database");
        dialog.cmdTest->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.testing(), 30000);
        const QStringList messages = s.prompter.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QString("Test connection succeeded."));
        QVERIFY2(messages[1].startsWith("Test connection failed: ") && messages[1].contains("no_such_database"),
                 qPrintable(messages[1]));
    }

    void testConnectionSaysHowItWent()
    {
        ScriptedServices s;
        s.prompter.answerMessage(MessageAnswer::Ok);
        s.prompter.answerMessage(MessageAnswer::Ok);
        DataLinkDialog dialog(s.prompter);
        // No field is filled in: the dialog starts on the demo database, which opens successfully.
        dialog.cmdTest->click();
        QTRY_VERIFY(!dialog.testing());
        // The folder does not exist either, so the file cannot be created in passing and the run
        // has to fail.
        dialog.txtDatabase->setText("/nonexistent/none.db");
        dialog.cmdTest->click();
        QTRY_VERIFY(!dialog.testing());
        const QStringList messages = s.prompter.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QString("Test connection succeeded."));
        // Prompts are recorded in the order they were shown, so entry 0 belongs to the success and
        // entry 1 to the failure.
        QCOMPARE(s.prompter.asked()[0].icon, MessageIcon::Information);
        QVERIFY(messages[1].startsWith("Test connection failed: "));
        QVERIFY(messages[1].contains("/nonexistent/none.db"));
        QCOMPARE(s.prompter.asked()[1].icon, MessageIcon::Exclamation);
    }

    void aSecondClickStopsTheTestAndSaysNothing()
    {
        ScriptedServices s;
        DataLinkDialog dialog(s.prompter);
        dialog.cmdTest->click();
        // This holds because click() returns while the test is still under way. The same button
        // then serves to stop it.
        QVERIFY(dialog.testing());
        QCOMPARE(dialog.cmdTest->text(), QString("&Stop Test"));
        dialog.cmdTest->click();
        // Stopping may take a moment, so the end is awaited before the caption is checked.
        QTRY_VERIFY(!dialog.testing());
        QCOMPARE(dialog.cmdTest->text(), QString("&Test Connection"));
        // No answer was queued, and neither a success nor a failure message may appear for a
        // stopped test.
        QVERIFY(s.prompter.asked().empty());
    }

    void cancelInTheDataLinkDialogEndsTheCommandSilently()
    {
        ScriptedServices s;
        // An empty string stands for Cancel in the data link dialog.
        s.prompter.answerDataLink({});
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.MnuOpen->trigger();
        // The one recorded prompt is the data link dialog itself; the build question must not
        // follow it.
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
        QVERIFY(main.gridWindows().isEmpty());
    }

    void yesHandsTheBuiltStringToThePicker()
    {
        ScriptedServices s;
        s.prompter.answerDataLink(fqtest::demoConnectionString());
        s.prompter.answerMessage(MessageAnswer::Yes);
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        QString handed;
        // The handler is armed before the trigger so that it is waiting when the picker shows.
        whenPickerShows(true, &handed);
        main.MnuOpen->trigger();
        // The picker may show only after trigger() has returned, so the string is awaited.
        QTRY_COMPARE(handed, fqtest::demoConnectionString());
        // Entry 0 is the data link dialog, which puts the build question at 1.
        const auto& question = s.prompter.asked()[1];
        QCOMPARE(question.text, "Build this connection?\r" + fqtest::demoConnectionString());
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, MessageButtons::YesNoCancel);
        QCOMPARE(question.title, QString("Formquill"));
        // The handler opened the picker's first table, and that leads to exactly one grid window.
        QTRY_COMPARE(main.gridWindows().size(), 1);
        QVERIFY(s.prompter.unexpected().isEmpty());
    }

    void noOrCancelLeadsToTheInputBoxPrefilled_data()
    {
        // The answer travels as an int and is cast back in the test, so the enum itself need not
        // be known to Qt's type system.
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(MessageAnswer::No);
        QTest::newRow("Cancel") << int(MessageAnswer::Cancel);
    }

    void noOrCancelLeadsToTheInputBoxPrefilled()
    {
        QFETCH(int, answer);
        ScriptedServices s;
        // The added semicolon makes the answer differ from the default text, so the last check can
        // tell the edited string from the original one.
        const QString edited = fqtest::demoConnectionString() + ";";
        s.prompter.answerDataLink(fqtest::demoConnectionString());
        s.prompter.answerMessage(MessageAnswer(answer));
        s.prompter.answerInput(edited);
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        QString handed;
        whenPickerShows(false, &handed);
        main.MnuOpen->trigger();
        // The order is data link dialog, build question, input box, so the box is entry 2.
        const auto& box = s.prompter.asked()[2];
        QCOMPARE(box.kind, ScriptedPrompter::Kind::Input);
        QCOMPARE(box.text, QString("Enter Connection String"));
        QCOMPARE(box.title, QString("Connection String"));
        QCOMPARE(box.defaultText, fqtest::demoConnectionString());
        QTRY_COMPARE(handed, edited);
    }

    // The question and the input box show the password as ****; what the
    // user accepts goes on with the real one, unless they typed another.
    void aPasswordReadsStarsInBothBoxesAndStaysTheRealOne_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("handed");
        const QString real = fqtest::demoConnectionString() + ";Pwd=TopSecret3";
        const QString shown = fqtest::demoConnectionString() + ";Pwd=****";
        // Stars left untouched stand for the password already known, so the picker gets
        // Pwd=TopSecret3.
        QTest::newRow("accepted as shown") << shown << real;
        // Only the stars are replaced and other edits survive: ";Pwd=****;Mode=ro" is handed on as
        // ";Pwd=TopSecret3;Mode=ro".
        QTest::newRow("another key edited") << shown + ";Mode=ro" << real + ";Mode=ro";
        // This value is not the row of stars, so it replaces the old password.
        QTest::newRow("password typed") << fqtest::demoConnectionString() + ";Pwd=typed"
                                        << fqtest::demoConnectionString() + ";Pwd=typed";
    }

    void aPasswordReadsStarsInBothBoxesAndStaysTheRealOne()
    {
        QFETCH(QString, typed);
        QFETCH(QString, handed);
        // Both strings have to match those in the data function, which builds its rows from the
        // same parts.
        const QString real = fqtest::demoConnectionString() + ";Pwd=TopSecret3";
        const QString shown = fqtest::demoConnectionString() + ";Pwd=****";
        ScriptedServices s;
        s.prompter.answerDataLink(real);
        s.prompter.answerMessage(MessageAnswer::No);
        s.prompter.answerInput(typed);
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        QString picked;
        // The picker is cancelled once its string has been noted, as no table is needed here.
        whenPickerShows(false, &picked);
        main.MnuOpen->trigger();
        QCOMPARE(s.prompter.asked().size(), std::size_t(3));
        QCOMPARE(s.prompter.asked()[1].text, "Build this connection?\r" + shown);
        QCOMPARE(s.prompter.asked()[2].defaultText, shown);
        QTRY_COMPARE(picked, handed);
        QVERIFY(s.prompter.unexpected().isEmpty());
    }

    void aGridWindowsEnterConnectionStringShowsItsPasswordAsStars()
    {
        // The braces make Top;Secret3 a single value. Masking has to cover all of it, braces
        // included; cutting at the semicolon would leave the second half readable.
        const QString real = fqtest::demoConnectionString() + ";PWD={Top;Secret3}";
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        auto* grid = new FrmGrid(s.services, &main);
        // The string is set on the grid's own data control, so this window needs no picker run
        // first.
        grid->Adodc1->setConnectionString(real);
        s.prompter.answerInput(fqtest::demoConnectionString() + ";PWD=****");
        QString picked;
        whenPickerShows(false, &picked);
        grid->MnuConnectionString->trigger();
        // Coming from a grid window, the command goes straight to the input box, without the data
        // link dialog or the build question.
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
        QCOMPARE(s.prompter.asked()[0].defaultText, fqtest::demoConnectionString() + ";PWD=****");
        QTRY_COMPARE(picked, real);
        // The grid is deleted while main and the services, both passed to its constructor, still
        // exist.
        delete grid;
    }

    void aClearedInputBoxEndsTheCommand()
    {
        ScriptedServices s;
        s.prompter.answerDataLink(fqtest::demoConnectionString());
        s.prompter.answerMessage(MessageAnswer::No);
        // An empty answer counts as giving up, whether the box was cleared or cancelled.
        s.prompter.answerInput({});
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.MnuOpen->trigger();
        // All three prompts were shown, and the command stopped after the last: no picker handler
        // is armed and no grid window may result.
        QCOMPARE(s.prompter.asked().size(), std::size_t(3));
        QVERIFY(main.gridWindows().isEmpty());
        QVERIFY(s.prompter.unexpected().isEmpty());
    }

    void cancellingThePickerLeavesNoGridWindow()
    {
        ScriptedServices s;
        // Unlike MnuOpen, this command starts at the input box, so a single answer is enough.
        s.prompter.answerInput(fqtest::demoConnectionString());
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        whenPickerShows(false);
        main.MnuConnectionString->trigger();
        // The picker may be destroyed a little after it closes, so its disappearance is awaited.
        QTRY_VERIFY(!main.findChild<FrmTable*>());
        QVERIFY(main.gridWindows().isEmpty());
        // Searching the children as well would reveal a leftover grid that gridWindows() does not
        // list.
        QTRY_VERIFY(main.findChildren<FrmGrid*>().isEmpty());
        // No connection has been made in the main window yet, so the box starts out empty.
        QCOMPARE(s.prompter.asked()[0].defaultText, QString());
    }

    void enterConnectionStringInAGridWindowOpensASecondWindow()
    {
        ScriptedServices s;
        s.prompter.answerInput(fqtest::demoConnectionString());
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        whenPickerShows(true);
        main.MnuConnectionString->trigger();
        QTRY_COMPARE(main.gridWindows().size(), 1);
        FrmGrid* first = main.gridWindows()[0];

        // Confirmed unchanged: the default is the window's own connection string.
        s.prompter.answerInput(fqtest::demoConnectionString());
        // The handler is armed again for the second picker.
        whenPickerShows(true);
        first->MnuConnectionString->trigger();
        // The record runs on across both commands, so entry 1 is the second command's input box.
        QCOMPARE(s.prompter.asked()[1].defaultText, fqtest::demoConnectionString());
        QTRY_COMPARE(main.gridWindows().size(), 2);
        FrmGrid* second = main.gridWindows()[1];
        QVERIFY(second != first);
        // The new window has the confirmed connection, and the first one keeps its own: the
        // command opens another window instead of reusing the one it was called from.
        QCOMPARE(second->Adodc1->ConnectionString(), fqtest::demoConnectionString());
        QCOMPARE(first->Adodc1->ConnectionString(), fqtest::demoConnectionString());
    }
};

QTEST_MAIN(DataLinkDialogTest)
#include "DataLinkDialog_test.moc"
