// Tools, Template Folder and Built-in Templates: where the generators'
// templates come from, kept in the user's configuration folder.

#include "app/GridFixture.h"

#include "app/TemplateFolderSetting.h"

#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>

using namespace fq;
using fqtest::fileBytes;
using fqtest::writeFile;
using fqtest::ConfigFolderAt;
using fqtest::PeopleGrid;
using fqtest::ScriptedServices;
using Kind = ScriptedPrompter::Kind;

namespace {

// A main window whose user's configuration lives in a fresh folder.
struct MainWindow {
    // The members are built in this order because config takes its path from dir and main takes
    // its services from s. Destruction runs backwards, so the folder outlives the window.
    QTemporaryDir dir;
    ConfigFolderAt config{dir.filePath("config")};
    ScriptedServices s;
    MDIForm1 main{s.services};

    MainWindow() { main.setOpenOdbcOnFirstActivation(false); }
    // The path is spelled out here so that a test can hold it against configurationFilePath() and
    // notice if the settings move.
    QString configFile() const { return dir.filePath("config/formquill/formquill.conf"); }
};

} // namespace

class MDIForm1TemplatesTest : public QObject {
    Q_OBJECT
private slots:
    void theToolsMenuChecksTheTemplatesInEffect()
    {
        MainWindow w;
        // Without a saved folder the built-in templates are the ones in effect, and exactly one of
        // the two entries is checked.
        QVERIFY(w.main.MnuBuiltInTemplates->isChecked());
        QVERIFY(!w.main.MnuTemplateFolder->isChecked());

        // Set meanwhile by another run: shown as the menu opens.
        saveTemplateFolderSetting(w.dir.path());
        // The setting was saved without the window taking part, so the menu has to read it again
        // as it opens. The check marks and the status tip must then follow the saved folder.
        emit w.main.MnuTools->aboutToShow();
        QVERIFY(w.main.MnuTemplateFolder->isChecked());
        QVERIFY(!w.main.MnuBuiltInTemplates->isChecked());
        QCOMPARE(w.main.MnuTemplateFolder->statusTip(), w.dir.path());
    }

    void anExistingFolderIsSavedWhole()
    {
        MainWindow w;
        QVERIFY(QDir(w.dir.path()).mkdir("mine"));
        const QString folder = w.dir.filePath("mine");
        // The trailing "/./" names the same folder in a roundabout way. The comparisons below
        // expect the plain path, so the answer must be cleaned before it is saved.
        w.s.prompter.answerInput(folder + "/./");
        w.main.MnuTemplateFolder->trigger();
        const auto& asked = w.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(1));  // no message: nothing to say
        QCOMPARE(asked[0].kind, Kind::Input);
        QCOMPARE(asked[0].title, QString("Template Folder"));
        QCOMPARE(asked[0].defaultText, QString());
        QCOMPARE(templateFolderSetting(), folder);
        QCOMPARE(configurationFilePath(), w.configFile());
        // A separate QSettings object reads the file by name, which shows that the value reached
        // the disk under this key.
        QCOMPARE(QSettings(w.configFile(), QSettings::IniFormat).value("templates/folder").toString(), folder);
        QVERIFY(w.main.MnuTemplateFolder->isChecked());

        // The next time the box offers the folder in effect.
        w.s.prompter.answerInput({});
        // The empty answer cancels the box, so the folder offered as its default must still be the
        // saved one afterwards.
        w.main.MnuTemplateFolder->trigger();
        QCOMPARE(w.s.prompter.asked()[1].defaultText, folder);
        QCOMPARE(templateFolderSetting(), folder);

        w.main.MnuBuiltInTemplates->trigger();
        QCOMPARE(templateFolderSetting(), QString());
        // Going back to the built-in templates removes the key altogether and does not store an
        // empty value under it.
        QVERIFY(!QSettings(w.configFile(), QSettings::IniFormat).contains("templates/folder"));
        QVERIFY(w.main.MnuBuiltInTemplates->isChecked());
        // Still the two folder boxes from before: choosing the built-in templates asks nothing.
        QCOMPARE(w.s.prompter.asked().size(), std::size_t(2));
    }

    void aCancelOrAFolderThatIsNotThereChangesNothing_data()
    {
        QTest::addColumn<QString>("answer");  // "DIR" stands for the test's folder
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancel") << "" << false;
        // An answer of blanks alone counts as a cancel, so no message follows it.
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("missing") << "DIR/missing" << true;
        QTest::newRow("a file") << "DIR/file.txt" << true;
        // The folder "other" does exist, but the blank in front is taken as part of the name. The
        // path therefore leads nowhere and is refused, where trimming would have accepted it.
        QTest::newRow("a blank before a folder") << " DIR/other" << true;
    }

    void aCancelOrAFolderThatIsNotThereChangesNothing()
    {
        QFETCH(QString, answer);
        QFETCH(bool, refused);
        MainWindow w;
        QVERIFY(QDir(w.dir.path()).mkdir("kept"));
        QVERIFY(QDir(w.dir.path()).mkdir("other"));
        QVERIFY(writeFile(w.dir.filePath("file.txt"), "x"));
        const QString kept = w.dir.filePath("kept");
        saveTemplateFolderSetting(kept);
        // The whole file is compared byte for byte, so even rewriting the same setting in another
        // form would be noticed.
        const QByteArray configBefore = fileBytes(w.configFile());
        // With a temporary folder /tmp/a, for example, "DIR/missing" becomes "/tmp/a/missing". The
        // empty and the blank answer contain no DIR and stay as they are.
        answer.replace("DIR", w.dir.path());
        w.s.prompter.answerInput(answer);
        if (refused)
            w.s.prompter.answerMessage(MessageAnswer::Ok);
        w.main.MnuTemplateFolder->trigger();
        QCOMPARE(templateFolderSetting(), kept);
        QCOMPARE(fileBytes(w.configFile()), configBefore);
        QVERIFY(w.main.MnuTemplateFolder->isChecked());
        const auto& asked = w.s.prompter.asked();
        // A refusal adds one message to the input box, which makes two questions; a cancel leaves
        // the box alone.
        QCOMPARE(asked.size(), std::size_t(refused ? 2 : 1));
        if (refused) {
            QCOMPARE(asked[1].icon, MessageIcon::Critical);
            QCOMPARE(asked[1].text, "The folder " + answer + " does not exist. The templates were not changed.");
        }
    }

    void aRefusedFolderLeavesTheBuiltInTemplatesChecked()
    {
        MainWindow w;
        w.s.prompter.answerInput(w.dir.filePath("missing"));
        w.s.prompter.answerMessage(MessageAnswer::Ok);
        w.main.MnuTemplateFolder->trigger();
        QVERIFY(w.main.MnuBuiltInTemplates->isChecked());
        QVERIFY(!w.main.MnuTemplateFolder->isChecked());
        // A refused folder must not even bring the settings file into being, since nothing was
        // saved before.
        QVERIFY(!QFile::exists(w.configFile()));
    }

    void filesThatOverrideNothingAreNamed()
    {
        MainWindow w;
        const QString folder = w.dir.filePath("mine");
        QVERIFY(writeFile(folder + "/web-report/Report.asp.mustache", "x\n"));
        // The letters in the name are swapped on purpose, so this file matches no built-in
        // template while the one above does.
        QVERIFY(writeFile(folder + "/web-report/Reprot.asp.mustache", "x\n"));
        w.s.prompter.answerInput(folder);
        w.s.prompter.answerMessage(MessageAnswer::Ok);
        w.main.MnuTemplateFolder->trigger();
        QCOMPARE(templateFolderSetting(), folder);  // saved all the same
        const auto& asked = w.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[1].icon, MessageIcon::Exclamation);
        // The unmatched file stands on a line of its own at the end, after a carriage return. The
        // path is relative to the template folder.
        QVERIFY2(asked[1].text.endsWith(QChar(13) + QString("web-report/Reprot.asp.mustache")),
                 qPrintable(asked[1].text));
        // The correctly named file must not be listed. Its name is not contained in the misspelled
        // one, so the two checks do not disturb each other.
        QVERIFY(!asked[1].text.contains("Report.asp.mustache"));
    }

    void theNextGenerationUsesTheFoldersTemplates()
    {
        PeopleGrid f;
        const QString path = f.dir.filePath("Report.asp");
        // The question before "Exported as": the preview, when the file on disk would change.
        auto generate = [&](bool changes) {
            // The answers are queued in the order of the questions: the file, then the preview if
            // the content differs, then the closing message.
            f.s.prompter.answerFile(path);
            if (changes)
                f.s.prompter.answerPreview(true);
            f.s.prompter.answerMessage(MessageAnswer::Ok);
            f.grid->MnuWebReport_Click();
            // The last question is the closing message, so the one before it is wanted. On the
            // first run two questions were asked and index 0 is the file dialog; after a change it
            // is the preview.
            return f.s.prompter.asked()[f.s.prompter.asked().size() - 2];
        };
        const ScriptedPrompter::Question builtIn = generate(false);
        QCOMPARE(builtIn.kind, Kind::FileSave);
        // The report is written with CR LF line ends, although the template itself uses plain LF.
        QVERIFY(fileBytes(path).contains("\r\n<b>Source:</b>select * from [people]\r\n"));

        // The built-in template with one line changed.
        QFile original(":/templates/web-report/Report.asp.mustache");
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray text = original.readAll();
        // Were this line not in the template, replace() would change nothing without a word, so
        // its presence is checked first.
        QVERIFY(text.contains("\n<b>Source:</b>{{recordSource}}\n"));
        text.replace("\n<b>Source:</b>{{recordSource}}\n", "\n<b>Record source:</b>{{recordSource}}\n");
        const QString folder = f.dir.filePath("templates");
        QVERIFY(writeFile(folder + "/web-report/Report.asp.mustache", text));

        f.s.prompter.answerInput(folder);
        f.main.MnuTemplateFolder->trigger();
        QCOMPARE(templateFolderSetting(), folder);

        // The same path is written again, so the changed template line makes the content differ
        // and the preview must appear.
        const ScriptedPrompter::Question overridden = generate(true);
        QCOMPARE(overridden.files, QStringList{"changed " + path});
        const QString diff = overridden.comparisons.at(0).diff;
        QVERIFY2(diff.contains("\n-<b>Source:</b>select * from [people]\n"
                               "+<b>Record source:</b>select * from [people]\n"),
                 qPrintable(diff));
        // That one line, and no other.
        QCOMPARE(diff.count(QRegularExpression("^[-+](?![-+]{2} )", QRegularExpression::MultilineOption)), 2);
        const QByteArray written = fileBytes(path);
        QVERIFY(written.contains("\r\n<b>Record source:</b>select * from [people]\r\n"));
        QVERIFY(!written.contains("<b>Source:</b>"));

        // Back to the built-in templates: the line as it was.
        f.main.MnuBuiltInTemplates->trigger();
        // The file on disk still holds the line from the folder's template, so returning to the
        // built-in one is a change again.
        const ScriptedPrompter::Question back = generate(true);
        QCOMPARE(back.files, QStringList{"changed " + path});
        QVERIFY(fileBytes(path).contains("\r\n<b>Source:</b>select * from [people]\r\n"));
        QVERIFY(f.s.prompter.unexpected().isEmpty());
    }
};

QTEST_MAIN(MDIForm1TemplatesTest)
#include "MDIForm1Templates_test.moc"
