/*
 * Lets the user pick a table of a database and opens it in a grid window. showModal and
 * showModeless both start Form_Load, which lists the tables in a background job, and the window
 * appears only once the listed signal reports success. cmdOpen_Click then has a second job build
 * the record source, hands it to the grid's Adodc1, and closes the window when the refresh
 * succeeds. ConnectionString must be set before the window is shown, because the listing reads it.
 * listing_ and opening_ mark work in progress, and connection_ carries the listing's connection
 * over to the first open.
 */
#include "app/forms/FrmTable.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/MDIForm1.h"
#include "app/controls/ScreenFit.h"
#include "app/controls/Twips.h"
#include "common/Job.h"
#include "data/connection/Connection.h"
#include "data/connection/TableList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fq {

FrmTable::FrmTable(const Services& services, MDIForm1* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      services_(services), mainWindow_(mainWindow)
{
    setObjectName("FrmTable");
    setWindowTitle("Tables");
    setFixedSize(twipsToPixels(3075, this), twipsToPixels(5835, this));
    // Twips on a small or scaled screen can outgrow it.
    keepOnScreen(this);

    ListTable = new QListWidget(this);
    ListTable->setObjectName("ListTable");
    // The names stay in the order listTables gave them, so row 0 is the first of that list.
    ListTable->setSortingEnabled(false);
    ListTable->installEventFilter(this);
    lblNoTables = new QLabel("This database has no tables.", this);
    lblNoTables->setObjectName("lblNoTables");
    lblNoTables->setWordWrap(true);
    lblNoTables->hide();
    cmdEmptyGrid = new QPushButton("Open an &Empty Grid", this);
    cmdEmptyGrid->setObjectName("cmdEmptyGrid");
    cmdEmptyGrid->setToolTip("A grid window on this database without rows: its SQL windows can create a table.");
    cmdEmptyGrid->setAutoDefault(true);
    cmdEmptyGrid->hide();
    cmdOpen = new QPushButton("&Open", this);
    cmdOpen->setObjectName("cmdOpen");
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // Enter on a focused button presses it; in the list, Enter opens (eventFilter).
    cmdOpen->setAutoDefault(true);
    cmdCancel->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListTable, 1);
    layout->addWidget(lblNoTables);
    layout->addWidget(cmdEmptyGrid);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &FrmTable::cmdOpen_Click);
    connect(cmdEmptyGrid, &QPushButton::clicked, this, &FrmTable::cmdEmptyGrid_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on a name opens it, as in any list of things to open.
    connect(ListTable, &QListWidget::itemDoubleClicked, this, [this] { cmdOpen_Click(); });
    // updateOpen tests both the current item and whether it is selected, and either can change
    // without the other, so both signals lead to it.
    connect(ListTable, &QListWidget::itemSelectionChanged, this, &FrmTable::updateOpen);
    connect(ListTable, &QListWidget::currentRowChanged, this, &FrmTable::updateOpen);
    updateOpen();
}

void FrmTable::showModal() { showWhenListed(true); }

void FrmTable::showModeless() { showWhenListed(false); }

// The listed handler is connected before Form_Load starts the job, so the result can't be missed.
// It is single-shot: a later listing doesn't show the window a second time.
void FrmTable::showWhenListed(bool modal)
{
    connect(this, &FrmTable::listed, this, [this, modal](Outcome outcome) {
        if (outcome != Outcome::Done) {
            // Nothing to choose from: no picker, and no window behind it.
            close();
            return;
        }
        if (modal) {
            // open() makes the dialog modal and returns at once, so showModal doesn't wait for the
            // user's choice.
            open();
        } else {
            setModal(false);
            show();
        }
    }, Qt::SingleShotConnection);
    Form_Load();
}

void FrmTable::report(const QString& error)
{
    services_.prompter.message(error, MessageIcon::Exclamation);
}

bool FrmTable::busy() const { return listing_ || opening_; }

void FrmTable::updateOpen()
{
    // Without a name, Open would only ask for "select * from []" and fail.
    const QListWidgetItem* current = ListTable->currentItem();
    cmdOpen->setEnabled(!busy() && current && current->isSelected());
}

// The argument only sets the cursor. The Open button follows busy(), so listing_ or opening_ must
// be set or cleared before this is called.
void FrmTable::setBusy(bool busy)
{
    updateOpen();
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void FrmTable::Form_Load()
{
    ListTable->clear();
    lblNoTables->hide();
    cmdEmptyGrid->hide();
    connection_.reset();
    // Filled on the job's thread and read in the finished handler. Both lambdas share ownership,
    // so it lives as long as either needs it.
    auto result = std::make_shared<std::pair<std::shared_ptr<Connection>, QStringList>>();
    // A copy for the job, which then never reads the window's member from its own thread.
    const QString connectionString = ConnectionString;
    auto* job = new Job([result, connectionString](Job::Control&) {
        result->first = Connection::open(connectionString, Access::ReadOnly);
        result->second = listTables(*result->first);
    }, this);
    listing_ = job;
    setBusy(true);
    connect(job, &Job::finished, this, [this, job, result](Outcome outcome, const QString& error) {
        job->deleteLater();
        listing_ = nullptr;
        setBusy(false);
        // A stopped listing ends without a message; only a failure is reported.
        if (outcome == Outcome::Stopped) {
            emit listed(outcome, RefreshStopped);
            return;
        }
        if (outcome == Outcome::Failed) {
            // The message comes before the signal, because listed makes showWhenListed close the
            // window.
            report(error);
            emit listed(outcome, error);
            return;
        }
        connection_ = result->first;
        // Each name on one line; the item keeps the name itself to open.
        for (const QString& name : result->second) {
            auto* item = new QListWidgetItem(tableNameAsLine(name), ListTable);
            item->setData(Qt::UserRole, name);
        }
        // Selecting a row fires updateOpen, and since listing_ is already cleared, Open becomes
        // enabled here.
        if (ListTable->count() > 0)
            ListTable->setCurrentRow(0);
        lblNoTables->setVisible(ListTable->count() == 0);
        cmdEmptyGrid->setVisible(ListTable->count() == 0);
        // Enter then takes the one way on.
        if (ListTable->count() == 0)
            cmdEmptyGrid->setFocus();
        emit listed(Outcome::Done, {});
    });
    job->start();
    if (mainWindow_)
        mainWindow_->track(job, "Listing the tables");
}

bool FrmTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (cmdOpen->isEnabled())
                cmdOpen_Click();
            // The key is consumed even while Open is disabled, so the dialog doesn't pass it on to
            // its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmTable::cmdOpen_Click()
{
    if (busy())
        return;
    // The grid's edits are of the rows it shows now: settled before others come.
    if (FormGrid) {
        const QPointer<FrmTable> self(this);
        // Any answer but Now ends this click. If the changes are saved later, the callback starts
        // the click over and reads the selection afresh; if the save fails, nothing opens.
        const auto settled = FormGrid->settleChanges("opening another table", [self](bool saved) {
            if (self && saved)
                self->cmdOpen_Click();
        });
        if (settled != FrmGrid::Settled::Now)
            return;
    }
    const QListWidgetItem* selected = ListTable->currentItem();
    const QString table = selected && selected->isSelected() ? selected->data(Qt::UserRole).toString() : QString();
    if (!FormGrid)
        FormGrid = new FrmGrid(services_, mainWindow_);
    opening_ = FormGrid;
    setBusy(true);

    // The record source is quoted as the database wants it, on the listing's
    // connection; the grid then runs it on that same connection.
    auto result = std::make_shared<std::pair<std::shared_ptr<Connection>, QString>>(connection_, QString());
    // The job's result now holds the connection. After a failed open, the next click therefore
    // finds none here, and its job opens a new one from ConnectionString.
    connection_.reset();
    const QString connectionString = ConnectionString;
    auto* job = new Job([result, connectionString, table](Job::Control&) {
        if (!result->first)
            result->first = Connection::open(connectionString, Access::ReadOnly);
        result->second = result->first->recordSourceForTable(table);
    }, this);
    connect(job, &Job::finished, this, [this, job, result](Outcome outcome, const QString& error) {
        job->deleteLater();
        FrmGrid* grid = opening_;
        // Nothing goes to the grid in these cases. The window is free for another choice, and a
        // stopped job gives no message.
        if (!grid || outcome != Outcome::Done) {
            opening_ = nullptr;
            setBusy(false);
            if (outcome == Outcome::Failed)
                report(error);
            return;
        }
        grid->Adodc1->setConnectionString(ConnectionString);
        grid->Adodc1->setCommandType(Adodc::adCmdText);
        grid->Adodc1->setRecordSource(result->second, Access::ReadOnly);
        // Connected before Refresh so its end can't be missed, and single-shot so that later
        // refreshes of the same grid don't reach this window. The window closes as accepted only
        // on Done; after a failure or a stop it stays for another try.
        connect(grid->Adodc1, &Adodc::refreshEnded, this, [this](Outcome refreshed, const QString& refreshError) {
            opening_ = nullptr;
            setBusy(false);
            if (refreshed == Outcome::Done) {
                done(QDialog::Accepted);
                return;
            }
            if (refreshed == Outcome::Failed)
                report(refreshError);
        }, Qt::SingleShotConnection);
        grid->Adodc1->Refresh(result->first);
    });
    job->start();
    if (mainWindow_)
        mainWindow_->track(job, "Opening " + table);
}

// Needs neither a job nor a refresh, so the grid is shown and the window accepted at once.
void FrmTable::cmdEmptyGrid_Click()
{
    if (busy())
        return;
    if (!FormGrid)
        FormGrid = new FrmGrid(services_, mainWindow_);
    // No record source to run: the grid shows no rows until a statement gives it some.
    FormGrid->Adodc1->setConnectionString(ConnectionString);
    FormGrid->Adodc1->setCommandType(Adodc::adCmdText);
    FormGrid->Adodc1->setCaption("0 records");
    FormGrid->showInWorkspace();
    done(QDialog::Accepted);
}

// Escape and the window's close button come here as well as Cancel. Work under way is told to stop
// first; an outcome of Stopped then passes through the handlers without a message.
void FrmTable::reject()
{
    if (listing_)
        listing_->stop();
    if (opening_)
        opening_->Adodc1->stopRefresh();
    QDialog::reject();
}

} // namespace fq
