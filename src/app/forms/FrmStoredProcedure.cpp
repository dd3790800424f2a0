#include "app/forms/FrmStoredProcedure.h"

#include "app/controls/Adodc.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/MDIForm1.h"
#include "app/controls/Twips.h"
#include "common/Error.h"
#include "common/ProgramFolder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace fq {

namespace {

// The controls reach 6015 twips across and 5055 down; the same margin again
// closes the client area.
constexpr int ClientWidth = 6135;
constexpr int ClientHeight = 5175;
// How often a run repaints while it goes through action lines, which let no
// window events run of their own accord.
constexpr int RepaintIntervalMs = 100;

QString toBox(QString text)
{
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

} // namespace

FrmStoredProcedure::FrmStoredProcedure(const Services& services, FrmGrid* grid)
    : QWidget(grid ? static_cast<QWidget*>(grid->mainWindow()) : nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      FormGrid(grid), CommonDialog1(services.prompter), services_(services)
{
    setObjectName("FrmStoredProcedure");
    setWindowTitle("Stored Procedures");
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel("File:", this);
    placeInTwips(Label1, "Label1", 120, 240, 375, 255);
    TxtStoredProcedureFile = new QLineEdit(this);
    placeInTwips(TxtStoredProcedureFile, "TxtStoredProcedureFile", 600, 240, 5055, 285);
    cmdBrowse = new QPushButton("...", this);
    placeInTwips(cmdBrowse, "cmdBrowse", 5760, 240, 255, 255);
    Label2 = new QLabel("Results", this);
    placeInTwips(Label2, "Label2", 120, 600, 1215, 255);
    TxtResult = new QPlainTextEdit(this);
    placeInTwips(TxtResult, "TxtResult", 120, 840, 5895, 3735);
    TxtResult->setReadOnly(true);
    cmdExecute = new QPushButton("Execute", this);
    placeInTwips(cmdExecute, "cmdExecute", 3720, 4680, 1095, 375);
    cmdCancel = new QPushButton("Cancel", this);
    placeInTwips(cmdCancel, "cmdCancel", 4920, 4680, 1095, 375);
    lblProgress = new QLabel(this);
    placeInTwips(lblProgress, "lblProgress", 120, 4740, 3480, 255);

    connect(cmdBrowse, &QPushButton::clicked, this, &FrmStoredProcedure::cmdBrowse_Click);
    connect(cmdExecute, &QPushButton::clicked, this, &FrmStoredProcedure::cmdExecute_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(twipsToPixels(ClientWidth, this), twipsToPixels(ClientHeight, this));
}

void FrmStoredProcedure::showModeless()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void FrmStoredProcedure::cmdBrowse_Click()
{
    CommonDialog1.Filter = QString("sql (*.sql)|*.sql") + "|text (*.txt)|*.txt" + "|All types|*.*";
    CommonDialog1.InitDir = programFolder();
    TxtStoredProcedureFile->setText(OpenFileOpenDialog(CommonDialog1));
}

void FrmStoredProcedure::cmdExecute_Click()
{
    // Window events run during a run; a second run of the same window waits its turn.
    if (running_)
        return;
    running_ = true;
    cmdExecute->setEnabled(false);
    linesRun_ = 0;
    lblProgress->clear();
    sinceFlush_.start();
    const QString connectionString = FormGrid ? FormGrid->Adodc1->ConnectionString() : QString();
    runScript(TxtStoredProcedureFile->text(), connectionString, *this);
    flushResult();
    unsetCursor();
    running_ = false;
    cmdExecute->setEnabled(true);
    if (closeWhenDone_)
        close();
}

void FrmStoredProcedure::closeEvent(QCloseEvent* event)
{
    // The run is on this window's stack: it closes once the run has ended.
    if (running_) {
        closeWhenDone_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void FrmStoredProcedure::runQuery(const QString& line)
{
    if (!FormGrid)
        throw Error("The grid window of this script window has been closed.");
    FormGrid->Adodc1->setCommandType(Adodc::adCmdText);
    FormGrid->Adodc1->setRecordSource(line);
    flushResult();
    QCoreApplication::processEvents();
    // The events just run may have closed the grid window.
    if (!FormGrid)
        throw Error("The grid window of this script window has been closed.");
    FormGrid->Adodc1->Refresh();
}

bool FrmStoredProcedure::askToContinue(const QString& description)
{
    flushResult();
    return services_.prompter.message(description + "\r\n" + "Do you want to continue?",
                                      MessageIcon::Question, MessageButtons::YesNo)
        == MessageAnswer::Yes;
}

void FrmStoredProcedure::resultChanged(const QString& piece, bool replace)
{
    if (replace) {
        resultText_ = piece;
        pendingText_.clear();
        TxtResult->setPlainText(toBox(piece));
        return;
    }
    resultText_ += piece;
    pendingText_ += piece;
    if (piece.startsWith("Success - ") || piece.startsWith("Failed "))
        ++linesRun_;
    // Appended in batches and repainted now and then, so a script of many
    // thousand lines neither rebuilds the box per line nor freezes the windows.
    // User input waits: the run's own steps let it in before each query line.
    if (sinceFlush_.elapsed() >= RepaintIntervalMs) {
        flushResult();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void FrmStoredProcedure::flushResult()
{
    if (!pendingText_.isEmpty()) {
        TxtResult->moveCursor(QTextCursor::End);
        TxtResult->insertPlainText(toBox(pendingText_));
        pendingText_.clear();
    }
    lblProgress->setText(QString("Lines run: %1").arg(linesRun_));
    sinceFlush_.restart();
}

void FrmStoredProcedure::accomplished()
{
    flushResult();
    services_.prompter.message("Accomplished", MessageIcon::Information);
}

void FrmStoredProcedure::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

} // namespace fq
