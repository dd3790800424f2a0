// File, Recent Connections: a connection that opened is offered again, in
// the main window's File menu and in every grid window's, without its password.

#include "app/GridFixture.h"

#include "app/RecentConnections.h"
#include "app/TemplateFolderSetting.h"

#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

using namespace fq;
using fqtest::ConfigFolderAt;
using fqtest::fileBytes;
using fqtest::ScriptedServices;
using Kind = ScriptedPrompter::Kind;

namespace {

// The order of the members matters: config needs the path of dir, and main needs the services in
// s. They are destroyed in reverse, so the window goes before its services and the folder goes
// last.
struct MainWindow {
    QTemporaryDir dir;
    ConfigFolderAt config{dir.filePath("config")};
    ScriptedServices s;
    MDIForm1 main{s.services};

    MainWindow()
    {
        main.setOpenOdbcOnFirstActivation(false);
        // The database must exist before a test connects to it; the connection string names this
        // same file.
        fqtest::makeDatabase(databasePath(), fqtest::PeopleSql);
    }
    QString databasePath() const { return dir.filePath("people.db"); }
    QString connectionString() const { return "Provider=SQLite;Data Source=" + databasePath(); }

    // The menu's entries as it shows them.
    QStringList entries()
    {
        // Emitting the signal by hand stands in for opening the menu, so that connections
        // remembered after the window was built are listed too.
        emit main.MnuRecentConnections->aboutToShow();
        QStringList texts;
        for (const QAction* action : main.MnuRecentConnections->actions())
            texts << action->text();
        return texts;
    }

    // The picker once it has listed its tables; none when it did not show.
    FrmTable* listedPicker()
    {
        FrmTable* picker = nullptr;
        // The picker is looked up anew on each poll, because it may not exist yet when waiting
        // begins. It counts only once it is visible and no longer busy. The pointer can be set
        // even when the wait of ten seconds runs out, which is why the result depends on shown and
        // not on picker alone.
        const bool shown = QTest::qWaitFor([&] {
            picker = main.findChild<FrmTable*>();
            return picker && !picker->busy() && picker->isVisible();
        }, 10000);
        return shown ? picker : nullptr;
    }
};

} // namespace

class MDIForm1RecentTest : public QObject {
    Q_OBJECT
private slots:
    void aConnectionThatOpensIsOfferedWithoutItsPassword()
    {
        MainWindow w;
        // With nothing remembered the menu holds a single disabled entry, so there is nothing to
        // choose.
        QCOMPARE(w.entries(), QStringList{"(None)"});
        QVERIFY(!w.main.MnuRecentConnections->actions().first()->isEnabled());

        w.s.prompter.answerInput(w.connectionString() + ";Pwd=hunter2");
        w.main.EnterConnectionString();
        FrmTable* picker = w.listedPicker();
        QVERIFY(picker);
        picker->cmdCancel->click();
        // The old picker has to be gone before the next connection is tried, or findChild would
        // still find it.
        QTRY_VERIFY(!w.main.findChild<FrmTable*>());

        // One that fails to open is not offered.
        w.s.prompter.answerInput("Provider=SQLite;Data Source=" + w.dir.filePath("missing.db"));
        w.s.prompter.answerMessage(MessageAnswer::Ok);
        w.main.EnterConnectionString();
        QTRY_VERIFY(w.s.prompter.allAnswersUsed());
        QTRY_VERIFY(!w.main.findChild<FrmTable*>());

        // Only the connection that opened is listed, with its Pwd part cut off entirely and the
        // access key 1 in front.
        QCOMPARE(w.entries(), QStringList{"&1 " + w.connectionString()});
        // The password must be absent from the settings file itself and not just from the menu
        // text.
        QVERIFY(!fileBytes(configurationFilePath()).contains("hunter2"));
        QVERIFY(w.s.prompter.unexpected().isEmpty());
        // A grid window's File menu, which takes the main one's place, has the same list.
        FrmGrid grid(w.s.services, &w.main);
        QVERIFY(grid.MnuFile->actions().contains(w.main.MnuRecentConnections->menuAction()));
    }

    void choosingAnEntryOpensItsTablesWithoutAQuestion()
    {
        MainWindow w;
        rememberConnection("DSN=elsewhere");
        rememberConnection(w.connectionString());
        // The latest connection comes first: "DSN=elsewhere" was remembered before the other one
        // and so is numbered 2.
        QCOMPARE(w.entries(), QStringList({"&1 " + w.connectionString(), "&2 DSN=elsewhere"}));
        w.main.MnuRecentConnections->actions().first()->trigger();
        FrmTable* picker = w.listedPicker();
        QVERIFY(picker);
        QCOMPARE(picker->ConnectionString, w.connectionString());
        QVERIFY(w.s.prompter.asked().empty());
        picker->ListTable->setCurrentRow(0);
        QCOMPARE(picker->ListTable->currentItem()->text(), QString("people"));
        picker->cmdOpen_Click();
        QTRY_COMPARE(w.main.gridWindows().size(), 1);
        QCOMPARE(w.main.gridWindows().first()->Adodc1->ConnectionString(), w.connectionString());
    }

    void anEntryKeptWithoutItsPasswordAsksForIt()
    {
        MainWindow w;
        // The password is in braces and contains a semicolon. Cutting the string at every
        // semicolon would leave "cret}" behind, so the exact comparison below also covers quoted
        // values.
        rememberConnection(w.connectionString() + ";PWD={se;cret}");
        QCOMPARE(w.entries(), QStringList{"&1 " + w.connectionString()});
        const QString typed = w.connectionString() + ";PWD=typed";
        w.s.prompter.answerInput(typed);
        w.main.MnuRecentConnections->actions().first()->trigger();
        const auto& asked = w.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].kind, Kind::Input);
        QCOMPARE(asked[0].text, QString("Enter Connection String"));
        // The box offers the connection with an empty PWD at its end, so the user has only the
        // password to add. The menu text above leaves that part out.
        QCOMPARE(asked[0].defaultText, w.connectionString() + ";PWD=");
        FrmTable* picker = w.listedPicker();
        QVERIFY(picker);
        QCOMPARE(picker->ConnectionString, typed);
        picker->cmdCancel->click();

        // Cancelled, nothing opens.
        QTRY_VERIFY(!w.main.findChild<FrmTable*>());
        // An empty input plays the cancelled box. The picker is looked for straight after the
        // trigger, and none may have been created.
        w.s.prompter.answerInput({});
        w.main.MnuRecentConnections->actions().first()->trigger();
        QVERIFY(!w.main.findChild<FrmTable*>());
        // The typed password serves this one connection and is not written to the settings.
        QVERIFY(!fileBytes(configurationFilePath()).contains("typed"));
    }

    void aSettingsFileThatCannotBeWrittenIsSaidInTheStatusBar()
    {
        MainWindow w;
        // A directory is made at the path of the settings file, so that nothing can be written
        // there as a file.
        QVERIFY(QDir().mkpath(configurationFilePath()));
        QCOMPARE(w.entries(), QStringList{"(None)"});
        w.s.prompter.answerInput(w.connectionString());
        w.main.EnterConnectionString();
        FrmTable* picker = w.listedPicker();
        QVERIFY(picker);  // the tables all the same
        // The failure to save is told in the status bar with the path of the file. It neither
        // stops the picker nor raises a message box, which the check for unexpected questions
        // below confirms.
        QVERIFY2(w.main.statusBar()->currentMessage().contains(configurationFilePath()),
                 qPrintable(w.main.statusBar()->currentMessage()));
        picker->cmdCancel->click();
        QVERIFY(w.s.prompter.unexpected().isEmpty());
    }
};

QTEST_MAIN(MDIForm1RecentTest)
#include "MDIForm1Recent_test.moc"
