#include "app/forms/FrmSQL.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/MDIForm1.h"
#include "app/StatementHistory.h"
#include "app/controls/ScreenFit.h"
#include "app/controls/SqlHighlighter.h"
#include "app/controls/Twips.h"
#include "common/Error.h"
#include "common/Job.h"
#include "common/TextFile.h"
#include "data/connection/Connection.h"
#include "data/DatabaseFiles.h"
#include "sql/Statements.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace fq {

namespace {

constexpr int LogHiddenHeight = 2895;
constexpr int LogShownHeight = 6240;
constexpr int DesignWidth = 5055 + FixedWindowFrameWidth;
// Long enough to read after a glance back at the grid; then the bar is free again.
constexpr int RowsAffectedShownMs = 15000;

// The number shown before a failure's description in the log popup: the
// database layer gives descriptions only, so every failure carries the
// provider's generic failure code.
constexpr const char* GenericErrorNumber = "-2147467259";

// The boxes hold lines ended by LF; their texts are read and written with CR LF.
QString toBox(QString text)
{
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

QString fromBox(QString text)
{
    text.replace(QChar::ParagraphSeparator, '\n');
    text.replace(QChar::LineSeparator, '\n');
    text.replace("\n", "\r\n");
    return text;
}

// Runs one step of a command; a failure is shown and the next step still runs.
template <typename Step>
void reportAndGoOn(Prompter& prompter, Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        prompter.message(describe(e), MessageIcon::Exclamation);
    }
}

} // namespace

FrmSQL::FrmSQL(const Services& services, FrmGrid* grid)
    : QWidget(grid ? static_cast<QWidget*>(grid->mainWindow()) : nullptr,
              // A dialog, not a plain window: the window manager then keeps it
              // above the main window (WM_TRANSIENT_FOR) when the grid is clicked.
              // Resizable and maximisable: a long statement wants the room.
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMaximizeButtonHint),
      FormGrid(grid), CommonDialog1(services.prompter), services_(services)
{
    setObjectName("FrmSQL");
    setWindowTitle("Single Statement");
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel("SQL statement:", this);
    placeInTwips(Label1, "Label1", 0, 120, 1215, 255);
    txtSQL = new QPlainTextEdit(this);
    placeInTwips(txtSQL, "txtSQL", 0, 360, 5055, 1575);
    cmdExecute = new QPushButton("&Execute", this);
    placeInTwips(cmdExecute, "cmdExecute", 1560, 2040, 1095, 375);
    cmdCancel = new QPushButton("&Cancel", this);
    placeInTwips(cmdCancel, "cmdCancel", 2760, 2040, 1095, 375);
    CmdLog = new QPushButton("Log >>", this);
    placeInTwips(CmdLog, "CmdLog", 3960, 2040, 1095, 375);
    TxtLog = new QPlainTextEdit(this);
    placeInTwips(TxtLog, "TxtLog", 0, 2520, 5055, 3255);
    // The log's own popup replaces the text box's.
    TxtLog->setContextMenuPolicy(Qt::NoContextMenu);

    MnuFile = new QMenu("File", this);
    MnuFile->setObjectName("MnuFile");
    MnuExecute = MnuFile->addAction("Execute");
    MnuExecute->setObjectName("MnuExecute");
    MnuSave = MnuFile->addAction("Save to file");
    MnuSave->setObjectName("MnuSave");

    connect(cmdExecute, &QPushButton::clicked, this, &FrmSQL::cmdExecute_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdLog, &QPushButton::clicked, this, &FrmSQL::CmdLog_Click);
    connect(MnuExecute, &QAction::triggered, this, &FrmSQL::MnuExecute_Click);
    connect(MnuSave, &QAction::triggered, this, &FrmSQL::SaveLog);
    txtSQL->installEventFilter(this);
    TxtLog->viewport()->installEventFilter(this);

    // The design's places, which the layout starts from at every size.
    designStatement_ = txtSQL->geometry();
    designButtons_ = {cmdExecute->geometry(), cmdCancel->geometry(), CmdLog->geometry()};
    designLog_ = TxtLog->geometry();
    const QSize design(twipsToPixels(DesignWidth - FixedWindowFrameWidth, this),
                       twipsToPixels(LogHiddenHeight - FixedWindowFrameHeight, this));
    setMinimumSize(design);
    resize(design);
    // Twips on a small or scaled screen can outgrow it.
    keepOnScreen(this);
    Form_Load();
    // Coloured as the connection's database reads a statement, its session
    // as the guards read it, once the connection is open; until then in the
    // default reading.
    highlighter_ = new SqlHighlighter(txtSQL->document(),
                                      connection_ ? readingOf(*connection_) : SqlReading{}, txtSQL->palette());
}

FrmSQL::~FrmSQL()
{
    // A statement still running keeps the connection, which closes when it is done.
    if (connection_ && !running_) {
        try {
            connection_->close();
        } catch (const std::exception&) {
            // The window is going; a connection that fails to close has nothing left to say.
        }
    }
}

void FrmSQL::Form_Load()
{
    if (!FormGrid) {
        connectionError_ = "The window has no grid window.";
        reportConnectionFailure();
        return;
    }
    openConnection();
}

void FrmSQL::openConnection()
{
    // Opening waits for a database that another program holds locked, up to
    // the busy timeout: off this thread, with the busy pointer and Stop.
    auto opened = std::make_shared<std::shared_ptr<Connection>>();
    // The reading is asked here too: a server's session answers it with a query.
    auto reading = std::make_shared<SqlReading>();
    auto* job = new Job(
        [connectionString = FormGrid->Adodc1->ConnectionString(), opened, reading](Job::Control&) {
            *opened = Connection::open(connectionString);
            *reading = readingOf(**opened);
        },
        this);
    opening_ = job;
    setCursor(Qt::BusyCursor);
    connect(job, &Job::finished, this, [this, job, opened, reading](Outcome outcome, const QString& error) {
        job->deleteLater();
        opening_ = nullptr;
        unsetCursor();
        const std::function<void()> waiting = std::exchange(afterOpening_, {});
        if (outcome == Outcome::Done) {
            connection_ = *opened;
            connectionError_.clear();
            if (highlighter_)
                highlighter_->setReading(*reading);
        } else {
            connectionError_ = outcome == Outcome::Failed ? error : QString("the opening was stopped");
            // A statement that waited for the connection says it for itself.
            if (outcome == Outcome::Failed && !waiting)
                reportConnectionFailure();
        }
        if (waiting)
            waiting();
    });
    job->start();
    if (FormGrid->mainWindow())
        FormGrid->mainWindow()->track(job, "Opening the connection");
}

void FrmSQL::reportConnectionFailure()
{
    // Queries still reach the grid; only action and transaction statements need this connection.
    services_.prompter.message("The window's own connection could not be opened, so insert, "
                               "delete, update and transaction statements will fail:\r\n"
                                   + connectionError_,
                               MessageIcon::Exclamation);
}

SqlReading FrmSQL::readingOf(Connection& connection)
{
    try {
        return connection.sqlReading();
    } catch (const std::exception&) {
        // A session that cannot say is coloured in its database's default reading.
        return sqlReadingFor(connection.dbmsName());
    }
}

void FrmSQL::showModeless()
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

void FrmSQL::layOutControls()
{
    const int designWidth = designStatement_.width();
    const int hiddenHeight = twipsToPixels(LogHiddenHeight - FixedWindowFrameHeight, this);
    const int shownHeight = twipsToPixels(LogShownHeight - FixedWindowFrameHeight, this);
    const int wider = std::max(0, width() - designWidth);
    // The statement box takes all the height beyond the design's; beside
    // the log it takes half, the log the rest.
    const int taller = logShown_ ? std::max(0, height() - shownHeight) / 2 : std::max(0, height() - hiddenHeight);
    txtSQL->setGeometry(designStatement_.adjusted(0, 0, wider, taller));
    const std::array<QPushButton*, 3> buttons = {cmdExecute, cmdCancel, CmdLog};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(designButtons_[i].translated(wider, taller));
    QRect log = designLog_.adjusted(0, taller, wider, taller);
    if (logShown_)
        log.setBottom(std::max(log.top(), height() - 1));
    TxtLog->setGeometry(log);
}

void FrmSQL::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutControls();
    // The size a maximised window goes back to comes after its new state.
    if (restoredFromHeight_ >= 0 && height() != restoredFromHeight_) {
        restoredFromHeight_ = -1;
        fitHeightToLog();
    }
}

void FrmSQL::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A desktop switched between light and dark recolours the statement.
    if (event->type() == QEvent::PaletteChange && highlighter_)
        highlighter_->setPalette(txtSQL->palette());
    // Back from maximised, to the size it had then: the log may have been
    // shown or hidden since, so that size is fitted once it is back.
    if (event->type() == QEvent::WindowStateChange && !isMaximized() && !isFullScreen() && heightHoldsLog_ != logShown_)
        restoredFromHeight_ = height();
}

void FrmSQL::RunStatement(const QString& statement, const std::function<void(const QString&)>& report)
{
    if (runsOnOwnConnection(statement)) {
        const auto cannotRun = [](const QString& why) {
            return "The statement cannot run: the window's own connection could not be opened (" + why + ")";
        };
        // One statement at a time on the window's connection.
        if (running_ || (opening_ && afterOpening_)) {
            report("The statement before this one is still running.");
            return;
        }
        if (opening_) {
            afterOpening_ = [this, statement, report, cannotRun] {
                if (connection_)
                    RunStatement(statement, report);
                else
                    report(cannotRun(connectionError_));
            };
            return;
        }
        if (!connection_ && !FormGrid) {
            report(cannotRun(connectionError_));
            return;
        }
        running_ = true;
        setCursor(Qt::BusyCursor);
        // A connection that failed to open (the database was locked then)
        // is opened again here, off this thread like the statement.
        auto connection = std::make_shared<std::shared_ptr<Connection>>(connection_);
        const QString connectionString = connection_ ? QString() : FormGrid->Adodc1->ConnectionString();
        // Set once the statement has run, which a stop too late does not undo.
        auto affected = std::make_shared<std::optional<qint64>>();
        auto* job = new Job(
            [connection, connectionString, statement, affected](Job::Control& control) {
                if (!*connection)
                    *connection = Connection::open(connectionString);
                // Stop, and the window's closing, cancel the statement in the engine.
                const CancelOnStop cancel(control.stopToken(), *connection);
                *affected = (*connection)->execute(statement);
            },
            this);
        const bool changesRows = isActionStatement(statement);
        connect(job, &Job::finished, this,
                [this, job, report, affected, changesRows, connection, cannotRun](Outcome outcome,
                                                                                  const QString& error) {
                    job->deleteLater();
                    running_ = false;
                    unsetCursor();
                    if (*connection) {
                        connection_ = *connection;
                        connectionError_.clear();
                    } else if (outcome == Outcome::Failed) {
                        connectionError_ = error;
                        report(cannotRun(error));
                        return;
                    }
                    if (outcome == Outcome::Failed)
                        report(error);
                    // The engine's word for the cancel says less than this.
                    else if (!affected->has_value())
                        report(StatementStopped);
                    else if (changesRows && **affected >= 0)
                        showRowsAffected(**affected);
                });
        job->start();
        // Beside the grid's work, with the main window's Stop.
        if (FormGrid && FormGrid->mainWindow())
            FormGrid->mainWindow()->track(job, "Running the statement");
        return;
    }
    FrmGrid* grid = FormGrid;
    if (!grid) {
        report("The grid window of this statement window has been closed.");
        return;
    }
    // New rows for the grid: its edits of the rows it shows are settled first.
    const QPointer<FrmSQL> self(this);
    const auto settled = grid->settleChanges("running the statement", [self, statement, report](bool saved) {
        if (self && saved)
            self->RunStatement(statement, report);
    });
    if (settled != FrmGrid::Settled::Now)
        return;
    grid->Adodc1->setCommandType(Adodc::adCmdText);
    grid->Adodc1->setRecordSource(statement);
    // The grid shows the new rows, title and count itself; this window only
    // reports what went wrong.
    connect(grid->Adodc1, &Adodc::refreshEnded, this, [this, report](Outcome outcome, const QString& error) {
        if (outcome != Outcome::Done)
            report(error);
        else if (FormGrid && !FormGrid->Adodc1->Recordset().isOpen())
            report("The statement returned no records.");
    }, Qt::SingleShotConnection);
    grid->Adodc1->Refresh();
}

void FrmSQL::showRowsAffected(qint64 rows)
{
    // The grid shows a change only when refreshed; the count is the sign the
    // statement did what was meant, or nothing.
    auto* main = qobject_cast<QMainWindow*>(parentWidget());
    if (!main)
        return;
    main->statusBar()->showMessage(rows == 1 ? QString("1 row affected") : QString("%1 rows affected").arg(rows),
                                   RowsAffectedShownMs);
}

QString FrmSQL::selectedLogText() const { return fromBox(TxtLog->textCursor().selectedText()); }

QString FrmSQL::logText() const { return fromBox(TxtLog->toPlainText()); }

void FrmSQL::cmdExecute_Click()
{
    QString statement;
    reportAndGoOn(services_.prompter, [&] {
        statement = stripBlanks(fromBox(txtSQL->toPlainText()));
        statement.remove('\r');
    });
    reportAndGoOn(services_.prompter, [&] {
        const QString selection = selectedLogText();
        if (!selection.isEmpty())
            statement = selection;
    });
    if (statement.isEmpty())
        return;
    RunStatement(statement, [this](const QString& error) {
        services_.prompter.message(error, MessageIcon::Exclamation);
    });
    reportAndGoOn(services_.prompter, [&] {
        TxtLog->setPlainText(toBox(logText() + statement + "\r\n\r\n"));
        // The newest statement is the one to see.
        TxtLog->moveCursor(QTextCursor::End);
        TxtLog->verticalScrollBar()->setValue(TxtLog->verticalScrollBar()->maximum());
    });
    keepInHistory(statement);
}

void FrmSQL::keepInHistory(const QString& statement)
{
    if (!FormGrid)
        return;
    const QString connectionString = FormGrid->Adodc1->ConnectionString();
    try {
        rememberStatement(connectionString, statement);
    } catch (const std::exception& e) {
        // Not worth a box after every statement: the status bar says it.
        if (auto* main = qobject_cast<QMainWindow*>(parentWidget()))
            main->statusBar()->showMessage(describe(e), RowsAffectedShownMs);
    }
    // The next Ctrl+Up starts from the newest again, this one included.
    history_.clear();
    historyAt_ = 0;
    draft_.clear();
}

void FrmSQL::showStatement(const QString& text)
{
    txtSQL->setPlainText(toBox(text));
    txtSQL->moveCursor(QTextCursor::End);
}

void FrmSQL::recallEarlierStatement()
{
    if (history_.isEmpty() || historyAt_ >= history_.size()) {
        // Read afresh each time a recall starts: another window may have added to it.
        history_ = FormGrid ? statementHistory(FormGrid->Adodc1->ConnectionString()) : QStringList();
        historyAt_ = history_.size();
        draft_ = fromBox(txtSQL->toPlainText());
    }
    if (historyAt_ == 0)
        return;
    --historyAt_;
    showStatement(history_[historyAt_]);
}

void FrmSQL::recallLaterStatement()
{
    if (historyAt_ >= history_.size())
        return;
    ++historyAt_;
    showStatement(historyAt_ == history_.size() ? draft_ : history_[historyAt_]);
}

void FrmSQL::CmdLog_Click()
{
    // The log's height comes and goes; a maximised window keeps its size
    // and shares it out instead.
    logShown_ = !logShown_;
    if (logShown_) {
        CmdLog->setText("<< Log");
        fitHeightToLog();
        // Grown downwards, the window stays on its screen: it moves up if need be.
        if (const QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            const int overflow = y() + frameGeometry().height() - (available.y() + available.height());
            if (overflow > 0)
                move(x(), std::max(available.y(), y() - overflow));
        }
    } else {
        CmdLog->setText("Log >>");
        fitHeightToLog();
    }
    layOutControls();
}

void FrmSQL::fitHeightToLog()
{
    // Maximised, the window keeps its size; the size it goes back to is
    // fitted when it does.
    if (isMaximized() || isFullScreen() || heightHoldsLog_ == logShown_)
        return;
    const int logHeight = twipsToPixels(LogShownHeight - LogHiddenHeight, this);
    resize(width(), logShown_ ? height() + logHeight : std::max(minimumHeight(), height() - logHeight));
    heightHoldsLog_ = logShown_;
}

void FrmSQL::TxtLog_MouseUp(Qt::MouseButton button, const QPoint& globalPosition)
{
    if (button != Qt::RightButton)
        return;
    MnuExecute->setEnabled(!selectedLogText().isEmpty());
    MnuFile->popup(globalPosition);
}

void FrmSQL::MnuExecute_Click()
{
    RunStatement(selectedLogText(), [this](const QString& error) {
        services_.prompter.message(QString(GenericErrorNumber) + ": " + error);
    });
}

void FrmSQL::SaveLog()
{
    CommonDialog1.Filter = QString("text (*.txt)|*.txt") + "|sql (*.sql)|*.sql" + "|All types|*.*";
    startInDatabaseFolder(CommonDialog1, FormGrid ? FormGrid->Adodc1->ConnectionString() : QString());
    // A log saved over a file that was there asks first: the file would be lost.
    const QString path = OpenFileSaveDialogAskingToReplace(CommonDialog1);
    if (path.isEmpty())
        return;
    const QStringList readFiles = FormGrid ? filesReadBy(FormGrid->Adodc1->ConnectionString()) : QStringList();
    if (WriteTextFile(path, logText(), readFiles))
        services_.prompter.message("Saved successfully", MessageIcon::Information);
}

bool FrmSQL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSQL && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (modifiers == Qt::ShiftModifier) {
                // A line break, nothing run: a statement over several lines.
                txtSQL->textCursor().insertText("\n");
                return true;
            }
            if (modifiers == Qt::ControlModifier) {
                // Runs and leaves the text as it is.
                cmdExecute_Click();
                return true;
            }
            // Enter runs the statement and still reaches the box, which takes the line break.
            if (modifiers == Qt::NoModifier)
                cmdExecute_Click();
        } else if (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            if (key->key() == Qt::Key_Up)
                recallEarlierStatement();
            else
                recallLaterStatement();
            return true;
        }
    } else if (watched == TxtLog->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        TxtLog_MouseUp(mouse->button(), mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

void FrmSQL::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window as Cancel would, but not while a statement runs
    // on the window's connection, or waits for it to open: Esc neither stops
    // it nor drops its report.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!running_ && !afterOpening_)
            close();
        return;
    }
    // F5 runs wherever the focus is in the window, as in other SQL tools.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        cmdExecute_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace fq
