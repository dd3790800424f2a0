// The code generation commands show the files they would write, against what
// is on disk, and write them only on Write.

#include "app/GridFixture.h"

#include "app/TemplateFolderSetting.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

using namespace fq;
using fqtest::fileBytes;
using fqtest::writeFile;
using fqtest::PeopleGrid;
using Kind = ScriptedPrompter::Kind;

namespace {

using Command = void (FrmGrid::*)();

// Gives every stamp line in the file another time, as a run long ago would
// have written it.
void ageStampLines(const QString& path)
{
    QByteArray bytes = fileBytes(path);
    static const QRegularExpression stamp(R"(((?:<!-- Formquill |''Formquill )[^\r]*))");
    QString text = QString::fromLatin1(bytes);
    QRegularExpressionMatchIterator it = stamp.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString old = match.captured(1);
        old.replace(QRegularExpression("[0-9]"), "9");
        text.replace(match.capturedStart(1), match.capturedLength(1), old);
    }
    writeFile(path, text.toLatin1());
}

// The spreadsheet site copies "ASP Libraries", looked for beside the program.
void putAspLibrariesBesideTheProgram(const PeopleGrid& f)
{
    const QDir from(QString(FORMQUILL_SOURCE_DIR) + "/resources/ASP Libraries");
    QDir(f.dir.path()).mkdir("ASP Libraries");
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), f.dir.filePath("ASP Libraries/" + name));
}

// Runs command into target: a file command is given the path, a folder
// command the folder; the preview is answered with write.
void run(PeopleGrid& f, Command command, bool folderCommand, const QString& target, bool write)
{
    if (folderCommand)
        f.s.prompter.answerInput(target);
    else
        f.s.prompter.answerFile(target);
    f.s.prompter.answerPreview(write);
    if (write)
        f.s.prompter.answerMessage(MessageAnswer::Ok);
    (f.grid->*command)();
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The last preview shown; a question of no kind when none was.
ScriptedPrompter::Question lastPreview(const ScriptedPrompter& prompter)
{
    const auto& asked = prompter.asked();
    for (auto q = asked.rbegin(); q != asked.rend(); ++q) {
        if (q->kind == Kind::Preview)
            return *q;
    }
    return {Kind::Message, {}, {}, {}, {}, {}, {}, {}, {}, {}};
}

} // namespace

class FrmGridPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("folderCommand");
        QTest::newRow("web report") << Command(&FrmGrid::MnuWebReport_Click) << false;
        QTest::newRow("blank form") << Command(&FrmGrid::MnuASPBlankForm_Click) << false;
        QTest::newRow("vb edit form") << Command(&FrmGrid::MnuVBEditForm_Click) << false;
        QTest::newRow("asp edit site") << Command(&FrmGrid::MnuASPEditForm_Click) << true;
        QTest::newRow("asp spreadsheet") << Command(&FrmGrid::MnuASPSpreadSheet_Click) << true;
    }

    void aSecondRunShowsEveryFileUnchanged_data() { commands_data(); }

    void aSecondRunShowsEveryFileUnchanged()
    {
        QFETCH(Command, command);
        QFETCH(bool, folderCommand);
        PeopleGrid f;
        putAspLibrariesBesideTheProgram(f);
        QVERIFY(QDir(f.dir.path()).mkdir("out"));
        const QString folder = f.dir.filePath("out");
        const QString target = folderCommand ? folder : folder + "/target";
        run(f, command, folderCommand, target, true);
        QVERIFY2(f.s.prompter.unexpected().isEmpty(), qPrintable(f.s.prompter.messages().join('\n')));
        const ScriptedPrompter::Question first = lastPreview(f.s.prompter);
        QCOMPARE(first.kind, Kind::Preview);
        QVERIFY(!first.files.isEmpty());
        for (const QString& line : first.files)
            QVERIFY2(line.startsWith("new " + folder + "/"), qPrintable(line));
        QStringList written;
        for (const PlannedComparison& c : first.comparisons)
            written << QDir(folder).relativeFilePath(c.file.path);
        written.sort();
        QCOMPARE(filesUnder(folder), written);

        // The stamp lines on disk now tell another time: still unchanged.
        for (const QString& name : written)
            ageStampLines(QDir(folder).filePath(name));
        run(f, command, folderCommand, target, true);
        const ScriptedPrompter::Question second = lastPreview(f.s.prompter);
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(6));
        QCOMPARE(second.files.size(), first.files.size());
        for (const PlannedComparison& c : second.comparisons) {
            QVERIFY2(c.status == PlannedStatus::Unchanged, qPrintable(c.file.path + "\n" + c.diff));
            QVERIFY(c.diff.isEmpty());
        }
        QVERIFY(f.s.prompter.unexpected().isEmpty());
    }

    void cancelWritesNothingAndKeepsAFileAsItWas_data() { commands_data(); }

    void cancelWritesNothingAndKeepsAFileAsItWas()
    {
        QFETCH(Command, command);
        QFETCH(bool, folderCommand);
        PeopleGrid f;
        putAspLibrariesBesideTheProgram(f);
        const QString folder = f.dir.filePath("out");
        QVERIFY(QDir(f.dir.path()).mkdir("out"));
        const QString target = folderCommand ? folder : folder + "/target";
        // A first run tells which files the command writes; each is then the user's own.
        run(f, command, folderCommand, target, true);
        QVERIFY2(f.s.prompter.unexpected().isEmpty(), qPrintable(f.s.prompter.messages().join('\n')));
        const QStringList written = filesUnder(folder);
        const QByteArray mine("mine\r\nkept as it is\r\n");
        for (const QString& name : written)
            QVERIFY(writeFile(QDir(folder).filePath(name), mine));
        const std::size_t before = f.s.prompter.asked().size();
        const QStringList messagesBefore = f.s.prompter.messages();
        f.s.starter.openedFiles.clear();

        run(f, command, folderCommand, target, false);
        QCOMPARE(f.s.prompter.asked().size(), before + 2);  // the target, the preview: no more
        const ScriptedPrompter::Question preview = lastPreview(f.s.prompter);
        QCOMPARE(preview.files.size(), written.size());
        for (const PlannedComparison& c : preview.comparisons) {
            QCOMPARE(c.status, PlannedStatus::Changed);
            QVERIFY2(c.diff.contains("\n-mine\n"), qPrintable(c.diff));
        }
        QCOMPARE(f.s.prompter.messages(), messagesBefore);
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        QCOMPARE(filesUnder(folder), written);
        for (const QString& name : written)
            QCOMPARE(fileBytes(QDir(folder).filePath(name)), mine);
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
        QVERIFY(f.s.prompter.unexpected().isEmpty());
    }

    void aTemplateProblemIsReportedAndNothingIsWritten_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("templateFile");  // in the template folder; none: the folder is gone
        QTest::addColumn<QString>("problem");
        QTest::newRow("unclosed section") << Command(&FrmGrid::MnuWebReport_Click)
                                          << "web-report/Report.asp.mustache" << ", line 2: unclosed section";
        QTest::newRow("folder gone, templated generator") << Command(&FrmGrid::MnuWebReport_Click) << QString()
                                                          << " does not exist.";
        QTest::newRow("folder gone, other generator") << Command(&FrmGrid::MnuVBLookupForm_Click) << QString()
                                                      << " does not exist.";
    }

    void aTemplateProblemIsReportedAndNothingIsWritten()
    {
        QFETCH(Command, command);
        QFETCH(QString, templateFile);
        QFETCH(QString, problem);
        PeopleGrid f;
        const QString templates = f.dir.filePath("templates");
        QVERIFY(QDir(f.dir.path()).mkdir("templates"));
        if (!templateFile.isEmpty()) {
            QVERIFY(writeFile(QDir(templates).filePath(templateFile),
                              "<html>\n{{#fields}}\n<td>{{name}}</td>\n</html>\n"));
        }
        saveTemplateFolderSetting(templates);
        if (templateFile.isEmpty())
            QVERIFY(QDir(templates).removeRecursively());

        const QString path = f.dir.filePath("Report.asp");
        f.s.prompter.answerFile(path);
        f.s.prompter.answerMessage(MessageAnswer::Ok);
        (f.grid->*command)();
        const auto& asked = f.s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(2));  // no preview
        QCOMPARE(asked[1].icon, MessageIcon::Critical);
        const QString named = templateFile.isEmpty() ? templates : QDir(templates).filePath(templateFile);
        QVERIFY2(asked[1].text.contains(named + problem), qPrintable(asked[1].text));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + ".partial"));
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        QVERIFY(f.errorLog().contains(asked[1].text));
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
    }
};

QTEST_MAIN(FrmGridPreviewTest)
#include "FrmGridPreview_test.moc"
