#pragma once

#include "app/controls/CommonDialog.h"
#include "app/prompt/Services.h"
#include "common/Job.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QAction;

namespace fq {

class Adodc;
class DataGrid;
class MDIForm1;
class Job;
class Recordset;
struct GeneratorKind;
struct CellSelection;

// A grid window: one record source of one connection, shown by the grid
// DataGrid1 bound to the data control Adodc1. A child of the main window.
class FrmGrid : public QWidget {
    Q_OBJECT
public:
    FrmGrid(const Services& services, MDIForm1* mainWindow);

    // The window's menus, in bar order, for the main window's menu bar.
    QList<QMenu*> menus() const { return menus_; }
    // Whether the window has been shown in the main window's workspace.
    bool inWorkspace() const;
    // Adds the window to the workspace (once) and shows it.
    void showInWorkspace();
    // Gives the window its design size: 8670 x 6000 twips, outer size.
    void applyDesignSize();

    // The heading click: sorts by the field of column col, ascending on the
    // first click, then toggling. Before every row has arrived the sort is
    // made when the fetch ends.
    void DataGrid1_HeadClick(int col);
    // Sorts by the field of column col, ascending or descending, as the
    // heading's clicks do; the next click on that heading goes on from it.
    void sortByColumn(int col, bool ascending);

    // The grid's own commands, beside the menus. Copy: the chosen cells as
    // tab-separated text (copiedText) on the clipboard, read from a clone in
    // the background; withNames puts the field names first. More rows than
    // CopyRowLimit are refused with a message.
    void copySelection(bool withNames);
    bool copying() const { return copyJob_ != nullptr; }
    // Filter by this value: only the rows whose field of column col holds
    // the value of recordset row row; Clear filter: every row again.
    void filterByValue(qint64 row, int col);
    void clearFilter();
    // The popup menu for the cell at the point of the grid's viewport, its
    // items set for that cell (which becomes current, and chosen if it was
    // not); the right-click shows it.
    QMenu* gridPopupAt(const QPoint& at);
    QMenu* gridPopup() const { return gridPopup_; }

    // Editing, where the data control's rows can be edited (GridEdits);
    // elsewhere each says why not in the status bar and changes nothing.
    // Insert: a row of the fields' defaults after the last one. Delete: the
    // rows of the chosen cells, after one question that says how many.
    // Set to NULL: the chosen cells.
    void MnuAddRow_Click();
    void MnuDeleteRows_Click();
    void MnuSetNull_Click();
    // Saves every pending edit in one transaction, in the background with
    // Stop; a failure says why and keeps the edits. The rows saved are read
    // back and shown where they were, the view, order and filter kept.
    void MnuSaveChanges_Click() { saveChanges({}); }
    void MnuDiscardChanges_Click();
    bool changesPending() const;
    bool saving() const { return saveJob_ != nullptr; }

    // Before work that would drop the pending edits (closing, a new record
    // source, a sort, a filter): asks Save, Discard or Cancel when there are
    // any. Now: nothing is pending (any were discarded), go on. AfterSave: a
    // save has started; afterSave(true) follows once it has saved, (false)
    // when it failed or was stopped. Cancelled: the user chose to keep the
    // edits, or a save is running; leave everything as it is.
    enum class Settled { Now, AfterSave, Cancelled };
    Settled settleChanges(const QString& before, std::function<void(bool saved)> afterSave);
    // The same for work that goes on as then once the edits are settled.
    void whenSettled(const QString& before, std::function<void()> then);

    // Format commands.
    void MnuFonts_Click();
    void MnuApperance_Click();
    // Table: a modeless picker on this window.
    void MnuTable_Click();

    // Code Gen: the four file commands and the two folder commands.
    void MnuASPBlankForm_Click();
    void MnuWebReport_Click();
    void MnuVBEditForm_Click();
    void MnuVBLookupForm_Click();
    void MnuASPEditForm_Click();
    void MnuASPSpreadSheet_Click();
    // Export, Text File: written in the background; returns at once.
    void MnuExportTextFile_Click();
    // Find: asks for a value of the current column's field and searches.
    void MnuFind_Click();
    // Find Next: searches again with the stored criterion, in the
    // background; a match moves the grid, none says "Record not found".
    void MnuFindNext_Click() { FindNextRecord(); }
    // The search: from the record after the current one, or, for a new
    // Find, from the current one itself.
    void FindNextRecord(bool includeCurrent = false);
    // A search is running.
    bool searching() const;
    // The SQL windows, modeless, bound to this window.
    void MnuSinglStatement_Click();
    void MnuMultipleStatement_Click();
    // Lays out grid and data control for the window's outer size (twips).
    void Form_Resize();

    MDIForm1* mainWindow() const { return mainWindow_; }
    const Services& services() const { return services_; }

    Adodc* Adodc1;
    DataGrid* DataGrid1;
    CommonDialog CommonDialog1;

    // Per-window state.
    QString sortFieldName;
    bool sortAscending = false;
    QString lastFindText;
    QString findCriterion;
    QString ASPEditFormFolder;
    QString ASPSpreadsheetFolder;

    QMenu* MnuFile;
    QAction* MnuOpen;
    QAction* MnuConnectionString;
    QMenu* MnuExport;
    QAction* MnuExportTextFile;
    QMenu* MnuCodeGen;
    QMenu* MnuASP;
    QAction* MnuASPBlankForm;
    QAction* MnuASPEditForm;
    QAction* MnuASPSpreadSheet;
    QAction* MnuWebReport;
    QMenu* MnuExportVisualBasic6Form;
    QAction* MnuVBEditForm;
    QAction* MnuVBLookupForm;
    QAction* MnuSeperator1; // "Seperator": the name the menu is known by, kept as it is spelt
    QAction* MnuExit;
    QMenu* MnuEdit;
    QAction* MnuFind;
    QAction* MnuFindNext;
    QAction* MnuSetNull;
    QAction* MnuAddRow;
    QAction* MnuDeleteRows;
    QAction* MnuSaveChanges;
    QAction* MnuDiscardChanges;
    QMenu* MnuSQL;
    QAction* MnuSinglStatement; // "Singl": the item's name as it is known, kept
    QAction* MnuMultipleStatement;
    QAction* MnuTable;
    QMenu* MnuFormat;
    QAction* MnuFonts;
    QAction* MnuApperance; // "Apperance": its caption is spelt so too, kept
    QMenu* MnuWindows;
    QAction* MnuTileHorizontally;
    QAction* MnuTileVertically;
    QAction* MnuCascade;
    QMenu* MnuHelp;
    QAction* MnuTechinicalSupport; // "Techinical": the item's name as it is known, kept
    QAction* MnuAbout;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // With edits pending, asks Save, Discard or Cancel first.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // Whether the rows take edits now, and if not, why, in the status bar.
    bool editsTaken() const;
    void refuseEdit();
    // The selection an edit of command takes, none when edits are refused,
    // nothing is selected or it spans more than CopyRowLimit rows.
    std::optional<CellSelection> cellsToEdit(const QString& command);
    void showStatus(const QString& text, int milliseconds = 10000);
    // A refusal stays in the status bar until the next edit is taken.
    void showRefusal(const QString& why);
    // The question of settleChanges: Save, Discard or Cancel.
    MessageAnswer askToSave(const QString& before);
    void saveChanges(std::function<void(bool saved)> afterSave);
    void showEditState();
    void editsChanged();
    void showNewRows(Outcome outcome);
    void applySort(const QString& criterion);
    void showSortArrow(int col, bool ascending);
    // The rows keep the order they have: the last sort's arrow and field.
    void keepTheOrderShown();
    // On the column of that name, if the grid shows one.
    void showSortArrowOf(const QString& fieldName, bool ascending);
    void reportFetchFailure(const QString& error);
    struct SaveSettings {
        QString defaultExt;
        QString title;
        QString fileName;
        QString filter;
    };
    void runFileCommand(const QString& generatorName, const SaveSettings& settings);
    void runFolderCommand(const QString& generatorName, QString& rememberedFolder);
    // Plans the generator's files with the user's templates and writes them
    // all; when one would replace other content on disk, shows them first
    // against what is on disk and writes only on Write. False on Cancel,
    // nothing written; a failure raises, nothing written.
    bool writeAfterPreview(const GeneratorKind& kind, const Recordset& clone, const QString& target);
    void showFoundRecordWhenItArrives();
    void buildGridPopup();

    QMenu* gridPopup_ = nullptr;
    QAction* popupCopy_ = nullptr;
    QAction* popupCopyWithNames_ = nullptr;
    QAction* popupFilter_ = nullptr;
    QAction* popupClearFilter_ = nullptr;
    QAction* popupSortAscending_ = nullptr;
    QAction* popupSortDescending_ = nullptr;
    QAction* popupFind_ = nullptr;
    QAction* popupSetNull_ = nullptr;
    QAction* popupAddRow_ = nullptr;
    QAction* popupDeleteRows_ = nullptr;
    QAction* popupSaveChanges_ = nullptr;
    QAction* popupDiscardChanges_ = nullptr;
    // The cell the popup was opened on: recordset row and column.
    qint64 popupRow_ = -1;
    int popupColumn_ = -1;
    QPointer<Job> copyJob_;
    QPointer<Job> saveJob_;
    QString refusalShown_;

    Services services_;
    MDIForm1* mainWindow_;
    // The order the rows have: what a stopped or failed sort goes back to.
    QString sortedFieldName_;
    bool sortedAscending_ = false;
    QList<QMenu*> menus_;
    QString pendingSort_;
    QPointer<Job> findJob_;
    QMetaObject::Connection followFound_;
};

} // namespace fq
