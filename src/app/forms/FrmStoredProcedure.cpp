#include "app/forms/FrmStoredProcedure.h"

#include "app/controls/Adodc.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/MDIForm1.h"
#include "app/controls/ScreenFit.h"
#include "app/controls/Twips.h"
#include "common/Error.h"
#include "common/Job.h"
#include "script/ScriptRunner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <utility>

namespace fq {

namespace {

// The controls reach 6015 twips across and 5055 down; the same margin again
// closes the client area.
constexpr int ClientWidth = 6135;
constexpr int ClientHeight = 5175;
// How often a run's new lines are shown.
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
              // A dialog, not a plain window: the window manager then keeps it
              // above the main window (WM_TRANSIENT_FOR) when the grid is clicked.
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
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
    chkStatementsEndWithSemicolon = new QCheckBox("Statements end with ;", this);
    placeInTwips(chkStatementsEndWithSemicolon, "chkStatementsEndWithSemicolon", 3480, 570, 2535, 255);
    TxtResult = new QPlainTextEdit(this);
    placeInTwips(TxtResult, "TxtResult", 120, 840, 5895, 3735);
    TxtResult->setReadOnly(true);
    // Nothing to undo in a read-only box, and a run's lines would each leave a step.
    TxtResult->setUndoRedoEnabled(false);
    cmdExecute = new QPushButton("Execute", this);
    placeInTwips(cmdExecute, "cmdExecute", 3720, 4680, 1095, 375);
    cmdCancel = new QPushButton("Cancel", this);
    placeInTwips(cmdCancel, "cmdCancel", 4920, 4680, 1095, 375);
    lblProgress = new QLabel(this);
    placeInTwips(lblProgress, "lblProgress", 120, 4740, 3480, 255);

    connect(cmdBrowse, &QPushButton::clicked, this, &FrmStoredProcedure::cmdBrowse_Click);
    connect(cmdExecute, &QPushButton::clicked, this, &FrmStoredProcedure::cmdExecute_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmStoredProcedure::cmdCancel_Click);
    // A run's lines are shown a batch at a time, so a script of many
    // thousand lines never rebuilds the box per line.
    flushTimer_ = new QTimer(this);
    flushTimer_->setInterval(RepaintIntervalMs);
    connect(flushTimer_, &QTimer::timeout, this, &FrmStoredProcedure::flushResult);

    setFixedSize(twipsToPixels(ClientWidth, this), twipsToPixels(ClientHeight, this));
    // Twips on a small or scaled screen can outgrow it.
    keepOnScreen(this);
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
    startInDatabaseFolder(CommonDialog1, FormGrid ? FormGrid->Adodc1->ConnectionString() : QString());
    TxtStoredProcedureFile->setText(OpenFileOpenDialog(CommonDialog1));
}

// What the run hands the window: the result text since the window last took
// it, and how the run went. Written on the run's thread, read on the window's.
struct FrmStoredProcedure::RunState {
    std::mutex mutex;
    // The window took pendingText.
    std::condition_variable taken;
    QString pendingText;
    qsizetype batchLimit = 1;
    // A flush of a full batch is on its way to the window.
    bool flushAsked = false;
    qint64 linesRun = 0;
    bool accomplished = false;
};

// The run's side of the window, on the run's thread: every question to the
// window goes to the window's thread, and the run waits for its answer.
class FrmStoredProcedure::RunHost : public ScriptHost {
public:
    RunHost(std::shared_ptr<RunState> state, Job::Control& control, FrmStoredProcedure* window)
        : state_(std::move(state)), control_(control), window_(window)
    {
    }

    void runQuery(const QString& line) override
    {
        using Answer = std::pair<Outcome, QString>;
        auto promise = std::make_shared<std::promise<Answer>>();
        std::future<Answer> answer = promise->get_future();
        FrmStoredProcedure* window = window_;
        control_.callOnOwner([window, line, promise] {
            window->runQueryForRun(line, [promise](Outcome outcome, const QString& error) {
                promise->set_value({outcome, error});
            });
        });
        const std::optional<Answer> ended = waitFor(answer);
        if (!ended)
            throw Error("The grid window or this script window has been closed.");
        if (ended->first == Outcome::Stopped)
            throw Stopped(ended->second);
        if (ended->first == Outcome::Failed)
            throw Error(ended->second);
    }

    bool askToContinue(const QString& description) override
    {
        auto promise = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = promise->get_future();
        FrmStoredProcedure* window = window_;
        control_.callOnOwner([window, description, promise] {
            promise->set_value(window->askToContinueForRun(description));
        });
        // A window that is gone has nobody to go on for.
        return waitFor(answer).value_or(false);
    }

    void resultAppended(const QString& piece) override
    {
        std::unique_lock lock(state_->mutex);
        if (state_->pendingText.size() >= state_->batchLimit) {
            // The window takes a full batch now rather than at its next look
            // (asked once until it has looked), and the run waits for it:
            // what waits for the box stays one batch however fast the lines
            // run, and the window's queue holds no call per line. A stopped
            // run (Cancel, or the window gone) adds its line and summary
            // without waiting.
            if (!std::exchange(state_->flushAsked, true)) {
                lock.unlock();
                FrmStoredProcedure* window = window_;
                control_.callOnOwner([window] { window->flushResult(); });
                lock.lock();
            }
            while (state_->pendingText.size() >= state_->batchLimit && !control_.stopRequested())
                state_->taken.wait_for(lock, std::chrono::milliseconds(100));
        }
        state_->pendingText += piece;
        if (piece.startsWith("Success - ") || piece.startsWith("Failed "))
            ++state_->linesRun;
    }

    void accomplished() override
    {
        std::lock_guard lock(state_->mutex);
        state_->accomplished = true;
    }

    bool stopRequested() const override { return control_.stopRequested(); }
    std::stop_token stopToken() const override { return control_.stopToken(); }

private:
    // The window's answer; none when the window, or the grid window the
    // answer depends on, went first.
    template <typename T>
    std::optional<T> waitFor(std::future<T>& answer) const
    {
        try {
            while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                if (control_.jobGone())
                    return std::nullopt;
            }
            return answer.get();
        } catch (const std::future_error&) {
            return std::nullopt;
        }
    }

    std::shared_ptr<RunState> state_;
    Job::Control& control_;
    FrmStoredProcedure* window_;
};

void FrmStoredProcedure::cmdExecute_Click()
{
    if (running_)
        return;
    running_ = true;
    cmdExecute->setEnabled(false);
    chkStatementsEndWithSemicolon->setEnabled(false);
    TxtResult->clear();
    lblProgress->clear();
    setCursor(Qt::BusyCursor);
    run_ = std::make_shared<RunState>();
    run_->batchLimit = std::max<qsizetype>(1, resultBatchLimit);
    const QString path = TxtStoredProcedureFile->text();
    const QString connectionString = FormGrid ? FormGrid->Adodc1->ConnectionString() : QString();
    const ScriptSplit split = chkStatementsEndWithSemicolon->isChecked() ? ScriptSplit::Statements : ScriptSplit::Lines;
    auto* job = new Job(
        [state = run_, path, connectionString, split, window = this](Job::Control& control) {
            RunHost host(state, control, window);
            runScript(path, connectionString, host, split);
        },
        this);
    job_ = job;
    connect(job, &Job::finished, this, [this, job] {
        job->deleteLater();
        endRun();
    });
    // Without its grid window the run has nowhere to send its queries.
    if (FormGrid)
        connect(FormGrid.data(), &QObject::destroyed, job, [job] { job->stop(); });
    job->start();
    if (FormGrid && FormGrid->mainWindow())
        FormGrid->mainWindow()->track(job, "Running " + QFileInfo(path).fileName());
    flushTimer_->start();
}

void FrmStoredProcedure::endRun()
{
    flushTimer_->stop();
    flushResult();
    bool accomplished = false;
    {
        std::lock_guard lock(run_->mutex);
        accomplished = run_->accomplished;
    }
    unsetCursor();
    running_ = false;
    cmdExecute->setEnabled(true);
    chkStatementsEndWithSemicolon->setEnabled(true);
    emit runEnded();
    if (accomplished)
        services_.prompter.message("Accomplished", MessageIcon::Information);
}

FrmStoredProcedure::~FrmStoredProcedure() { stopRun(); }

void FrmStoredProcedure::stopRun()
{
    if (job_)
        job_->stop();
    // A query line is cut short in the engine, as an action line is, or a
    // statement without end would hold the run for ever.
    if (runQueryControl_)
        runQueryControl_->stopRefresh();
}

void FrmStoredProcedure::cmdCancel_Click()
{
    if (running_) {
        stopRun();
        return;
    }
    close();
}

void FrmStoredProcedure::closeEvent(QCloseEvent* event)
{
    // The run stops after its current line, and goes unseen.
    stopRun();
    QWidget::closeEvent(event);
}

void FrmStoredProcedure::runQueryForRun(const QString& line,
                                        std::function<void(Outcome outcome, const QString& error)> done)
{
    if (!FormGrid) {
        done(Outcome::Failed, "The grid window of this script window has been closed.");
        return;
    }
    // New rows for the grid: its edits of the rows it shows are settled first.
    const QPointer<FrmStoredProcedure> self(this);
    const auto settled = FormGrid->settleChanges("running the script's query", [self, line, done](bool saved) {
        if (!self)
            done(Outcome::Failed, "The script window has been closed.");
        else if (saved)
            self->runQueryForRun(line, done);
        else
            done(Outcome::Failed, "The grid's changes could not be saved, so the query did not run.");
    });
    if (settled == FrmGrid::Settled::Cancelled) {
        done(Outcome::Failed, "The grid has changes not saved, so the query did not run.");
        return;
    }
    if (settled == FrmGrid::Settled::AfterSave)
        return;
    Adodc* control = FormGrid->Adodc1;
    control->setCommandType(Adodc::adCmdText);
    control->setRecordSource(line);
    // The answer comes when the rows are there, or when the grid window goes first.
    auto gone = std::make_shared<QMetaObject::Connection>();
    *gone = connect(control, &QObject::destroyed, this,
                    [done] { done(Outcome::Failed, "The grid window of this script window has been closed."); });
    connect(control, &Adodc::refreshEnded, this, [this, done, gone](Outcome outcome, const QString& error) {
        disconnect(*gone);
        runQueryControl_ = nullptr;
        done(outcome, error);
    }, Qt::SingleShotConnection);
    runQueryControl_ = control;
    control->Refresh();
}

bool FrmStoredProcedure::askToContinueForRun(const QString& description)
{
    flushResult();
    return services_.prompter.message(description + "\r\n" + "Do you want to continue?",
                                      MessageIcon::Question, MessageButtons::YesNo)
        == MessageAnswer::Yes;
}

void FrmStoredProcedure::flushResult()
{
    if (!run_)
        return;
    QString text;
    qint64 lines = 0;
    {
        std::lock_guard lock(run_->mutex);
        text.swap(run_->pendingText);
        run_->flushAsked = false;
        lines = run_->linesRun;
    }
    run_->taken.notify_all();
    if (!text.isEmpty()) {
        TxtResult->moveCursor(QTextCursor::End);
        TxtResult->insertPlainText(toBox(text));
        TxtResult->ensureCursorVisible();
    }
    lblProgress->setText(QString("Lines run: %1").arg(lines));
}

QString FrmStoredProcedure::resultText() const
{
    // Each line is a block of the box; the raw text keeps what the plain
    // text would change (a no-break space becomes a space).
    return TxtResult->document()->toRawText().replace(QChar::ParagraphSeparator, "\r\n");
}

void FrmStoredProcedure::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window as Cancel does between runs; during a run it
    // does nothing: stopping is Cancel's, and closing would stop the run.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!running_)
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace fq
