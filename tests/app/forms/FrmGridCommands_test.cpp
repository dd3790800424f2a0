/*
 * Runs the grid window's menu commands (form and report generators, text export, Find) on real
 * SQLite files, with the dialogs and the file opener replaced by scripted ones. A test queues its
 * answers in the order the dialogs will come, calls the command, then reads what was asked, what
 * was opened, the files on disk and the error log. The generators are done when the call returns.
 * Text export and Find go on in the background, so their results are awaited with QTRY before
 * anything that depends on them is checked.
 */
#include "app/GridFixture.h"

#include "common/Job.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

using namespace fq;
using fqtest::fileBytes;
using fqtest::PeopleGrid;
using Kind = ScriptedPrompter::Kind;

namespace {

using Command = void (FrmGrid::*)();

} // namespace

namespace {

// 200,000 rows make an export or a search long enough that it is still running when the command
// returns, which the tests of progress and Stop need.
const char* const BigPeopleSql =
    "create table people (id integer, label varchar(20));"
    "with recursive c(i) as (select 1 union all select i + 1 from c where i < 200000)"
    " insert into people select i, 'row ' || i from c;";

} // namespace

// The prompter's asked() lists the dialogs of every kind in order, while messages() holds the
// message boxes' texts only, so the same box can have different indexes in the two. PeopleGrid
// without an argument opens a table of four people.
class FrmGridCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void fileCommands_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("alsoWritten");  // beside the chosen file
        // The one command here that writes a second file: save.asp goes beside the file chosen in
        // the dialog.
        QTest::newRow("blank form") << Command(&FrmGrid::MnuASPBlankForm_Click) << "Default.htm" << "HTML"
                                    << "default.htm" << "HTML document| *.htm|All types|*.*|"
                                    << QStringList{"save.asp"};
        QTest::newRow("web report") << Command(&FrmGrid::MnuWebReport_Click) << "Report.asp" << "ASP"
                                    << "Report.asp" << "ASP File| *.asp|All types|*.*|" << QStringList{};
        QTest::newRow("vb edit form") << Command(&FrmGrid::MnuVBEditForm_Click) << "Form1.frm"
                                      << "Visual Basic 6 Edit Form" << "Form1.frm"
                                      << "Visual Basic 6 Form | *.frm|All types|*.*|" << QStringList{};
        QTest::newRow("vb lookup form") << Command(&FrmGrid::MnuVBLookupForm_Click) << "Form1.frm"
                                        << "Visual Basic 6 Form" << "Form1.frm"
                                        << "Visual Basic 6 Form | *.frm|All types|*.*|" << QStringList{};
    }

    void fileCommands()
    {
        QFETCH(Command, command);
        QFETCH(QStringList, alsoWritten);
        PeopleGrid f;
        // A marker value: the command must set its own four fields of the shared dialog control
        // and leave this one as it is.
        f.grid->CommonDialog1.InitDir = "/kept";
        // The name has a blank, and an extension that no filter in the table offers, so the answer
        // must be used just as given.
        const QString path = f.dir.filePath("out put.txt");
        f.s.prompter.answerFile(path);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        (f.grid->*command)();
        QVERIFY(f.s.prompter.unexpected().isEmpty());
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0].kind, Kind::FileSave);
        // QTEST compares with the named column of the current data row, so these four columns need
        // no QFETCH.
        QTEST(asked[0].settings.DefaultExt, "defaultExt");
        QTEST(asked[0].settings.DialogTitle, "title");
        QTEST(asked[0].settings.FileName, "fileName");
        QTEST(asked[0].settings.Filter, "filter");
        QCOMPARE(asked[0].settings.InitDir, QString("/kept"));  // other settings untouched
        // Every file new in the folder: written without a preview.
        QStringList expected{"out put.txt", "people.db"};
        for (const QString& name : alsoWritten)
            expected << name;
        // The folder is listed by name, so the expected names are sorted too: "out put.txt",
        // "people.db", then "save.asp" where it applies.
        expected.sort();
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files, QDir::Name), expected);
        for (const QString& name : alsoWritten)
            QVERIFY(fileBytes(f.dir.filePath(name)).endsWith("\r\n"));
        QCOMPARE(asked[1].text, "Exported as " + path);
        QCOMPARE(asked[1].icon, MessageIcon::Information);
        QCOMPARE(asked[1].title, QString("Formquill"));
        // The file opener gets the path as one argument, blank and all.
        QCOMPARE(f.s.starter.openedFiles, QStringList{path});
        QVERIFY(fileBytes(path).endsWith("\r\n"));
        // Qt keeps this attribute set while a widget has a cursor of its own, so a wait cursor
        // left behind by the command would show here.
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(f.position(), 1);  // the grid's current record did not move
    }

    void cancelledSaveDialogChangesNothing()
    {
        PeopleGrid f;
        // An empty path stands for Cancel.
        f.s.prompter.answerFile({});
        f.grid->MnuVBEditForm_Click();
        // The Save As dialog is all that was shown: a cancel is not reported.
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"people.db"});
    }

    void aFailedFileCommandIsLoggedUnderTheSubmenusName()
    {
        PeopleGrid f;
        // The folder is missing: the files are new, and writing them fails.
        const QString path = f.dir.filePath("missing/default.htm");
        // The answer is accepted first and fails only when the file is written, so a message
        // follows the dialog.
        f.s.prompter.answerFile(path);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuASPBlankForm_Click();
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(2));
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Critical);
        QVERIFY(!f.s.prompter.asked()[1].text.startsWith("Exported as"));
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        const QString log = f.errorLog();
        // The log does not name the command that was run: MnuASPBlankForm_Click fails here and
        // MnuExportVisualBasic6Form is what gets logged.
        QVERIFY2(log.contains("FrmGrid") && log.contains("MnuExportVisualBasic6Form"), qPrintable(log));
        // The log carries the same text as the message box, so a user's report can be matched to
        // its entry.
        QVERIFY(log.contains(f.s.prompter.asked()[1].text));
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
    }

    // The Save As answer is checked as the command line's --output is: never
    // the database being read, nor one of its companion files.
    void aSaveAsOntoTheDatabaseIsRefusedWithTheWritersMessage_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("suffix");
        // The suffix is added to the database's path; an empty one leaves the database itself as
        // the target.
        QTest::newRow("web report onto the database") << &FrmGrid::MnuWebReport_Click << QString();
        // The names SQLite gives its companion files, such as people.db-journal and people.db-wal,
        // are refused along with the database.
        QTest::newRow("edit form onto its journal") << &FrmGrid::MnuVBEditForm_Click << QString("-journal");
        QTest::newRow("text export onto the database") << &FrmGrid::MnuExportTextFile_Click << QString();
        QTest::newRow("text export onto its wal") << &FrmGrid::MnuExportTextFile_Click << QString("-wal");
    }

    void aSaveAsOntoTheDatabaseIsRefusedWithTheWritersMessage()
    {
        QFETCH(Command, command);
        QFETCH(QString, suffix);
        PeopleGrid f;
        const QByteArray before = fileBytes(f.databasePath());
        // Taken before the command and with hidden files included, so a temporary or companion
        // file left by a refused save would show in the comparison.
        const QStringList files = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        f.s.prompter.answerFile(f.databasePath() + suffix);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        (f.grid->*command)();
        // The table mixes generators, which answer at once, with text exports, whose message may
        // come through the event loop, so both are waited for.
        QTRY_COMPARE(f.s.prompter.asked().size(), std::size_t(2));
        const auto& message = f.s.prompter.asked()[1];
        QCOMPARE(message.icon, MessageIcon::Critical);
        QVERIFY2(message.text.contains("it is the database being read, or one of its files"), qPrintable(message.text));
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        // The refusal must come before the target is opened for writing, which would already have
        // emptied the database.
        QCOMPARE(fileBytes(f.databasePath()), before);
        QStringList after = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
        after.removeAll("error.log");  // a generator's failure is logged
        QCOMPARE(after, files);
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
    }

    void anEditorThatCannotStartIsReportedAfterExportedAs()
    {
        PeopleGrid f;
        // Only the opener fails; the report itself is written as usual.
        f.s.starter.startsSucceed = false;
        const QString path = f.dir.filePath("Report.asp");
        f.s.prompter.answerFile(path);
        // Two answers for two boxes: the first closes "Exported as ...", the second the error that
        // follows it.
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuWebReport_Click();
        const QStringList messages = f.s.prompter.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], "Exported as " + path);
        // Index 2, as the Save As dialog is 0 and "Exported as ..." is 1.
        QCOMPARE(f.s.prompter.asked()[2].icon, MessageIcon::Critical);
        QVERIFY(f.errorLog().contains("MnuExportVisualBasic6Form"));
    }

    void withoutAnOpenRecordsetAFileCommandFailsBeforeAnyDialog()
    {
        // Built by hand because PeopleGrid would open a recordset, and this window must have none.
        fqtest::ScriptedServices s;
        QTemporaryDir dir;
        // The program folder is not held by any object of this test, so the last line sets it back
        // to empty for the tests that follow.
        setProgramFolderForTesting(dir.path());
        MDIForm1 main(s.services);
        FrmGrid grid(s.services, &main);
        s.prompter.answerMessage(MessageAnswer::Ok);
        grid.MnuVBLookupForm_Click();
        // One dialog in all, and it is the error: the recordset is looked at before a file name is
        // asked for.
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
        QCOMPARE(s.prompter.asked()[0].kind, Kind::Message);
        QCOMPARE(s.prompter.asked()[0].icon, MessageIcon::Critical);
        setProgramFolderForTesting({});
    }

    void folderPromptEndsSilentlyOnBlankOrCancel()
    {
        PeopleGrid f;
        // A cancelled prompt and an answer of blanks are treated alike: no message and no folder
        // kept.
        for (const QString& answer : {QString(), QString("   ")}) {
            f.s.prompter.answerInput(answer);
            f.grid->MnuASPEditForm_Click();
        }
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(2));
        for (const auto& question : asked) {
            QCOMPARE(question.kind, Kind::Input);
            QCOMPARE(question.text, QString("Please enter path"));
            QCOMPARE(question.title, QString("ASP Edit Form"));
            // Still empty in the second round, so the first answer was not remembered as the next
            // default.
            QCOMPARE(question.defaultText, QString());
        }
        QCOMPARE(f.grid->ASPEditFormFolder, QString());
    }

    void aFolderNotFoundAsTypedIsReported()
    {
        PeopleGrid f;
        QVERIFY(QDir(f.dir.path()).mkdir("site"));
        // The leading blank is part of the answer. The folder "site" does exist, so a command that
        // trimmed the path would find it and fill it.
        const QString typed = " " + f.dir.filePath("site");
        f.s.prompter.answerInput(typed);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuASPSpreadSheet_Click();
        QCOMPARE(f.s.prompter.messages(), QStringList{"Path not found"});
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Critical);
        // A folder that was not found is not offered the next time.
        QCOMPARE(f.grid->ASPSpreadsheetFolder, QString());
        QVERIFY(QDir(f.dir.filePath("site")).isEmpty());
    }

    // The remembered folder is read through the prompt's default text: asking again and cancelling
    // shows it without another run.
    void foldersAreRememberedPerWindowAndPerCommand()
    {
        PeopleGrid f;
        const QString site = f.dir.filePath("site");
        QVERIFY(QDir(f.dir.path()).mkdir("site"));
        f.s.prompter.answerInput(site);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuASPEditForm_Click();
        QCOMPARE(f.s.prompter.messages(), QStringList{"Completed"});
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Information);
        QVERIFY(!QDir(site).isEmpty());
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));

        f.s.prompter.answerInput({});
        f.grid->MnuASPEditForm_Click();  // same command, same window: the folder again
        f.s.prompter.answerInput({});
        f.grid->MnuASPSpreadSheet_Click();  // the other command keeps its own
        // The second window has the same main window, connection and table, so the window itself
        // is the only thing that can keep the folders apart.
        FrmGrid* other = fqtest::openGrid(f.main, f.s.services, f.connectionString(), "people");
        f.s.prompter.answerInput({});
        other->MnuASPEditForm_Click();  // another window keeps its own
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(5));
        // Indexes 0 and 1 are the first prompt and its "Completed"; 2 to 4 are the three cancelled
        // prompts in the order of the calls.
        QCOMPARE(asked[2].defaultText, site);
        QCOMPARE(asked[3].defaultText, QString());
        QCOMPARE(asked[4].defaultText, QString());
        // The spreadsheet command shows the edit form's title in its prompt.
        QCOMPARE(asked[3].title, QString("ASP Edit Form"));
    }

    void aFailedSpreadsheetIsLoggedAsTheEditFormAndKeepsItsFolder()
    {
        // A field name Windows-1252 cannot hold fails every generator.
        PeopleGrid f("create table people (id integer, \"名\" text); insert into people values (1, 'a');");
        const QString site = f.dir.filePath("sheet");
        QVERIFY(QDir(f.dir.path()).mkdir("sheet"));
        f.s.prompter.answerInput(site);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuASPSpreadSheet_Click();
        // The run fails before a file is planned: nothing to preview.
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(2));
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Critical);
        QVERIFY(f.s.prompter.asked()[1].text != "Completed");
        const QString log = f.errorLog();
        // The entry names the edit form's command although the spreadsheet's was run, so the log
        // alone does not tell the two apart.
        QVERIFY2(log.contains("MnuASPEditForm"), qPrintable(log));
        // The folder is kept once it has been found, before the files are made, so a failed run
        // still offers it next time. A path that was not found is not kept.
        QCOMPARE(f.grid->ASPSpreadsheetFolder, site);
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
    }

    void textExportWritesTheRowsAndOpensTheFile()
    {
        PeopleGrid f;
        // Not where the database is, so the two cannot be taken for each other.
        fqtest::ProgramFolderAt program(f.dir.filePath("program"));
        // Moves off the first record so that an export walking the grid's own recordset would be
        // noticed: row 2 counts from zero, position 3 at the end from one.
        f.selectCell(2, 0);
        const QString path = f.dir.filePath("people.txt");
        f.s.prompter.answerFile(path);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuExportTextFile_Click();
        // The export runs in the background and its message arrives through the event loop; the
        // file is complete once that box has been shown.
        QTRY_COMPARE(f.s.prompter.asked().size(), std::size_t(2));
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked[0].settings.Filter, QString("Text (*.txt)|*.txt|CSV (*.csv)|*.csv|All types|*.*"));
        QCOMPARE(asked[0].settings.InitDir, f.dir.path());  // the database's folder
        QCOMPARE(f.s.prompter.messages(), QStringList{"Exported as " + path});
        // No icon here, where the generators show the same sentence with the information icon.
        QCOMPARE(asked[1].icon, MessageIcon::None);
        QCOMPARE(f.s.starter.openedFiles, QStringList{path});
        const QByteArray bytes = fileBytes(path);
        // A heading of the field names comes first, then the rows, with tabs between fields and CR
        // LF at the line ends.
        QVERIFY2(bytes.startsWith("id\tname\tnote\tborn\r\n1\tSmith\tabc first\t"), bytes.constData());
        // One heading and four rows make five line ends, the last row having its own as well.
        QCOMPARE(bytes.count("\r\n"), 5);
        // A field with nothing in it still gets its tabs, so the columns after it stay in place.
        QVERIFY(bytes.contains("4\tBrown\t\t"));
        QCOMPARE(f.position(), 3);  // the export walked a clone
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
        QVERIFY(f.grid->MnuExportTextFile->isEnabled());
    }

    void theCsvChoiceOfSaveAsWritesCsv()
    {
        PeopleGrid f("create table people (id integer, note text, amount double);"
                     "insert into people values (1, 'a, \"b\"' || char(13, 10) || 'c', 0.1 + 0.2), (2, '', null);");
        // The filter decides, not the name: a .txt name chosen under CSV is CSV.
        const QString path = f.dir.filePath("people.txt");
        // The 2 is the chosen filter, counted from one: in the dialog's filter list CSV comes
        // second, after Text.
        f.s.prompter.answerFile(path, 2);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuExportTextFile_Click();
        QTRY_COMPARE(f.s.prompter.messages(), QStringList{"Exported as " + path});
        // A field with a comma, a quote or a line break is put in quotes and its quotes are
        // doubled. An empty text is written as "" and a null as nothing, so the two stay apart.
        // The sum 0.1 + 0.2 is written with all the digits needed to read it back.
        QCOMPARE(fileBytes(path),
                 QByteArray("id,note,amount\r\n"
                            "1,\"a, \"\"b\"\"\r\nc\",0.30000000000000004\r\n"
                            "2,\"\",\r\n"));
    }

    void aSecondSaveAsInTheWindowStartsWhereTheFirstEnded()
    {
        PeopleGrid f;
        // Made beforehand, as the export does not create folders: writing into a missing one
        // fails.
        QVERIFY(QDir(f.dir.path()).mkdir("exports"));
        const QString path = f.dir.filePath("exports/people.txt");
        f.s.prompter.answerFile(path);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuExportTextFile_Click();
        // The first export has to end before the next Save As, as the menu entry is disabled while
        // one runs.
        QTRY_COMPARE(f.s.prompter.messages(), QStringList{"Exported as " + path});
        // Again, and a generator's Save As, through the same dialog control.
        f.s.prompter.answerFile({});
        f.grid->MnuExportTextFile_Click();
        f.s.prompter.answerFile({});
        f.grid->MnuWebReport_Click();
        // Another grid window keeps its own.
        FrmGrid* other = fqtest::openGrid(f.main, f.s.services, f.connectionString(), "people");
        f.s.prompter.answerFile({});
        other->MnuExportTextFile_Click();
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(5));
        QCOMPARE(asked[0].settings.InitDir, f.dir.path());
        // Dialogs 2 and 3 start in "exports", where the first file went. Dialog 4 belongs to the
        // other window and starts in the database's folder.
        QCOMPARE(asked[2].settings.InitDir, f.dir.filePath("exports"));
        QCOMPARE(asked[3].settings.InitDir, f.dir.filePath("exports"));
        QCOMPARE(asked[4].settings.InitDir, f.dir.path());
    }

    void aLongTextExportRunsInTheBackgroundAndShowsProgress()
    {
        PeopleGrid f(BigPeopleSql);
        f.main.show();
        const QString path = f.dir.filePath("big.txt");
        f.s.prompter.answerFile(path);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuExportTextFile_Click();
        // Back at once, the export still running, with its progress and a Stop.
        QVERIFY2(f.main.statusBar()->currentMessage().startsWith("Exporting "),
                 qPrintable(f.main.statusBar()->currentMessage()));
        // Disabled while the export runs, so that a second one cannot be started from the menu.
        QVERIFY(!f.grid->MnuExportTextFile->isEnabled());
        // isHidden asks about the button's own state, without regard to whether the windows around
        // it are on screen.
        QVERIFY(!f.main.stopButton()->isHidden());
        // The event loop runs here for the first time since the command, so the checks above saw
        // the window just as the command left it.
        QTRY_COMPARE_WITH_TIMEOUT(f.s.prompter.messages(), QStringList{"Exported as " + path}, 30000);
        QVERIFY(f.main.statusBar()->currentMessage().isEmpty());
        // 200,000 rows and the heading.
        QCOMPARE(fileBytes(path).count("\r\n"), 200001);
        QVERIFY(f.grid->MnuExportTextFile->isEnabled());
        // Waited for, as the button may go a little later than the status text.
        QTRY_VERIFY(f.main.stopButton()->isHidden());
    }

    void aStoppedOrExitedExportKeepsTheEarlierFileAndSaysNothingMore_data()
    {
        // Both ways out must leave the same result on disk; they differ only in the question that
        // Exit asks.
        QTest::addColumn<bool>("exit");
        QTest::newRow("Stop") << false;
        QTest::newRow("Exit") << true;
    }

    void aStoppedOrExitedExportKeepsTheEarlierFileAndSaysNothingMore()
    {
        QFETCH(bool, exit);
        PeopleGrid f(BigPeopleSql);
        f.main.show();
        const QString path = f.dir.filePath("big.txt");
        {
            // The block closes the file before the export starts, so the earlier text is on disk
            // and no handle of the test is left on it.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier\r\n");
        }
        f.s.prompter.answerFile(path);
        f.grid->MnuExportTextFile_Click();
        if (exit) {
            // Exit asks first; without a Yes the program would go on and so would the export.
            f.s.prompter.answerMessage(MessageAnswer::Yes);
            QSignalSpy ended(&f.main, &MDIForm1::programEnded);
            f.main.MnuExit->trigger();
            // Checked with no waiting in between: the program's end is signalled within the
            // trigger and is not held up by the running export.
            QCOMPARE(ended.size(), 1);
        } else {
            f.main.stopButton()->click();
        }
        // First the worker has to end, then the event loop runs for a moment, so that a message or
        // an opened file arriving late would still be caught by the checks below.
        QVERIFY(Job::waitForAll(30000));
        QTest::qWait(50);
        // The earlier file is replaced only by a finished export, so stopping halfway leaves its
        // text untouched.
        QCOMPARE(fileBytes(path), QByteArray("earlier\r\n"));
        QVERIFY(!QFile::exists(path + ".partial"));
        // Stop shows no box at all, and Exit none but its own question: neither "Exported as ..."
        // nor an error.
        QCOMPARE(f.s.prompter.messages(), exit ? QStringList{"Are you sure to exit program?"} : QStringList{});
        QVERIFY(f.s.starter.openedFiles.isEmpty());
    }

    void aFailedTextExportShowsOnlyTheFailure()
    {
        PeopleGrid f;
        // The folder does not exist, so opening the target for writing fails.
        f.s.prompter.answerFile(f.dir.filePath("missing/people.txt"));
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuExportTextFile_Click();
        QTRY_COMPARE(f.s.prompter.asked().size(), std::size_t(2));
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Critical);
        QVERIFY(!f.s.prompter.asked()[1].text.startsWith("Exported as"));
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        // Text exports are logged under RsToText, not under the name of the menu command.
        QVERIFY(f.errorLog().contains("RsToText"));
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
    }

    void theTextExportAsksBeforeReplacingAFile_data()
    {
        QTest::addColumn<bool>("fontDialogFirst");
        QTest::addColumn<long>("flags");  // the control's, before and after
        QTest::newRow("first use of the dialog control") << false << 0L;
        // The font dialog leaves its flags, 259, in the control that Save As uses too. They must
        // neither switch off the overwrite question nor be lost afterwards.
        QTest::newRow("after the font dialog") << true << 259L;
    }

    void theTextExportAsksBeforeReplacingAFile()
    {
        QFETCH(bool, fontDialogFirst);
        QFETCH(long, flags);
        PeopleGrid f;
        if (fontDialogFirst) {
            f.s.prompter.answerFont();
            OpenFontDialog(f.grid->CommonDialog1);
        }
        // Makes sure of the starting state; otherwise the same comparison at the end would prove
        // nothing.
        QCOMPARE(f.grid->CommonDialog1.Flags, flags);
        f.s.prompter.answerFile({});
        f.grid->MnuExportTextFile_Click();
        const auto& save = f.s.prompter.asked().back();
        QCOMPARE(save.kind, Kind::FileSave);
        // The question is asked for in the settings passed to the dialog, even in the first row,
        // where the control's own flags are 0.
        QVERIFY(save.settings.confirmsOverwrite());
        // The dialogs after it see the flags the control held.
        QCOMPARE(f.grid->CommonDialog1.Flags, flags);
    }

    void cancelledTextExportWritesNothing()
    {
        PeopleGrid f;
        f.s.prompter.answerFile({});
        f.grid->MnuExportTextFile_Click();
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(1));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"people.db"});
    }

    void findMatchesATextPrefixAndFindNextGoesOn()
    {
        PeopleGrid f;
        // Find searches the column of the current cell, here column 1, name, and says so in its
        // prompt.
        f.selectCell(0, 1);
        f.s.prompter.answerInput("Smi");
        f.grid->MnuFind_Click();
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked[0].text, QString("Find in name"));
        QCOMPARE(asked[0].title, QString("Find in name"));
        // On a text column the answer becomes a prefix pattern: "Smi" turns into 'Smi*' and
        // matches both Smith and Smithers.
        QCOMPARE(f.grid->findCriterion, QString("name like 'Smi*'"));
        // Find starts at the current record, Find Next after it.
        QTRY_VERIFY(!f.grid->searching());
        // The first match is the current record itself, so the position stays at 1. It is checked
        // after searching() turns false, as an unmoved position does not show that the search has
        // ended.
        QCOMPARE(f.position(), 1);
        QVERIFY(f.s.prompter.messages().isEmpty());
        f.grid->MnuFindNext_Click();
        QTRY_COMPARE(f.position(), 3);
        // The grid's row counts from zero and the position from one, so record 3 is row 2. Both
        // must move together.
        QCOMPARE(f.grid->DataGrid1->currentIndex().row(), 2);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuFindNext_Click();  // no match after Smithers: no wrap
        QTRY_COMPARE(f.s.prompter.messages(), QStringList{"Record not found"});
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Information);
        // A search without a match leaves the grid on the last one found.
        QCOMPARE(f.position(), 3);
        QCOMPARE(f.grid->DataGrid1->currentIndex().row(), 2);
        // The next prompt offers the last answer.
        f.s.prompter.answerInput({});
        f.grid->MnuFind_Click();
        // Index 2: the first prompt is 0 and "Record not found" is 1, while the matches showed no
        // box.
        QCOMPARE(f.s.prompter.asked()[2].defaultText, QString("Smi"));
        // Cancelling the prompt keeps the old criterion, so Find Next would go on with it.
        QCOMPARE(f.grid->findCriterion, QString("name like 'Smi*'"));
    }

    // A new Find looks at the current record first: the one the grid opened
    // on, or the one clicked. A quote in the answer is a character to find.
    void findStartsAtTheCurrentRecordAndTakesQuotesAsTyped_data()
    {
        QTest::addColumn<int>("row");  // the row clicked; -1: as the grid opened
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<qint64>("found");  // 0: "Record not found", the grid where it was
        // On a number column the answer goes in bare, with neither quotes nor a star.
        QTest::newRow("the first row, as opened") << -1 << 0 << "1" << "id like 1" << qint64(1);
        QTest::newRow("the clicked row") << 1 << 1 << "Bru" << "name like 'Bru*'" << qint64(2);
        // The quote is doubled inside the criterion, O''Brien, so that it does not end the pattern
        // early.
        QTest::newRow("a quote in a name") << 0 << 1 << "O'Brien" << "name like 'O''Brien*'" << qint64(3);
        QTest::newRow("a quote in long text") << 0 << 2 << "quote's" << "note like 'quote''s*'" << qint64(2);
        QTest::newRow("a quote, absent") << 1 << 1 << "O'Neil" << "name like 'O''Neil*'" << qint64(0);
    }

    void findStartsAtTheCurrentRecordAndTakesQuotesAsTyped()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, answer);
        QFETCH(qint64, found);
        PeopleGrid f("create table people (id integer, name varchar(50), note text);"
                     "insert into people values (1, 'Ann Lee', 'first');"
                     "insert into people values (2, 'Bruno Okafor', 'quote''s');"
                     "insert into people values (3, 'O''Brien', 'last');");
        // With -1 no cell is clicked and the search has to use the record and column the grid
        // opened on.
        if (row >= 0)
            f.selectCell(row, col);
        const qint64 before = f.position();
        f.s.prompter.answerInput(answer);
        // Queued only where the box is expected, so the script matches the dialogs of each row.
        if (found == 0)
            f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuFind_Click();
        QTEST(f.grid->findCriterion, "criterion");
        // The end of the search is awaited before the results are read: where nothing is found, or
        // the first record matches, the position never changes and could not be waited for.
        QTRY_VERIFY(!f.grid->searching());
        QCOMPARE(f.s.prompter.messages(), found == 0 ? QStringList{"Record not found"} : QStringList{});
        // Without a match the position must be the one held before the search, not the first or
        // last record.
        QCOMPARE(f.position(), found == 0 ? before : found);
        QCOMPARE(f.grid->DataGrid1->currentIndex().row(), static_cast<int>(f.position() - 1));
    }

    void findNextBeforeFindFindsNothing()
    {
        PeopleGrid f;
        // On the second record, so that a jump to the start would show: with no criterion yet,
        // Find Next reports no match and stays there.
        f.selectCell(1, 1);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuFindNext_Click();
        QTRY_COMPARE(f.s.prompter.messages(), QStringList{"Record not found"});
        QCOMPARE(f.position(), 2);
    }

    void findComparesNumbersAndLongTextInTheirOwnWay_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<qint64>("found");
        // Numbers are compared whole, so the criterion has no star: 4 finds record 4.
        QTest::newRow("integer, exact") << 0 << "4" << "id like 4" << qint64(4);
        // Long text is searched by prefix just as short text is: "abc" matches the note "abc
        // first" of the first record.
        QTest::newRow("long text, 203") << 2 << "abc" << "note like 'abc*'" << qint64(1);
        // A date goes between # signs and, like a number, has no star.
        QTest::newRow("date") << 3 << "1990-05-06" << "born like #1990-05-06#" << qint64(3);
    }

    void findComparesNumbersAndLongTextInTheirOwnWay()
    {
        QFETCH(int, col);
        QFETCH(QString, answer);
        PeopleGrid f;
        f.selectCell(0, col);
        f.s.prompter.answerInput(answer);
        f.grid->MnuFind_Click();
        QTEST(f.grid->findCriterion, "criterion");
        QFETCH(qint64, found);
        QTRY_COMPARE(f.position(), found);
        QVERIFY2(f.s.prompter.messages().isEmpty(), qPrintable(f.s.prompter.messages().join(",")));
    }

    void findReachesARecordTheGridHasNotShownYet()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.db");
        QVERIFY(fqtest::makeDatabase(path,
            "create table big (id integer, label varchar(20));"
            "with recursive c(i) as (select 1 union all select i + 1 from c where i < 300000)"
            " insert into big select i, 'row ' || i from c;"));
        fqtest::ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        FrmGrid* grid = fqtest::openGrid(main, s.services, "Provider=SQLite;Data Source=" + path, "big");
        s.prompter.answerInput("299990");
        // Called straight after the window opens, without waiting for the rows to be fetched, so
        // the match lies past what the grid holds at that moment.
        grid->MnuFind_Click();
        QTRY_COMPARE_WITH_TIMEOUT(grid->Adodc1->Recordset().absolutePosition(), 299990, 30000);
        QVERIFY(s.prompter.messages().isEmpty());
        // Waited for separately, as the grid may reach the row later than the recordset does.
        // Position 299990 is row 299989.
        QTRY_COMPARE_WITH_TIMEOUT(grid->DataGrid1->currentIndex().row(), 299989, 30000);
    }

    void aSearchRunsInTheBackgroundAndCanBeStopped()
    {
        PeopleGrid f(BigPeopleSql);
        f.main.show();
        f.selectCell(0, 0);
        f.s.prompter.answerInput("199999");
        f.grid->MnuFind_Click();
        // Back at once: the search runs on, shown in the status bar with a Stop.
        QCOMPARE(f.main.jobLabel()->text(), QString("Searching for id like 199999..."));
        QVERIFY(!f.main.stopButton()->isHidden());
        f.main.stopButton()->click();
        // A stopped search leaves the grid on the record it started from.
        QCOMPARE(f.position(), 1);
        // The next search runs to its match, also when asked for while the
        // stopped one still winds down (its end comes through the event loop).
        QVERIFY(f.grid->searching());
        // The stopped search has left its criterion in place, so Find Next can go on with it
        // although no match was ever reached.
        f.grid->MnuFindNext_Click();
        QTRY_COMPARE_WITH_TIMEOUT(f.position(), 199999, 30000);
        QTRY_VERIFY(f.main.stopButton()->isHidden());
        QVERIFY(f.s.prompter.messages().isEmpty());
    }

    // Far down a large table the grid shows the found row in a window of
    // its rows moved there; the current column goes with it.
    void findKeepsTheColumnSearchedFarDownATable()
    {
        PeopleGrid f(BigPeopleSql);
        f.main.show();
        // With 1,000 rows in the grid's model, record 150000 cannot be in it until the window is
        // moved there.
        f.grid->DataGrid1->recordsetModel()->setWindowRows(1000);
        f.selectCell(0, 1);
        f.s.prompter.answerInput("row 150000");
        f.grid->MnuFind_Click();
        QTRY_COMPARE_WITH_TIMEOUT(f.position(), 150000, 30000);
        // currentRow() counts in the whole table. The index's row() counts within the window, so
        // the position is not compared with it here.
        QTRY_COMPARE(f.grid->DataGrid1->currentRow(), qint64(149999));
        QCOMPARE(f.grid->DataGrid1->Col(), 1);
        QCOMPARE(f.grid->DataGrid1->currentIndex().column(), 1);
        // The cell's text is read too, as a window moved to the wrong place could still report the
        // right row number.
        QCOMPARE(f.grid->DataGrid1->currentIndex().data().toString(), QString("row 150000"));
        f.s.prompter.answerInput({});
        f.grid->MnuFind_Click();
        // The prompt names the column Find would search next, which shows that the form, and not
        // just the view, kept column 1.
        QCOMPARE(f.s.prompter.asked().back().text, QString("Find in label"));
        QVERIFY(f.s.prompter.messages().isEmpty());
    }

    // The box that tells how a search ended shows after the status bar has
    // let go of it: no "Searching for ..." and Stop beside the answer.
    void aSearchsResultShowsOnceTheStatusBarHasLetGoOfIt()
    {
        // Notes what the status bar shows at the moment a message box opens. Looking after the
        // search would be too late, as the bar is cleared by then either way.
        struct Watching : ScriptedPrompter {
            // Both pointers are null until the main window exists, and message() uses them
            // unchecked, so they must be set before the first box can come.
            QLabel* label = nullptr;
            QPushButton* stop = nullptr;
            QStringList seen;
            MessageAnswer message(const QString& text, MessageIcon icon, MessageButtons buttons, const QString& title,
                                  const QString& detail) override
            {
                // The text stays bare only if both widgets are hidden; otherwise it grows to
                // something like "Record not found beside Searching for ... with Stop" and fails
                // the comparison.
                seen << text + (label->isVisible() ? " beside " + label->text() : QString())
                        + (stop->isVisible() ? " with Stop" : QString());
                // Hands on to the scripted prompter, so queued answers and the record of dialogs
                // work as usual.
                return ScriptedPrompter::message(text, icon, buttons, title, detail);
            }
        } prompter;
        RecordingStarter starter;
        const Services services{prompter, starter};
        QTemporaryDir dir;
        const QString path = dir.filePath("people.db");
        QVERIFY(fqtest::makeDatabase(path, fqtest::PeopleSql));
        // Declared after the prompter and the starter it refers to, so it is destroyed before
        // them.
        MDIForm1 main(services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        FrmGrid* grid = fqtest::openGrid(main, services, "Provider=SQLite;Data Source=" + path, "people");
        // The first fetch has to be over, so that the search alone can account for what the status
        // bar shows.
        QTRY_VERIFY(grid->Adodc1->fetchEnded());
        prompter.label = main.jobLabel();
        prompter.stop = main.stopButton();
        grid->DataGrid1->setCurrentIndex(grid->DataGrid1->model()->index(0, 1));
        prompter.answerInput("Nobody");
        prompter.answerMessage(MessageAnswer::Ok);
        grid->MnuFind_Click();
        // The whole list is compared, so a second box would fail the test as well.
        QTRY_COMPARE(prompter.seen, QStringList{"Record not found"});
    }

    void aFailedSearchLeavesTheGridOnItsRecord()
    {
        PeopleGrid f;
        f.selectCell(1, 1);
        f.s.prompter.answerInput("Nobody");
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuFind_Click();
        QTRY_COMPARE(f.s.prompter.messages(), QStringList{"Record not found"});
        QCOMPARE(f.position(), 2);
        QCOMPARE(f.grid->DataGrid1->currentIndex().row(), 1);
        // The answer is remembered even when nothing was found, so the next prompt offers it for
        // correction.
        QCOMPARE(f.grid->lastFindText, QString("Nobody"));
    }

    void aCriterionThatCannotBeEvaluatedIsNotFound()
    {
        PeopleGrid f;
        f.selectCell(1, 0);
        // The id column holds integers, so this criterion cannot be compared. The user gets the
        // same box as for a missing record, and the grid stays on record 2.
        f.s.prompter.answerInput("abc");  // not a number
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        f.grid->MnuFind_Click();
        QTRY_COMPARE(f.s.prompter.messages(), QStringList{"Record not found"});
        QCOMPARE(f.position(), 2);
    }
};

QTEST_MAIN(FrmGridCommandsTest)
#include "FrmGridCommands_test.moc"
