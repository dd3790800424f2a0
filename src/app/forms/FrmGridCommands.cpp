// The grid window's commands that work on its recordset: code generation,
// text export, find, and the SQL windows.

#include "app/forms/FrmGrid.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmSQL.h"
#include "app/forms/FrmStoredProcedure.h"
#include "app/forms/MDIForm1.h"
#include "codegen/Generators.h"
#include "data/Criteria.h"
#include "common/Error.h"
#include "common/ErrorLog.h"
#include "common/ProgramFolder.h"
#include "data/Recordset.h"
#include "data/TextExport.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QStatusBar>

#include <optional>
#include <thread>

namespace fq {

namespace {

QString describe(const std::exception& e) { return QString::fromUtf8(e.what()); }

const GeneratorKind& generatorKind(const QString& name)
{
    const GeneratorKind* kind = findGeneratorKind(name);
    if (!kind)
        throw Error("Unknown generator " + name);
    return *kind;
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
        CommonDialog1.DefaultExt = settings.defaultExt;
        CommonDialog1.DialogTitle = settings.title;
        CommonDialog1.FileName = settings.fileName;
        CommonDialog1.Filter = settings.filter;
        const QString path = OpenFileSaveDialog(CommonDialog1);
        if (path.isEmpty())
            return;
        setCursor(Qt::WaitCursor);
        runGenerator(kind, Adodc1->ConnectionString(), clone, path);
        unsetCursor();
        services_.prompter.message("Exported as " + path, MessageIcon::Information);
        if (!services_.starter.openFile(path))
            throw Error("No program could be started to open " + path);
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
        runGenerator(kind, Adodc1->ConnectionString(), clone, rememberedFolder);
        unsetCursor();
        services_.prompter.message("Completed", MessageIcon::Information);
    } catch (const std::exception& e) {
        unsetCursor();
        LogError("FrmGrid", kind.routineName, describe(e));
        services_.prompter.message(describe(e), MessageIcon::Critical);
    }
}

void FrmGrid::MnuExportTextFile_Click()
{
    CommonDialog1.Filter = QString("Text (*.txt)|*.txt") + "|All types|*.*";
    CommonDialog1.InitDir = programFolder();
    const QString path = OpenFileSaveDialog(CommonDialog1);
    if (path.isEmpty())
        return;
    // The window may close while the export runs; what outlives it is kept here.
    const Services services = services_;
    QPointer<FrmGrid> self(this);
    setCursor(Qt::WaitCursor);
    MnuExportTextFile->setEnabled(false);
    try {
        QString failure;
        const bool written = exportInBackground(Adodc1->Recordset().clone(), path, failure);
        if (self) {
            unsetCursor();
            MnuExportTextFile->setEnabled(true);
        }
        if (!written) {
            // The export has logged its failure; it is shown now, on this thread,
            // and neither "Exported as" nor the editor follows a partial file.
            services.prompter.message(failure, MessageIcon::Critical);
            return;
        }
        services.prompter.message("Exported as " + path);
        if (!services.starter.openFile(path))
            throw Error("No program could be started to open " + path);
    } catch (const std::exception& e) {
        if (self) {
            unsetCursor();
            MnuExportTextFile->setEnabled(true);
        }
        services.prompter.message(describe(e), MessageIcon::Critical);
    }
}

// Runs RsToText on a thread of its own, so the windows repaint and answer
// while a long table is written; the rows written so far show in the main
// window's status bar. Returns when the export has ended.
bool FrmGrid::exportInBackground(Recordset clone, const QString& path, QString& failure)
{
    QObject relay;
    QEventLoop loop;
    QPointer<MDIForm1> main(mainWindow_);
    const QString shownPath = QDir::toNativeSeparators(path);
    auto showProgress = [main, shownPath](qint64 rows) {
        if (main)
            main->statusBar()->showMessage(
                QString("Exporting %1: %2 rows written").arg(shownPath).arg(rows));
    };
    showProgress(0);

    bool written = false;
    QString reported;
    std::thread worker([&relay, &loop, &written, &reported, &clone, path, showProgress] {
        TextExportCallbacks callbacks;
        callbacks.reportError = [&reported](const QString& description) { reported = description; };
        callbacks.progress = [&relay, showProgress](qint64 rows) {
            QMetaObject::invokeMethod(&relay, [showProgress, rows] { showProgress(rows); },
                                      Qt::QueuedConnection);
        };
        try {
            written = RsToText(clone, path, callbacks);
        } catch (const std::exception& e) {
            // RsToText reports its own failures; this is only a last guard for the thread.
            reported = describe(e);
        }
        QMetaObject::invokeMethod(&relay, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (main)
        main->statusBar()->clearMessage();
    failure = reported;
    return written;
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
        const QString d = GetCriteriaDelimiter(Adodc1->Recordset().field(c).type);
        findCriterion = h + " like " + d + answer + (d == "'" ? "*" : "") + d;
    } catch (const std::exception&) {
        services_.prompter.message("Record not found", MessageIcon::Information);
        return;
    }
    FindNextRecord();
}

void FrmGrid::FindNextRecord()
{
    Recordset& rs = Adodc1->Recordset();
    std::optional<Recordset::Bookmark> remembered;
    try {
        if (rs.isOpen() && !rs.bof() && !rs.eof())
            remembered = rs.bookmark();
        // From the record after the current one (the first, when none is current)
        // to the end; the search does not wrap. Find takes rows as they arrive.
        rs.find(findCriterion, rs.bof() ? 0 : 1);
        if (!rs.eof()) {
            Adodc1->syncCurrent();
            showFoundRecordWhenItArrives();
            return;
        }
    } catch (const std::exception&) {
        // A criterion the recordset cannot evaluate is reported as no match.
    }
    services_.prompter.message("Record not found", MessageIcon::Information);
    if (remembered) {
        try {
            rs.setBookmark(*remembered);
        } catch (const std::exception&) {
            // The record is gone (the recordset changed meanwhile); stay where the search left it.
        }
    }
    Adodc1->syncCurrent();
}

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
