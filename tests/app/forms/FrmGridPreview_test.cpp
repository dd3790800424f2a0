// The code generation commands write straight away when no file on disk
// would change; otherwise they show the files against what is on disk, and
// write them only on Write.

#include "app/GridFixture.h"

#include "app/TemplateFolderSetting.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRegularExpression>

#include <optional>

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
    // The match stops before the carriage return, so the line end stays as it was. Files are taken
    // to end their lines with CR LF; a bare line feed would not end the match.
    static const QRegularExpression stamp(R"(((?:<!-- Formquill |''Formquill )[^\r]*))");
    // Latin-1 gives one character for each byte and turns back into the same byte, so everything
    // outside the stamps survives the round trip.
    QString text = QString::fromLatin1(bytes);
    QRegularExpressionMatchIterator it = stamp.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString old = match.captured(1);
        // Digit for digit, "12:05" becomes "99:99". The length must not change: the later matches
        // were found in the text as it was read, and their positions are used on the text being
        // edited.
        old.replace(QRegularExpression("[0-9]"), "9");
        text.replace(match.capturedStart(1), match.capturedLength(1), old);
    }
    writeFile(path, text.toLatin1());
}

// The spreadsheet site copies "ASP Libraries", looked for beside the program.
void putAspLibrariesBesideTheProgram(const PeopleGrid& f)
{
    const QDir from(QString(FORMQUILL_SOURCE_DIR) + "/resources/ASP Libraries");
    // The copies need the folder first, as QFile::copy creates none.
    QDir(f.dir.path()).mkdir("ASP Libraries");
    for (const QString& name : from.entryList(QDir::Files))
        QFile::copy(from.filePath(name), f.dir.filePath("ASP Libraries/" + name));
}

// Runs command into target: a file command is given the path, a folder
// command the folder. The preview, when one is expected, is answered with
// preview; without one the run writes.
void run(PeopleGrid& f, Command command, bool folderCommand, const QString& target,
         std::optional<bool> preview = std::nullopt)
{
    // Answers are queued before the command starts, in the order it asks: target, preview, result
    // message.
    if (folderCommand)
        f.s.prompter.answerInput(target);
    else
        f.s.prompter.answerFile(target);
    if (preview)
        f.s.prompter.answerPreview(*preview);
    // No preview expected counts as writing, so an Ok is queued for the result message. With
    // preview false none is queued, because a cancelled run must end without a message.
    if (preview.value_or(true))
        f.s.prompter.answerMessage(MessageAnswer::Ok);
    (f.grid->*command)();
}

// Looks through all questions since the prompter was made, so after a second run the answer covers
// both runs.
bool previewAsked(const ScriptedPrompter& prompter)
{
    for (const auto& q : prompter.asked()) {
        if (q.kind == Kind::Preview)
            return true;
    }
    return false;
}

// Paths are relative to the folder and sorted, since QDirIterator promises no order. The tests
// compare two such lists and pick the first and last entry, which needs a stable order.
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
    // Callers that must know whether there was a preview compare the kind with Kind::Preview; the
    // empty file list alone would not tell them.
    return {Kind::Message, {}, {}, {}, {}, {}, {}, {}, {}, {}};
}

} // namespace

// The tests that go through commands_data() run a command twice on the same folder: the first run
// shows which files it writes, then these are altered, and the second run is judged by what it
// asks and what is left on disk.
class FrmGridPreviewTest : public QObject {
    Q_OBJECT
private slots:
    // Rows shared by three tests, whose own _data slots forward here. Qt Test does not run a slot
    // ending in _data as a test of its own.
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

    void aRunThatChangesNoFileOnDiskWritesWithoutAsking_data() { commands_data(); }

    void aRunThatChangesNoFileOnDiskWritesWithoutAsking()
    {
        QFETCH(Command, command);
        QFETCH(bool, folderCommand);
        PeopleGrid f;
        putAspLibrariesBesideTheProgram(f);
        // A folder of its own, so that listing it later gives just the command's output and not
        // the libraries copied beside it.
        QVERIFY(QDir(f.dir.path()).mkdir("out"));
        const QString folder = f.dir.filePath("out");
        const QString target = folderCommand ? folder : folder + "/target";

        // Every file new: written, and the only questions are the target and the result.
        run(f, command, folderCommand, target);
        QVERIFY2(f.s.prompter.unexpected().isEmpty(), qPrintable(f.s.prompter.messages().join('\n')));
        QVERIFY(!previewAsked(f.s.prompter));
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(2));
        QCOMPARE(f.s.prompter.asked()[1].icon, MessageIcon::Information);
        const QStringList written = filesUnder(folder);
        QVERIFY(!written.isEmpty());
        if (!folderCommand)
            QVERIFY(written.contains("target"));

        // The same files, their stamp lines from another time (where they
        // have one): nothing the user would lose, so no question, and the
        // files get the new stamps.
        QMap<QString, QByteArray> aged;
        // Only files that ageing really altered are remembered. One without a stamp stays the same
        // here and may come out of the second run with the same bytes, so it can't be used to
        // prove a rewrite.
        for (const QString& name : written) {
            const QByteArray before = fileBytes(QDir(folder).filePath(name));
            ageStampLines(QDir(folder).filePath(name));
            if (fileBytes(QDir(folder).filePath(name)) != before)
                aged[name] = fileBytes(QDir(folder).filePath(name));
        }
        run(f, command, folderCommand, target);
        QVERIFY(f.s.prompter.unexpected().isEmpty());
        QVERIFY(!previewAsked(f.s.prompter));
        // The prompter keeps its questions over both runs: two from the first and two from the
        // second make 4, and index 3 is the second run's result.
        QCOMPARE(f.s.prompter.asked().size(), std::size_t(4));
        QCOMPARE(f.s.prompter.asked()[3].icon, MessageIcon::Information);
        QCOMPARE(filesUnder(folder), written);
        // A second run that skipped the file would have left the nines in its stamp, so different
        // bytes show that it was written again.
        for (auto it = aged.cbegin(); it != aged.cend(); ++it)
            QVERIFY2(fileBytes(QDir(folder).filePath(it.key())) != it.value(), qPrintable(it.key()));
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
        run(f, command, folderCommand, target);
        QVERIFY2(f.s.prompter.unexpected().isEmpty(), qPrintable(f.s.prompter.messages().join('\n')));
        const QStringList written = filesUnder(folder);
        // Nothing in this text looks like a stamp line, so the difference can't be passed over as
        // a mere change of time.
        const QByteArray mine("mine\r\nkept as it is\r\n");
        for (const QString& name : written)
            QVERIFY(writeFile(QDir(folder).filePath(name), mine));
        const std::size_t before = f.s.prompter.asked().size();
        const QStringList messagesBefore = f.s.prompter.messages();
        // The first run may have opened its result; clearing the list makes the check below speak
        // for the cancelled run alone.
        f.s.starter.openedFiles.clear();

        run(f, command, folderCommand, target, false);
        QCOMPARE(f.s.prompter.asked().size(), before + 2);  // the target, the preview: no more
        const ScriptedPrompter::Question preview = lastPreview(f.s.prompter);
        QCOMPARE(preview.files.size(), written.size());
        for (const PlannedComparison& c : preview.comparisons) {
            QCOMPARE(c.status, PlannedStatus::Changed);
            // The user's line must show as removed. The diff is split by bare line feeds, although
            // the file on disk ends its lines with CR LF.
            QVERIFY2(c.diff.contains("\n-mine\n"), qPrintable(c.diff));
        }
        QCOMPARE(f.s.prompter.messages(), messagesBefore);
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        QCOMPARE(filesUnder(folder), written);
        for (const QString& name : written)
            QCOMPARE(fileBytes(QDir(folder).filePath(name)), mine);
        // QWidget sets this attribute in setCursor() and clears it in unsetCursor(), so it shows
        // whether a cursor set for the run was taken back on the cancel path too.
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
        QVERIFY(f.s.prompter.unexpected().isEmpty());
    }

    void writeReplacesAChangedFileAndWritesTheOthers_data() { commands_data(); }

    void writeReplacesAChangedFileAndWritesTheOthers()
    {
        QFETCH(Command, command);
        QFETCH(bool, folderCommand);
        PeopleGrid f;
        putAspLibrariesBesideTheProgram(f);
        const QString folder = f.dir.filePath("out");
        QVERIFY(QDir(f.dir.path()).mkdir("out"));
        const QString target = folderCommand ? folder : folder + "/target";
        run(f, command, folderCommand, target);
        const QStringList written = filesUnder(folder);
        // One file the user's own; where the run writes more, one gone as well.
        QVERIFY(writeFile(QDir(folder).filePath(written.first()), "mine\r\n"));
        // With a single file, first and last are the same, and removing it would undo the change
        // just made and leave nothing for the preview to call changed.
        if (written.size() > 1)
            QVERIFY(QFile::remove(QDir(folder).filePath(written.last())));

        run(f, command, folderCommand, target, true);
        QVERIFY(f.s.prompter.unexpected().isEmpty());
        const ScriptedPrompter::Question preview = lastPreview(f.s.prompter);
        QCOMPARE(preview.kind, Kind::Preview);
        QCOMPARE(preview.files.size(), written.size());
        // An entry is the status word, a space and the full path.
        QVERIFY(preview.files.contains("changed " + QDir(folder).filePath(written.first())));
        if (written.size() > 1)
            QVERIFY(preview.files.contains("new " + QDir(folder).filePath(written.last())));
        // What was shown must be what was written, byte for byte. Files generated afresh after the
        // preview could carry another time in their stamps.
        for (const PlannedComparison& c : preview.comparisons)
            QCOMPARE(fileBytes(c.file.path), c.file.bytes);
        QCOMPARE(filesUnder(folder), written);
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
        // This generator has to report the missing folder with the same words as the web report
        // does.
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
        // Saved while the folder exists and removed only afterwards, so the setting is left naming
        // a folder that is gone.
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
        // A failed run may leave neither the target nor a .partial file beside it.
        QVERIFY(!QFile::exists(path + ".partial"));
        QVERIFY(f.s.starter.openedFiles.isEmpty());
        // The log must hold the same text the user was shown.
        QVERIFY(f.errorLog().contains(asked[1].text));
        QVERIFY(!f.grid->testAttribute(Qt::WA_SetCursor));
    }
};

QTEST_MAIN(FrmGridPreviewTest)
#include "FrmGridPreview_test.moc"
