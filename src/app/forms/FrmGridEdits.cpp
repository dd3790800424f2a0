// The grid window's editing commands: changing cells, adding and deleting
// rows, and saving or discarding what is pending.

#include "app/forms/FrmGrid.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/controls/GridEdits.h"
#include "app/forms/MDIForm1.h"
#include "common/Error.h"
#include "common/Job.h"

#include <QAction>
#include <QCloseEvent>
#include <QStatusBar>

namespace fq {

namespace {

// What a save says of a stop: nothing was written.
const char* const SaveStopped = "The save was stopped: nothing was saved, and the changes are still pending.";

} // namespace

void FrmGrid::showStatus(const QString& text, int milliseconds)
{
    if (mainWindow_)
        mainWindow_->statusBar()->showMessage(text, milliseconds);
}

// Keeps the text as well as showing it, so that editsChanged() can later tell this refusal from
// another message and take down only its own.
void FrmGrid::showRefusal(const QString& why)
{
    refusalShown_ = why;
    showStatus(why);
}

bool FrmGrid::changesPending() const { return Adodc1->edits()->pending(); }

// The gate for the menu commands: cellsToEdit() and MnuAddRow_Click() ask it first and call
// refuseEdit() when it says no. A new condition here needs its own branch there, or the user is
// told about sorting and filtering instead.
bool FrmGrid::editsTaken() const
{
    return !saving() && Adodc1->edits()->editable() && !Adodc1->sorting() && !Adodc1->filtering();
}

void FrmGrid::refuseEdit()
{
    const GridEdits* edits = Adodc1->edits();
    // The first reason that holds is the one shown, and the last branch is what remains. The view
    // counts its rows from the model's first row while edits count from the start of the
    // recordset: with firstRow() at 1000, view row 5 is asked about as row 1005.
    if (saving())
        showRefusal("The changes are being saved; edit again when the save has ended.");
    else if (!edits->editable())
        showRefusal(edits->whyReadOnly());
    else if (DataGrid1->currentIndex().isValid()
             && edits->isDeleted(DataGrid1->recordsetModel()->firstRow() + DataGrid1->currentIndex().row()))
        showRefusal("This row is marked to be deleted when the changes are saved; Discard Changes keeps it.");
    else
        showRefusal("The rows cannot be edited while they are being sorted or filtered.");
}

void FrmGrid::editsChanged()
{
    // An edit taken answers the refusal before it.
    if (mainWindow_ && !refusalShown_.isEmpty() && mainWindow_->statusBar()->currentMessage() == refusalShown_)
        mainWindow_->statusBar()->clearMessage();
    // Forgotten even when the bar shows something else by now, so a later message with the same
    // words is not taken for this refusal.
    refusalShown_.clear();
    showEditState();
}

void FrmGrid::showEditState()
{
    // Edits stay pending while their save runs, so the second test is what keeps Save and Discard
    // off until the job has ended.
    const bool pending = changesPending() && !saving();
    for (QAction* action : {MnuSaveChanges, MnuDiscardChanges})
        action->setEnabled(pending);
    // One test stands for both popup actions, so the two must be created together.
    if (popupSaveChanges_) {
        popupSaveChanges_->setEnabled(pending);
        popupDiscardChanges_->setEnabled(pending);
    }
}

// Returns the selection a command may work on, or nullopt when the command must end. A refusal or
// too many rows is explained in the status bar; an empty selection ends silently. Exactly
// CopyRowLimit rows still pass.
std::optional<CellSelection> FrmGrid::cellsToEdit(const QString& command)
{
    if (!editsTaken()) {
        refuseEdit();
        return std::nullopt;
    }
    CellSelection cells = DataGrid1->selectedCells();
    if (cells.empty())
        return std::nullopt;
    if (cells.rowCount() > CopyRowLimit) {
        showStatus(QString("%1 takes at most %2 rows at a time.").arg(command).arg(CopyRowLimit));
        return std::nullopt;
    }
    return cells;
}

void FrmGrid::MnuSetNull_Click()
{
    GridEdits* edits = Adodc1->edits();
    const std::optional<CellSelection> selected = cellsToEdit("Set to NULL");
    if (!selected)
        return;
    const CellSelection& cells = *selected;
    qint64 skipped = 0;
    // Lives until the function returns, so every setValue() below falls within one batch, also
    // when a failure returns early.
    const GridEdits::Batch batch(*edits);
    for (const auto& [first, last] : cells.rowRuns()) {
        for (qint64 row = first; row <= last; ++row) {
            if (edits->isDeleted(row)) {
                ++skipped;
                continue;
            }
            // A row can lie in several ranges, each with its own columns. With rows 1 to 3 of
            // column 0 and rows 3 to 5 of column 2 selected, row 3 gets both cells set, row 4 only
            // column 2.
            for (const CellRange& range : cells.ranges) {
                if (row < range.top || row > range.bottom)
                    continue;
                for (int col = range.left; col <= range.right; ++col) {
                    try {
                        edits->setValue(row, col, Value());
                    } catch (const std::exception& e) {
                        // The first failure ends the command. Cells set before it are not taken
                        // back here, and the count of skipped rows is not shown.
                        showStatus(describe(e));
                        return;
                    }
                }
            }
        }
    }
    if (skipped > 0)
        showStatus(skipped == 1 ? QString("1 row marked to be deleted was left as it is.")
                                : QString("%1 rows marked to be deleted were left as they are.").arg(skipped));
}

void FrmGrid::MnuAddRow_Click()
{
    GridEdits* edits = Adodc1->edits();
    if (!editsTaken()) {
        refuseEdit();
        return;
    }
    // A new row goes after the last one, which must be there first.
    if (!Adodc1->fetchEnded() || Adodc1->sorting() || Adodc1->filtering()) {
        showStatus("A row can be added once every row has been fetched.");
        return;
    }
    try {
        const qint64 row = edits->addRow();
        // The new row becomes the current one in the column the user was already in.
        DataGrid1->goToCell(row, DataGrid1->Col());
        DataGrid1->setFocus();
    } catch (const std::exception& e) {
        showStatus(describe(e));
    }
}

void FrmGrid::MnuDeleteRows_Click()
{
    GridEdits* edits = Adodc1->edits();
    // Called for its checks and messages only; the rows themselves come from selectedRows() below.
    if (!cellsToEdit("Delete Rows"))
        return;
    std::vector<qint64> rows;
    // Rows already marked are left out, so the question counts only new deletions: five selected
    // rows with two marked ask "Delete 3 rows?".
    for (const qint64 row : DataGrid1->selectedRows()) {
        if (!edits->isDeleted(row))
            rows.push_back(row);
    }
    if (rows.empty()) {
        showStatus("These rows are marked to be deleted already.");
        return;
    }
    const QString question = rows.size() == 1 ? QString("Delete 1 row?") : QString("Delete %1 rows?").arg(rows.size());
    const QString when = rows.size() == 1 ? "It is deleted from the database when the changes are saved."
                                          : "They are deleted from the database when the changes are saved.";
    if (services_.prompter.message(question, MessageIcon::Question, MessageButtons::YesNo, {}, when)
        != MessageAnswer::Yes)
        return;
    try {
        edits->deleteRows(rows);
    } catch (const std::exception& e) {
        showStatus(describe(e));
    }
}

void FrmGrid::MnuDiscardChanges_Click()
{
    if (saving() || !changesPending())
        return;
    // Taken before discard() changes the rows, then put back so the grid stays where the user was.
    const DataGrid::View view = DataGrid1->view();
    Adodc1->edits()->discard();
    DataGrid1->showView(view);
    showStatus("The changes were discarded.", 5000);
}

MessageAnswer FrmGrid::askToSave(const QString& before)
{
    return services_.prompter.message("Save the changes before " + before + "?", MessageIcon::Question,
                                      MessageButtons::SaveDiscardCancel, {},
                                      "Not saved: " + Adodc1->edits()->summary() + ".");
}

// Tells the caller how to go on. Now: nothing is pending any more and the caller proceeds itself;
// afterSave is not called. AfterSave: a save is running and afterSave gets its result. Cancelled:
// the caller must do nothing, and afterSave will not come.
FrmGrid::Settled FrmGrid::settleChanges(const QString& before, std::function<void(bool saved)> afterSave)
{
    if (saving()) {
        showStatus("The changes are being saved; try again when the save has ended.");
        return Settled::Cancelled;
    }
    if (!changesPending())
        return Settled::Now;
    switch (askToSave(before)) {
    case MessageAnswer::Save:
        saveChanges(std::move(afterSave));
        // saveChanges() returns without a job when beginSave() throws, having shown the error;
        // saving() tells that case from a save under way.
        return saving() ? Settled::AfterSave : Settled::Cancelled;
    case MessageAnswer::Discard: {
        const DataGrid::View view = DataGrid1->view();
        Adodc1->edits()->discard();
        DataGrid1->showView(view);
        return Settled::Now;
    }
    default:
        return Settled::Cancelled;
    }
}

// Runs then at most once: at once when nothing is left pending, or after a save that succeeded. A
// cancel or a failed save drops it.
void FrmGrid::whenSettled(const QString& before, std::function<void()> then)
{
    if (settleChanges(before,
                      [then](bool saved) {
                          if (saved)
                              then();
                      })
        == Settled::Now)
        then();
}

void FrmGrid::closeEvent(QCloseEvent* event)
{
    if (saving()) {
        showStatus("The changes are being saved; close the window when the save has ended.");
        event->ignore();
        return;
    }
    if (!changesPending()) {
        QWidget::closeEvent(event);
        return;
    }
    switch (askToSave("closing the window")) {
    case MessageAnswer::Save:
        // The save outlives this event, so the window stays open for now. Once saved, the callback
        // closes it again, and that second closeEvent() finds nothing pending and lets it go.
        event->ignore();
        saveChanges([this](bool saved) {
            if (!saved)
                return;
            // Inside the workspace it is the parent widget that has to be closed, not this one
            // alone.
            if (inWorkspace())
                parentWidget()->close();
            else
                close();
        });
        return;
    case MessageAnswer::Discard:
        Adodc1->edits()->discard();
        QWidget::closeEvent(event);
        return;
    default:
        event->ignore();
        return;
    }
}

// A save has three steps: beginSave() here, runSave() in the job, endSave() when the job has
// finished. Once the job is started, afterSave is called with the result; on the early returns it
// is not called at all.
void FrmGrid::saveChanges(std::function<void(bool saved)> afterSave)
{
    if (saving() || !changesPending())
        return;
    GridEdits* edits = Adodc1->edits();
    // Shared by the job and the finished handler, so it lasts until both are done with it.
    std::shared_ptr<GridEdits::Save> save;
    try {
        save = edits->beginSave();
    } catch (const std::exception& e) {
        services_.prompter.message(describe(e), MessageIcon::Exclamation);
        return;
    }
    auto* job = new Job(
        [save](Job::Control& control) {
            GridEdits::runSave(*save, control.stopToken(), [&control](qint64 rows) { control.progress(rows); });
        },
        this);
    saveJob_ = job;
    connect(job, &Job::finished, this, [this, job, save, afterSave](Outcome outcome, const QString& error) {
        job->deleteLater();
        // Cleared before showEditState() and afterSave, which lead to code that asks saving();
        // closeEvent() would otherwise refuse the close that follows a save.
        saveJob_ = nullptr;
        unsetCursor();
        GridEdits* edits = Adodc1->edits();
        if (outcome != Outcome::Done) {
            // Nothing was written: every edit stays pending, as it was.
            edits->endSave(*save, outcome);
            showEditState();
            if (outcome == Outcome::Stopped)
                showStatus(SaveStopped);
            else
                services_.prompter.message(error, MessageIcon::Exclamation, MessageButtons::Ok, {},
                                           "Nothing was saved; the changes are still pending.");
            if (afterSave)
                afterSave(false);
            return;
        }
        // The rows deleted go: those after them move up, the view with them.
        DataGrid::View view = DataGrid1->view();
        // Counted before endSave(), while the deleted rows are still marked. With two deleted rows
        // above it, current row 12 becomes 10; a negative row is left alone.
        view.top -= edits->deletedBefore(view.top);
        if (view.row >= 0)
            view.row -= edits->deletedBefore(view.row);
        QString done;
        try {
            done = edits->endSave(*save, outcome);
        } catch (const std::exception& e) {
            services_.prompter.message(describe(e), MessageIcon::Exclamation);
            if (afterSave)
                afterSave(false);
            return;
        }
        DataGrid1->showView(view);
        // The rows keep their order: its arrow, which new rows take away, comes back.
        showSortArrowOf(sortedFieldName_, sortedAscending_);
        showEditState();
        showStatus(done);
        // Comes last because the callback may close this window or start a command that replaces
        // the rows.
        if (afterSave)
            afterSave(true);
    });
    setCursor(Qt::BusyCursor);
    job->start();
    // Called once saveJob_ is set, so Save and Discard go off for as long as the job runs.
    showEditState();
    if (mainWindow_)
        mainWindow_->track(job, "Saving the changes", "rows");
}

} // namespace fq
