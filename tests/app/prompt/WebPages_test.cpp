/*
 * Checks the user guide from its making to its opening: the built HTML matches the README, the
 * three Help commands hand the guide's address to the opener, and DesktopStarter reports how a
 * real opener process ended. The command tests use ScriptedServices, whose starter and prompter
 * record what was asked of them, so no browser starts. The DesktopStarter tests write a small
 * script as the opener and wait in the event loop for its callback. ProgramFolderAt decides where
 * the guide is looked for while it is in scope.
 */
#include "app/AppTestSupport.h"

#include "app/forms/FrmGrid.h"
#include "app/forms/MDIForm1.h"
#include "app/prompt/WebPages.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace fq;
using fqtest::ProgramFolderAt;
using fqtest::ScriptedServices;

namespace {

// Relative both to the build folder and to the program's folder, which share this layout.
const QString Guide = "doc/formquill.html";

// A file that cannot be opened reads as empty, so a test can poll for a file that another process
// has yet to write.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing writes out what is buffered; Linux also refuses to run a file that is still open for
    // writing.
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Runs one of the three web-page commands of the Help menus.
void runCommand(const QString& command, const fq::Services& services)
{
    MDIForm1 main(services);
    main.setOpenOdbcOnFirstActivation(false);
    if (command == "Online Support") {
        main.MnuTechnicalSupport->trigger();
    } else if (command == "Formquill Homepage") {
        main.MnuFormquillHomepage->trigger();
    } else {
        // grid is declared after main, so it is destroyed before the window it was given.
        FrmGrid grid(services, &main);
        grid.MnuTechinicalSupport->trigger();
    }
}

} // namespace

class WebPagesTest : public QObject {
    Q_OBJECT
private slots:
    void theBuildMakesTheGuideFromTheReadme()
    {
        const QString html = readAll(FORMQUILL_BUILD_DIR "/" + Guide);
        QVERIFY2(!html.isEmpty(), "the build made no user guide");
        QVERIFY(html.contains("<title>Formquill 1.1.2 user guide</title>"));
        int headings = 0;
        bool inCode = false;  // a "# comment" in a shell block is no heading
        for (const QString& line : readAll(FORMQUILL_SOURCE_DIR "/README.md").split('\n')) {
            if (line.startsWith("```"))
                inCode = !inCode;
            if (inCode)
                continue;
            // "## Install" gives level 2 and so an h2 element holding "Install"; four # are no
            // match, since a space must follow at most three.
            const QRegularExpressionMatch heading = QRegularExpression("^(#{1,3}) (.+)$").match(line);
            if (!heading.hasMatch())
                continue;
            const QString level = QString::number(heading.captured(1).size());
            // The README's text is escaped as HTML needs, so "A & B" is looked for as "A &amp; B".
            const QString tag = "<h" + level + ">" + heading.captured(2).toHtmlEscaped() + "</h" + level + ">";
            QVERIFY2(html.contains(tag), qPrintable(tag));
            ++headings;
        }
        // Without a count, a README that yielded no headings would pass unchecked.
        QVERIFY(headings >= 2);
        // The pictures the page shows lie beside it.
        const auto pictures = QRegularExpression("<img src=\"([^\"]+)\"").globalMatch(html);
        for (auto it = pictures; it.hasNext();) {
            const QString picture = it.next().captured(1);
            QVERIFY2(QFileInfo(FORMQUILL_BUILD_DIR "/doc/" + picture).isFile(), qPrintable(picture));
        }
    }

    void theCommandsOpenTheUserGuide_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("guideOpened");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        struct Situation {
            const char* name;
            bool guideOpened;
            const char* message;
            const char* title;
        };
        // With a failing opener guideOpened is still true: the address is handed over before the
        // failure is known. An empty message means that no message box is expected.
        const Situation situations[] = {
            {"guide beside the program", true, "", ""},
            {"opener fails", true, "Web Page not Opened", "URL Failed"},
            {"guide missing", false, "Web Page not Opened", "URL Failed"},
            {"no opener", false, "Could not find associated Browser", "Browser Not Found"},
        };
        for (const char* command : {"Online Support", "Formquill Homepage", "Technical Support"}) {
            // Three commands in four situations make twelve rows, such as "Online Support, opener
            // fails".
            for (const Situation& s : situations)
                QTest::addRow("%s, %s", command, s.name)
                    << command << s.name << s.guideOpened << s.message << s.title;
        }
    }

    void theCommandsOpenTheUserGuide()
    {
        QFETCH(QString, command);
        QFETCH(QString, situation);
        QFETCH(bool, guideOpened);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // A blank in the program's folder: the address is still one valid URL.
        QTemporaryDir dir;
        const QString folder = dir.path() + "/Form quill";
        QVERIFY(QDir().mkpath(folder));
        if (situation != "guide missing")
            QVERIFY(writeFile(folder + "/" + Guide, "<h1>Formquill</h1>"));
        ProgramFolderAt programFolder(folder);
        ScriptedServices s;
        s.starter.urlOpenerExists = situation != "no opener";
        s.starter.startsSucceed = situation != "opener fails";
        // An answer is queued only where a message is due, so an unplanned one is left to the
        // unexpected check at the end.
        if (!message.isEmpty())
            s.prompter.answerMessage(MessageAnswer::Ok);

        runCommand(command, s.services);

        // Only the blank needs encoding: /tmp/a/Form quill becomes /tmp/a/Form%20quill.
        const QString url = "file://" + QString(folder).replace(" ", "%20") + "/" + Guide;
        QCOMPARE(s.starter.openedUrls, guideOpened ? QStringList{url} : QStringList{});
        QCOMPARE(s.prompter.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty()) {
            // QCOMPARE leaves the test when it fails, so index 0 is read only after one message
            // was found.
            QCOMPARE(s.prompter.asked()[0].title, title);
            QCOMPARE(s.prompter.asked()[0].icon, MessageIcon::Exclamation);
            // Beneath it, where the guide is, or where it was looked for, to open by hand.
            const QString beside = folder + "/" + Guide;
            // The second place is the share folder beside the program's folder: from "Form quill"
            // one up, then into share/doc/formquill.
            QCOMPARE(s.prompter.asked()[0].detail,
                     situation == "guide missing"
                         ? "The user guide was not found at " + beside + " or " + dir.path()
                               + "/share/doc/formquill/formquill.html."
                         : "The user guide is at " + beside + ".");
        }
        QVERIFY(s.prompter.unexpected().isEmpty());
    }

    // A package unpacked under any root: bin/../share/doc/formquill.
    void theInstalledGuideIsFoundFromTheProgramsFolder()
    {
        QTemporaryDir root;
        QVERIFY(QDir().mkpath(root.path() + "/usr/bin"));
        const QString installed = root.path() + "/usr/share/doc/formquill/formquill.html";
        QVERIFY(writeFile(installed, "<h1>Formquill</h1>"));
        ProgramFolderAt programFolder(root.path() + "/usr/bin");
        // The path must come back resolved, with usr/share and no bin/.. left in it.
        QCOMPARE(userGuidePath(), installed);
    }

    void theBuiltGuideIsFoundBesideTheBuiltProgram()
    {
        ProgramFolderAt programFolder(FORMQUILL_BUILD_DIR);
        QCOMPARE(userGuidePath(), QFileInfo(FORMQUILL_BUILD_DIR "/" + Guide).absoluteFilePath());
    }

    // The desktop's own starter, given a stand-in opener: its exit code, or
    // its failure to start, is what the window hears.
    // An address (a web page) and a file (what a generator wrote) alike.
    void theDesktopOpenerReportsHowItEnded_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("opened");
        for (const bool file : {false, true}) {
            const char* what = file ? "a file: " : "an address: ";
            QTest::addRow("%sexits 0", what) << QByteArray("#!/bin/sh\nexit 0\n") << file << true;
            QTest::addRow("%sexits 4, as xdg-open when the action fails", what)
                << QByteArray("#!/bin/sh\nexit 4\n") << file << false;
            // The file is written executable like the others, so hasUrlOpener must still accept it
            // and the failure comes only after that check.
            QTest::addRow("%scannot start", what) << QByteArray("not a program\n") << file << false;
        }
    }

    void theDesktopOpenerReportsHowItEnded()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, file);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString program = dir.path() + "/opener";
        QVERIFY(writeFile(program, opener, true));
        DesktopStarter starter(program);
        QVERIFY(starter.hasUrlOpener());
        // Empty means not heard yet, which a plain bool could not tell from a reported failure.
        std::optional<bool> outcome;
        const auto heard = [&outcome](bool result) { outcome = result; };
        if (file)
            starter.openFile(dir.path() + "/Report one.asp", heard);
        else
            starter.openUrl("file:///nowhere/formquill.html", heard);
        // The macro runs the event loop while it waits, which the callback needs; 60000 ms is a
        // limit, not a fixed delay.
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
        QCOMPARE(*outcome, opened);
    }

    // The file goes to the opener as one argument, and the window does not
    // wait for the opener to end.
    void theDesktopOpenerGetsTheFileAsOneArgument()
    {
        QTemporaryDir dir;
        const QString program = dir.path() + "/opener";
        // The script writes its argument count and first argument beside itself, then stays until
        // the release file appears or it is deleted with its folder, so a failed test leaves no
        // process waiting for ever.
        QVERIFY(writeFile(program,
                          "#!/bin/sh\n"
                          "printf '%s\\n' \"$#\" \"$1\" > \"$0.arguments\"\n"
                          "while [ -e \"$0\" ] && [ ! -e \"$0.release\" ]; do sleep 0.05; done\n",
                          true));
        DesktopStarter starter(program);
        std::optional<bool> outcome;
        const QString path = dir.path() + "/Form one.frm";
        starter.openFile(path, [&outcome](bool result) { outcome = result; });
        QVERIFY(!outcome.has_value());
        // A path split at its blank would give a count of 2 and end at "Form".
        QTRY_COMPARE_WITH_TIMEOUT(readAll(program + ".arguments"), "1\n" + path + "\n", 60000);
        QVERIFY(writeFile(program + ".release", ""));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
        QVERIFY(*outcome);
    }

    void theDesktopOpenerIsNotWaitedFor()
    {
        // An opener that stays until the test lets it go (or its folder
        // goes), as xdg-open may stay until the browser closes.
        QTemporaryDir dir;
        const QString program = dir.path() + "/opener";
        QVERIFY(writeFile(program, "#!/bin/sh\n"
                                   "printf '%s\\n' \"$#\" \"$1\" > \"$0.arguments\"\n"
                                   "while [ -e \"$0\" ] && [ ! -e \"$0.release\" ]; do sleep 0.05; done\n",
                          true));
        DesktopStarter starter(program);
        std::optional<bool> outcome;
        // Already encoded; the opener must get %20 as it stands, neither decoded nor encoded
        // twice.
        const QString address = "file:///tmp/Form%20quill/doc/formquill.html";
        starter.openUrl(address, [&outcome](bool result) { outcome = result; });
        QVERIFY(!outcome.has_value());
        // The address arrives as one argument.
        QTRY_COMPARE_WITH_TIMEOUT(readAll(program + ".arguments"), "1\n" + address + "\n", 60000);
        // The arguments are written and the opener is still in its loop, so an outcome now would
        // have come too early.
        QVERIFY(!outcome.has_value());
        // Lets the script leave its loop and exit 0, which is the true outcome below.
        QVERIFY(writeFile(program + ".release", ""));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 60000);
        QVERIFY(*outcome);
    }

    void aMissingOpenerIsNoOpener()
    {
        QCOMPARE(DesktopStarter("/nonexistent/xdg-open").hasUrlOpener(), false);
    }
};

QTEST_MAIN(WebPagesTest)
#include "WebPages_test.moc"
