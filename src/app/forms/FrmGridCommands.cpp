// The grid window's commands that work on its recordset: code generation,
// text export, find, and the SQL windows.

#include "app/forms/FrmGrid.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmSQL.h"
#include "app/forms/FrmStoredProcedure.h"
#include "app/forms/MDIForm1.h"
#include "app/TemplateFolderSetting.h"
#include "codegen/GenerationPreview.h"
#include "codegen/Generators.h"
#include "codegen/Templates.h"
#include "codegen/WriteFiles.h"
#include "data/compare/Criteria.h"
#include "common/Error.h"
#include "common/ErrorLog.h"
#include "common/Job.h"
#include "common/PartialFile.h"
#include "data/DatabaseFiles.h"
#include "data/rows/Recordset.h"
#include "export/TextExport.h"

#include <QAction>
#include <QLocale>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include <optional>

namespace fq {

namespace {

// The text export's second choice in its Save As dialog (FilterIndex counts from 1).
const char* const CsvFilter = "CSV (*.csv)|*.csv";
constexpr int CsvFilterIndex = 2;

const GeneratorKind& generatorKind(const QString& name)
{
    const GeneratorKind* kind = findGeneratorKind(name);
    if (!kind)
        throw Error("Unknown generator " + name);
    return *kind;
}

// Opens what was written in the desktop's program for it. The opener's end
// is heard later, the window perhaps closed by then; a failure is said, and
// logged under routine when one is given.
void openInDesktop(const Services& services, const QString& path, const QString& routine = {})
{
    Prompter* prompter = &services.prompter;
    services.starter.openFile(path, [prompter, path, routine](bool opened) {
        if (opened)
            return;
        const QString error = "No program could be started to open " + path;
        if (!routine.isEmpty())
            LogError("FrmGrid", routine, error);
        prompter->message(error, MessageIcon::Critical);
    });
}

} // namespace

void FrmGrid::MnuASPBlankForm_Click()
{
    runFileCommand("asp-blank-form",
                   {"Default.htm", "HTML", "default.htm", QString("HTML document| *.htm|") + "All types|*.*|"});
}

void FrmGrid::MnuWebReport_Click()
{
    runFileCommand("web-report",
                   {"Report.asp", "ASP", "Report.asp", QString("ASP File| *.asp|") + "All types|*.*|"});
}

void FrmGrid::MnuVBEditForm_Click()
{
    runFileCommand("vb-edit-form", {"Form1.frm", "Visual Basic 6 Edit Form", "Form1.frm",
                                    QString("Visual Basic 6 Form | *.frm|") + "All types|*.*|"});
}

void FrmGrid::MnuVBLookupForm_Click()
{
    runFileCommand("vb-lookup-form", {"Form1.frm", "Visual Basic 6 Form", "Form1.frm",
                                      QString("Visual Basic 6 Form | *.frm|") + "All types|*.*|"});
}

void FrmGrid::MnuASPEditForm_Click() { runFolderCommand("asp-edit-site", ASPEditFormFolder); }

void FrmGrid::MnuASPSpreadSheet_Click() { runFolderCommand("asp-spreadsheet-site", ASPSpreadsheetFolder); }

void FrmGrid::runFileCommand(const QString& generatorName, const SaveSettings& settings)
{
    const GeneratorKind& kind = generatorKind(generatorName);
    try {
        // Taken before the user is asked anything: no open recordset, no dialog.
        const Recordset clone = Adodc1->Recordset().clone();
        startInDatabaseFolder(CommonDialog1, Adodc1->ConnectionString());
        CommonDialog1.DefaultExt = settings.defaultExt;
        CommonDialog1.DialogTitle = settings.title;
        CommonDialog1.FileName = settings.fileName;
        CommonDialog1.Filter = settings.filter;
        const QString path = OpenFileSaveDialog(CommonDialog1);
        if (path.isEmpty())
            return;
        refuseWritingOverInput(path, filesReadBy(Adodc1->ConnectionString()));
        if (!writeAfterPreview(kind, clone, path))
            return;
        services_.prompter.message("Exported as " + path, MessageIcon::Information);
        openInDesktop(services_, path, kind.routineName);
    } catch (const std::exception& e) {
        unsetCursor();
        LogError("FrmGrid", kind.routineName, describe(e));
        services_.prompter.message(describe(e), MessageIcon::Critical);
    }
}

void FrmGrid::runFolderCommand(const QString& generatorName, QString& rememberedFolder)
{
    const GeneratorKind& kind = generatorKind(generatorName);
    try {
        const QString answer = services_.prompter.input("Please enter path", "ASP Edit Form", rememberedFolder);
        if (answer.trimmed().isEmpty())
            return;
        // The folder as typed: a blank before an existing path is not that path.
        if (!QFileInfo(answer).isDir()) {
            services_.prompter.message("Path not found", MessageIcon::Critical);
            return;
        }
        rememberedFolder = answer;
        setCursor(Qt::WaitCursor);
        const Recordset clone = Adodc1->Recordset().clone();
        if (!writeAfterPreview(kind, clone, rememberedFolder))
            return;
        services_.prompter.message("Completed", MessageIcon::Information);
    } catch (const std::exception& e) {
        unsetCursor();
        LogError("FrmGrid", kind.routineName, describe(e));
        services_.prompter.message(describe(e), MessageIcon::Critical);
    }
}

bool FrmGrid::writeAfterPreview(const GeneratorKind& kind, const Recordset& clone, const QString& target)
{
    setCursor(Qt::WaitCursor);
    GenerationContext context;
    context.templateFolder = templateFolderSetting();
    // A folder that has gone is reported whether or not this generator reads templates.
    TemplateSet{context.templateFolder};
    const std::vector<PlannedComparison> comparisons =
        compareWithDisk(planGenerator(kind, Adodc1->ConnectionString(), clone, target, context));
    unsetCursor();
    // Files that are new, or hold what would be written, are written without
    // a question; one that would lose what is on disk is shown first.
    if (changesAFileOnDisk(comparisons) && !services_.prompter.previewGeneratedFiles(comparisons))
        return false;
    // The files the user saw are the ones written, not a second render.
    std::vector<GeneratedFile> files;
    files.reserve(comparisons.size());
    for (const PlannedComparison& comparison : comparisons)
        files.push_back(comparison.file);
    setCursor(Qt::WaitCursor);
    writeFiles(files, Unfinished::Discard, filesReadBy(Adodc1->ConnectionString()));
    unsetCursor();
    return true;
}

void FrmGrid::MnuExportTextFile_Click()
{
    CommonDialog1.Filter = QString("Text (*.txt)|*.txt") + "|" + CsvFilter + "|All types|*.*";
    startInDatabaseFolder(CommonDialog1, Adodc1->ConnectionString());
    // The export replaces the file whole: a file the user had goes only when asked.
    const QString path = OpenFileSaveDialogAskingToReplace(CommonDialog1);
    if (path.isEmpty())
        return;
    // The filter chosen decides the format, whatever the name's extension.
    const ExportFormat format = CommonDialog1.FilterIndex == CsvFilterIndex ? ExportFormat::Csv : ExportFormat::Text;
    const QStringList readFiles = filesReadBy(Adodc1->ConnectionString());
    // The export walks a clone, so the grid's current record stays put.
    std::shared_ptr<Recordset> clone;
    try {
        refuseWritingOverInput(path, readFiles);
        clone = std::make_shared<Recordset>(Adodc1->Recordset().clone());
    } catch (const std::exception& e) {
        services_.prompter.message(describe(e), MessageIcon::Critical);
        return;
    }
    setCursor(Qt::BusyCursor);
    MnuExportTextFile->setEnabled(false);
    const QString shownPath = QDir::toNativeSeparators(path);
    auto* job = new Job([clone, path, readFiles, format](Job::Control& control) {
        TextExportOptions options;
        options.format = format;
        options.readFiles = readFiles;
        options.progress = [&control](qint64 rows) { control.progress(rows); };
        options.stop = control.stopToken();
        try {
            RsToText(*clone, path, options);
        } catch (const TextExportFailure& e) {
            LogError("Bas_ADO", "RsToText", e.logText());
            throw;
        }
    }, this);
    // The rows written so far show in the main window's status bar.
    const auto showProgress = [this, shownPath](qint64 rows) {
        mainWindow_->statusBar()->showMessage(QString("Exporting %1: %2 rows written").arg(shownPath).arg(rows));
    };
    connect(job, &Job::progress, this, showProgress);
    // A window closed meanwhile (the program's exit) takes the job with it:
    // the export stops, its target as it was, and nothing more is shown.
    connect(job, &Job::finished, this, [this, job, path](Outcome outcome, const QString& error) {
        job->deleteLater();
        unsetCursor();
        MnuExportTextFile->setEnabled(true);
        mainWindow_->statusBar()->clearMessage();
        if (outcome == Outcome::Stopped)
            return;
        if (outcome == Outcome::Failed) {
            // The failure is logged; neither "Exported as" nor the editor
            // follows a partial file.
            services_.prompter.message(error, MessageIcon::Critical);
            return;
        }
        services_.prompter.message("Exported as " + path);
        openInDesktop(services_, path);
    });
    showProgress(0);
    job->start();
    mainWindow_->track(job, "Exporting " + QFileInfo(path).fileName());
}

void FrmGrid::MnuFind_Click()
{
    try {
        const int c = DataGrid1->Col();
        const QString h = DataGrid1->columnCaption(c);
        const QString answer = services_.prompter.input("Find in " + h, "Find in " + h, lastFindText);
        if (answer.isEmpty())
            return;
        lastFindText = answer;
        findCriterion = buildFindCriterion(h, Adodc1->Recordset().field(c).type, answer);
    } catch (const std::exception&) {
        services_.prompter.message("Record not found", MessageIcon::Information);
        return;
    }
    FindNextRecord(true);
}

void FrmGrid::FindNextRecord(bool includeCurrent)
{
    // One search at a time. One being stopped is on its way out, its end
    // queued: this one follows it rather than going unheard.
    if (findJob_) {
        if (findJob_->stopRequested())
            connect(findJob_, &Job::finished, this, [this, includeCurrent] { FindNextRecord(includeCurrent); },
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    Recordset& rs = Adodc1->Recordset();
    // The search walks a clone in the background to the end, without
    // wrapping, taking rows as they arrive: a new Find from the current
    // record, which the user has just looked at or clicked, Find Next from
    // the one after it (both from the first, when none is current). The
    // grid stays on its record until a match is there.
    std::shared_ptr<Recordset> cursor;
    qint64 skip = 0;
    try {
        cursor = std::make_shared<Recordset>(rs.clone());
        skip = includeCurrent || rs.bof() ? 0 : 1;
    } catch (const std::exception&) {
        services_.prompter.message("Record not found", MessageIcon::Information);
        return;
    }
    auto found = std::make_shared<std::optional<Recordset::Bookmark>>();
    auto* job = new Job([cursor, criterion = findCriterion, skip, found](Job::Control& control) {
        try {
            cursor->find(criterion, skip, QLocale(), control.stopToken());
            if (!cursor->eof() && !control.stopRequested())
                *found = cursor->bookmark();
        } catch (const std::exception&) {
            // A criterion the recordset cannot evaluate is reported as no match.
        }
    }, this);
    findJob_ = job;
    // New rows or a new order: the answer would point at the wrong record.
    connect(Adodc1, &Adodc::recordsetAboutToChange, job, [job] { job->stop(); });
    connect(job, &Job::finished, this, [this, job, found](Outcome outcome) {
        job->deleteLater();
        findJob_ = nullptr;
        unsetCursor();
        if (outcome == Outcome::Stopped)
            return;
        if (*found) {
            try {
                Adodc1->Recordset().setBookmark(**found);
                Adodc1->syncCurrent();
                showFoundRecordWhenItArrives();
                return;
            } catch (const std::exception&) {
                // The record is gone (the recordset changed meanwhile): not found.
            }
        }
        services_.prompter.message("Record not found", MessageIcon::Information);
        Adodc1->syncCurrent();
    });
    setCursor(Qt::BusyCursor);
    job->start();
    mainWindow_->track(job, "Searching for " + findCriterion);
}

bool FrmGrid::searching() const { return findJob_ != nullptr; }

// Find reads rows ahead of what the grid has been told of while the fetch
// runs; the grid moves to the found record once its row has been reported.
void FrmGrid::showFoundRecordWhenItArrives()
{
    disconnect(followFound_);
    const qint64 row = Adodc1->Recordset().absolutePosition() - 1;
    if (row < Adodc1->rowsKnown())
        return;
    followFound_ = connect(Adodc1, &Adodc::rowsArrived, this, [this, row](qint64 rowsKnown) {
        if (rowsKnown <= row)
            return;
        disconnect(followFound_);
        Adodc1->syncCurrent();
    });
    connect(Adodc1, &Adodc::recordsetAboutToChange, this, [this] { disconnect(followFound_); },
            Qt::SingleShotConnection);
}

void FrmGrid::MnuSinglStatement_Click()
{
    auto* window = new FrmSQL(services_, this);
    window->txtSQL->setPlainText(Adodc1->RecordSource());
    window->showModeless();
}

void FrmGrid::MnuMultipleStatement_Click()
{
    auto* window = new FrmStoredProcedure(services_, this);
    window->showModeless();
}

} // namespace fq
