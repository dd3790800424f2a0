/*
 * Shows a query's rows in a grid window and runs the user's work on them: sorting, filtering,
 * copying, editing, fonts and colours. The grid and the menus only ask; handlers here pass the
 * work to the data control, whose started and ended signals set the pointer, the tracked job, the
 * status bar and the messages. Sorting and filtering first settle unsaved edits, and a sort also
 * waits for the last row. One pair of fields holds the order asked for and another the order in
 * place, so a sort that comes to nothing can be taken back.
 */
#include "app/forms/FrmGrid.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/controls/GridEdits.h"
#include "app/forms/FrmTable.h"
#include "app/forms/MDIForm1.h"
#include "app/controls/Twips.h"
#include "app/prompt/WebPages.h"
#include "common/Job.h"
#include "export/CopiedText.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStatusBar>
#include <QMdiSubWindow>
#include <QMenu>

namespace fq {

namespace {

// In twips: 120 come to 8 pixels at 96 dpi with the font at the design's size. The constructor and
// Form_Resize both place the grid by these two.
constexpr int GridLeft = 120;
constexpr int GridTop = 0;

} // namespace

// Connects the signals before any rows are asked for, then builds the menus. The grid and the data
// control are children of the window and go with it.
FrmGrid::FrmGrid(const Services& services, MDIForm1* mainWindow)
    : CommonDialog1(services.prompter), services_(services), mainWindow_(mainWindow)
{
    setObjectName("FrmGrid");
    setWindowTitle(ApplicationTitle);

    DataGrid1 = new DataGrid(this);
    Adodc1 = new Adodc(this);
    DataGrid1->setGeometry(twipsToPixels(GridLeft, this), twipsToPixels(GridTop, this),
                           twipsToPixels(8415, this), twipsToPixels(5415, this));
    Adodc1->setGeometry(twipsToPixels(GridLeft, this), twipsToPixels(5520, this),
                        twipsToPixels(8415, this), twipsToPixels(375, this));
    setMinimumSize(1, 1);

    // The grid's own keys and clicks arrive as requests and end in the same handlers as the menu
    // items, so both ways follow the same rules.
    connect(DataGrid1, &DataGrid::HeadClick, this, &FrmGrid::DataGrid1_HeadClick);
    connect(DataGrid1, &DataGrid::editRefused, this, &FrmGrid::refuseEdit);
    connect(DataGrid1, &DataGrid::cellRefused, this, &FrmGrid::showRefusal);
    connect(DataGrid1, &DataGrid::addRowRequested, this, &FrmGrid::MnuAddRow_Click);
    connect(DataGrid1, &DataGrid::deleteRowsRequested, this, &FrmGrid::MnuDeleteRows_Click);
    connect(DataGrid1, &DataGrid::setNullRequested, this, &FrmGrid::MnuSetNull_Click);
    connect(Adodc1->edits(), &GridEdits::changed, this, &FrmGrid::editsChanged);
    connect(DataGrid1, &DataGrid::copyRequested, this, &FrmGrid::copySelection);
    // With this policy the grid sends customContextMenuRequested in place of a menu of its own.
    DataGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area gives the point in its viewport's coordinates.
    connect(DataGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // No menu comes back for a point outside the cells or while no recordset is open, and then
        // nothing pops up.
        if (QMenu* popup = gridPopupAt(at))
            popup->popup(DataGrid1->viewport()->mapToGlobal(at));
    });
    connect(Adodc1, &Adodc::filterStarted, this, [this](Job* job) {
        setCursor(Qt::BusyCursor);
        mainWindow_->track(job, "Filtering");
    });
    // The pointer is put back whatever the outcome. A stop the user asked for gets five seconds in
    // the status bar, a failure a message box, and a filter that succeeds needs no word.
    connect(Adodc1, &Adodc::filterEnded, this, [this](Outcome outcome, const QString& error) {
        unsetCursor();
        if (outcome == Outcome::Stopped && mainWindow_)
            mainWindow_->statusBar()->showMessage(error, 5000);
        else if (outcome == Outcome::Failed)
            services_.prompter.message(error, MessageIcon::Exclamation);
    });
    connect(Adodc1, &Adodc::refreshStarted, this, [this](Job* job) {
        // A window not yet shown has its picker's busy pointer instead.
        if (inWorkspace())
            setCursor(Qt::BusyCursor);
        mainWindow_->track(job, "Running the query");
    });
    connect(Adodc1, &Adodc::refreshEnded, this, &FrmGrid::showNewRows);
    // The caption can name the field because sortByColumn stores sortFieldName before it hands the
    // sort on.
    connect(Adodc1, &Adodc::sortStarted, this, [this](Job* job) {
        setCursor(Qt::BusyCursor);
        mainWindow_->track(job, "Sorting by " + sortFieldName);
    });
    // Only the pointer is put back here; what the outcome means for the arrow and the stored order
    // is handled by the connection applySort makes for each sort.
    connect(Adodc1, &Adodc::sortEnded, this, [this] { unsetCursor(); });
    // No busy pointer here: the window stays usable while the rest of the rows arrive.
    connect(Adodc1, &Adodc::fetchStarted, this, [this](Job* job) {
        if (mainWindow_)
            mainWindow_->track(job, "Fetching", "rows");
    });
    connect(Adodc1, &Adodc::fetchFinished, this, [this](Outcome outcome, const QString& error) {
        if (outcome == Outcome::Stopped) {
            // Stopped by the user: the rows there stay, and so does their
            // order; a sort asked for meanwhile waited on the rest.
            if (!pendingSort_.isEmpty()) {
                // Emptied first, so the sort that was waiting cannot start later; the arrow
                // sortByColumn drew ahead of it is then taken back.
                pendingSort_.clear();
                keepTheOrderShown();
            }
            if (mainWindow_)
                mainWindow_->statusBar()->showMessage(error, 5000);
            return;
        }
        if (outcome == Outcome::Failed) {
            reportFetchFailure(error);
            return;
        }
        if (!pendingSort_.isEmpty()) {
            // The criterion is copied and the field emptied before the edits are settled, since
            // settling may finish later: the callback carries its own copy, and the same request
            // cannot be run twice.
            const QString criterion = pendingSort_;
            pendingSort_.clear();
            // Edits made while the rows came in are settled before the rows move.
            const Settled settled = settleChanges("sorting", [this, criterion](bool saved) {
                if (saved)
                    applySort(criterion);
                else
                    keepTheOrderShown();
            });
            // Three ways on: with Now the sort runs here, with Cancelled the old order's arrow
            // returns here, and otherwise the callback above decides once it knows whether the
            // edits were saved.
            if (settled == Settled::Now)
                applySort(criterion);
            else if (settled == Settled::Cancelled)
                keepTheOrderShown();
        }
    });
    // The arrow shows the order the rows are in: any new rows, and a sort
    // that fails, take it away; a sort that succeeds puts it back.
    connect(Adodc1, &Adodc::recordsetAboutToChange, this, [this] {
        // A sort still waiting was asked of the rows that are leaving, so it is dropped with them.
        pendingSort_.clear();
        DataGrid1->horizontalHeader()->setSortIndicatorShown(false);
    });
    buildMenus();
    buildGridPopup();
    showEditState();
}

// The caption, the count and the window's title describe the rows shown:
// they change with the rows, and a refresh that failed changes neither.
void FrmGrid::showNewRows(Outcome outcome)
{
    // Before the outcome is looked at, so a failed or stopped refresh does not leave the busy
    // pointer behind.
    unsetCursor();
    if (outcome != Outcome::Done)
        return;
    // A new window enters the workspace only with its first successful refresh; a query that fails
    // leaves no empty window there.
    if (!inWorkspace())
        showInWorkspace();
    // A refresh can succeed without an open recordset; there is nothing to count then, and the
    // caption is set by hand.
    if (Adodc1->Recordset().isOpen())
        Adodc1->showRecordCountWhenFetched();
    else
        Adodc1->setCaption("0 records");
    // The grid is tied to the data control once, at the first rows; later refreshes find it tied
    // and only have the grid read anew.
    if (DataGrid1->DataSource() != Adodc1)
        DataGrid1->setDataSource(Adodc1);
    if (Adodc1->Recordset().isOpen())
        DataGrid1->Refresh();
    setWindowTitle(Adodc1->RecordSource());
}

// Makes the window's five menus, gathers them in menus_, names every item and connects it. A few
// entries are the main window's own actions and menus, shown here a second time rather than
// copied.
void FrmGrid::buildMenus()
{
    // Each caption's "&" marks its access key, drawn only as the underline:
    // the captions read as they always have.
    MnuFile = new QMenu("&File", this);
    MnuOpen = MnuFile->addAction("&Open ODBC");
    MnuConnectionString = MnuFile->addAction("&Enter Connection String");
    MnuExport = MnuFile->addMenu("Ex&port");
    MnuExportTextFile = MnuExport->addAction("&Text File");
    MnuCodeGen = MnuFile->addMenu("Code &Gen");
    MnuASP = MnuCodeGen->addMenu("&ASP");
    MnuASPBlankForm = MnuASP->addAction("&Blank Form");
    MnuASPEditForm = MnuASP->addAction("&Edit Form");
    MnuASPSpreadSheet = MnuASP->addAction("&Spread Sheet");
    MnuWebReport = MnuASP->addAction("&Web Report");
    MnuExportVisualBasic6Form = MnuCodeGen->addMenu("&Visual Basic 6 Form");
    MnuVBEditForm = MnuExportVisualBasic6Form->addAction("&Edit Form");
    MnuVBLookupForm = MnuExportVisualBasic6Form->addAction("&Lookup Form");
    // The main window's Tools menu is out of reach while a grid window is
    // active; its template choice is offered where the generators are.
    if (mainWindow_) {
        MnuCodeGen->addSeparator();
        // The same action object sits in both menus, so its check mark, enabled state and handler
        // are shared. QMenu::addAction does not take ownership of it, so it still belongs to the
        // main window.
        MnuCodeGen->addAction(mainWindow_->MnuBuiltInTemplates);
        MnuCodeGen->addAction(mainWindow_->MnuTemplateFolder);
        // Brought up to date each time the submenu opens, as the choice may have changed since
        // through the main window or another grid window.
        connect(MnuCodeGen, &QMenu::aboutToShow, mainWindow_, &MDIForm1::showTemplateChoice);
        // Likewise its recent connections and its compaction; the user guide
        // is this window's Technical Support.
        MnuFile->addMenu(mainWindow_->MnuRecentConnections);
        MnuFile->addAction(mainWindow_->MnuCompactDatabase);
    }
    MnuSeperator1 = MnuFile->addSeparator();
    MnuExit = MnuFile->addAction("E&xit");

    MnuEdit = new QMenu("&Edit", this);
    MnuFind = MnuEdit->addAction("&Find");
    MnuFind->setShortcut(QKeySequence("Ctrl+F"));
    MnuFindNext = MnuEdit->addAction("Find &Next");
    MnuFindNext->setShortcut(QKeySequence("Ctrl+N"));
    MnuEdit->addSeparator();
    MnuSetNull = MnuEdit->addAction("Set to N&ULL");
    MnuSetNull->setShortcut(QKeySequence("Ctrl+Shift+0"));
    MnuAddRow = MnuEdit->addAction("&Add Row");
    MnuAddRow->setShortcut(QKeySequence(Qt::Key_Insert));
    MnuDeleteRows = MnuEdit->addAction("&Delete Rows");
    MnuDeleteRows->setShortcut(QKeySequence(Qt::Key_Delete));
    // The keys show beside the items; the grid takes them, so a text box
    // keeps its own Delete and Insert.
    for (QAction* action : {MnuSetNull, MnuAddRow, MnuDeleteRows})
        action->setShortcutContext(Qt::WidgetShortcut);
    MnuSaveChanges = MnuEdit->addAction("Save &Changes");
    MnuDiscardChanges = MnuEdit->addAction("D&iscard Changes");
    MnuEdit->addSeparator();
    MnuSQL = MnuEdit->addMenu("&SQL");
    MnuSinglStatement = MnuSQL->addAction("&Single Statement");
    MnuSinglStatement->setShortcut(QKeySequence("Ctrl+S"));
    MnuMultipleStatement = MnuSQL->addAction("Stored &Procedures");
    MnuMultipleStatement->setShortcut(QKeySequence("Ctrl+P"));
    MnuTable = MnuEdit->addAction("&Table");
    MnuTable->setShortcut(QKeySequence("Ctrl+T"));

    MnuFormat = new QMenu("F&ormat", this);
    MnuFonts = MnuFormat->addAction("&Fonts");
    MnuApperance = MnuFormat->addAction("&Apperance");

    MnuWindows = new QMenu("&Windows", this);
    MnuTileHorizontally = MnuWindows->addAction("Tile &Horizontally");
    MnuTileVertically = MnuWindows->addAction("Tile &Vertically");
    MnuCascade = MnuWindows->addAction("&Cascade");

    MnuHelp = new QMenu("&Help", this);
    MnuTechinicalSupport = MnuHelp->addAction("&Technical Support");
    MnuAbout = MnuHelp->addAction("&About");

    menus_ = {MnuFile, MnuEdit, MnuFormat, MnuWindows, MnuHelp};
    // Object names let an item be found with QObject::findChild. Each is spelled exactly as its
    // member, odd spellings included, so a member that is renamed needs its text changed here too.
    const QList<QPair<QObject*, const char*>> names = {{MnuFile, "MnuFile"},
                                                       {MnuOpen, "MnuOpen"},
                                                       {MnuConnectionString, "MnuConnectionString"},
                                                       {MnuExport, "MnuExport"},
                                                       {MnuExportTextFile, "MnuExportTextFile"},
                                                       {MnuCodeGen, "MnuCodeGen"},
                                                       {MnuASP, "MnuASP"},
                                                       {MnuASPBlankForm, "MnuASPBlankForm"},
                                                       {MnuASPEditForm, "MnuASPEditForm"},
                                                       {MnuASPSpreadSheet, "MnuASPSpreadSheet"},
                                                       {MnuWebReport, "MnuWebReport"},
                                                       {MnuExportVisualBasic6Form, "MnuExportVisualBasic6Form"},
                                                       {MnuVBEditForm, "MnuVBEditForm"},
                                                       {MnuVBLookupForm, "MnuVBLookupForm"},
                                                       {MnuSeperator1, "MnuSeperator1"},
                                                       {MnuExit, "MnuExit"},
                                                       {MnuEdit, "MnuEdit"},
                                                       {MnuFind, "MnuFind"},
                                                       {MnuFindNext, "MnuFindNext"},
                                                       {MnuSetNull, "MnuSetNull"},
                                                       {MnuAddRow, "MnuAddRow"},
                                                       {MnuDeleteRows, "MnuDeleteRows"},
                                                       {MnuSaveChanges, "MnuSaveChanges"},
                                                       {MnuDiscardChanges, "MnuDiscardChanges"},
                                                       {MnuSQL, "MnuSQL"},
                                                       {MnuSinglStatement, "MnuSinglStatement"},
                                                       {MnuMultipleStatement, "MnuMultipleStatement"},
                                                       {MnuTable, "MnuTable"},
                                                       {MnuFormat, "MnuFormat"},
                                                       {MnuFonts, "MnuFonts"},
                                                       {MnuApperance, "MnuApperance"},
                                                       {MnuWindows, "MnuWindows"},
                                                       {MnuTileHorizontally, "MnuTileHorizontally"},
                                                       {MnuTileVertically, "MnuTileVertically"},
                                                       {MnuCascade, "MnuCascade"},
                                                       {MnuHelp, "MnuHelp"},
                                                       {MnuTechinicalSupport, "MnuTechinicalSupport"},
                                                       {MnuAbout, "MnuAbout"}};
    for (const auto& [object, name] : names)
        object->setObjectName(name);

    connect(MnuOpen, &QAction::triggered, this, [this] { mainWindow_->OpenOdbc(); });
    // The connection string is read at the click, not when the menu is built, so it is the one the
    // data control has by then.
    connect(MnuConnectionString, &QAction::triggered, this,
            [this] { mainWindow_->EnterConnectionString(Adodc1->ConnectionString()); });
    // Exit closes the main window, and with it the program's workspace, not just this grid.
    connect(MnuExit, &QAction::triggered, this, [this] { mainWindow_->close(); });
    connect(MnuExportTextFile, &QAction::triggered, this, &FrmGrid::MnuExportTextFile_Click);
    connect(MnuASPBlankForm, &QAction::triggered, this, &FrmGrid::MnuASPBlankForm_Click);
    connect(MnuASPEditForm, &QAction::triggered, this, &FrmGrid::MnuASPEditForm_Click);
    connect(MnuASPSpreadSheet, &QAction::triggered, this, &FrmGrid::MnuASPSpreadSheet_Click);
    connect(MnuWebReport, &QAction::triggered, this, &FrmGrid::MnuWebReport_Click);
    connect(MnuVBEditForm, &QAction::triggered, this, &FrmGrid::MnuVBEditForm_Click);
    connect(MnuVBLookupForm, &QAction::triggered, this, &FrmGrid::MnuVBLookupForm_Click);
    connect(MnuFind, &QAction::triggered, this, &FrmGrid::MnuFind_Click);
    connect(MnuFindNext, &QAction::triggered, this, &FrmGrid::MnuFindNext_Click);
    connect(MnuSetNull, &QAction::triggered, this, &FrmGrid::MnuSetNull_Click);
    connect(MnuAddRow, &QAction::triggered, this, &FrmGrid::MnuAddRow_Click);
    connect(MnuDeleteRows, &QAction::triggered, this, &FrmGrid::MnuDeleteRows_Click);
    connect(MnuSaveChanges, &QAction::triggered, this, &FrmGrid::MnuSaveChanges_Click);
    connect(MnuDiscardChanges, &QAction::triggered, this, &FrmGrid::MnuDiscardChanges_Click);
    connect(MnuSinglStatement, &QAction::triggered, this, &FrmGrid::MnuSinglStatement_Click);
    connect(MnuMultipleStatement, &QAction::triggered, this, &FrmGrid::MnuMultipleStatement_Click);
    connect(MnuTable, &QAction::triggered, this, &FrmGrid::MnuTable_Click);
    connect(MnuFonts, &QAction::triggered, this, &FrmGrid::MnuFonts_Click);
    connect(MnuApperance, &QAction::triggered, this, &FrmGrid::MnuApperance_Click);
    connect(MnuTileHorizontally, &QAction::triggered, this,
            [this] { mainWindow_->Arrange(MDIForm1::vbTileHorizontal); });
    connect(MnuTileVertically, &QAction::triggered, this,
            [this] { mainWindow_->Arrange(MDIForm1::vbTileVertical); });
    connect(MnuCascade, &QAction::triggered, this, [this] { mainWindow_->Arrange(MDIForm1::vbCascade); });
    // The list is asked for at each opening, so windows opened or closed in between are accounted
    // for.
    connect(MnuWindows, &QMenu::aboutToShow, this, [this] { mainWindow_->listWindowsIn(MnuWindows); });
    // The grid window's support item opens the same page as the main window's.
    connect(MnuTechinicalSupport, &QAction::triggered, this, [this] { OpenUserGuide(services_); });
    connect(MnuAbout, &QAction::triggered, this, [this] { mainWindow_->showAbout(); });
}

// True once the window sits inside an MDI child window. Before that the parent is something else
// or null, and qobject_cast gives null for both. Sizes are taken from the child window's frame
// only when this holds.
bool FrmGrid::inWorkspace() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr;
}

void FrmGrid::showInWorkspace() { mainWindow_->showGridWindow(this); }

// Sizes the outer window, frame included, as the design does: in the workspace that is the MDI
// child window, not this widget. At 96 dpi and the design's font, 8670 by 6000 twips make 578 by
// 400 pixels.
void FrmGrid::applyDesignSize()
{
    QWidget* outer = inWorkspace() ? parentWidget() : this;
    outer->resize(twipsToPixels(8670, this), twipsToPixels(6000, this));
}

void FrmGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Lays out the grid and the data control below it from the outer size, in the design's twips. An
// outer window of 578 by 400 pixels is 8670 by 6000 twips: the grid gets 8395 by 4800, which is
// 560 by 320 pixels, and the data control starts at 4900 twips, pixel 327. The data control keeps
// its height.
void FrmGrid::Form_Resize()
{
    // The window's outer size: the child window's frame and caption included.
    const QSize outer = inWorkspace() ? parentWidget()->size() : frameGeometry().size();
    const int height = pixelsToTwips(outer.height(), this);
    const int width = pixelsToTwips(outer.width(), this);
    // A size too small for the subtraction leaves that setting as it was.
    QRect grid = DataGrid1->geometry();
    // At 96 dpi and the design's font, 80 pixels are exactly 1200 twips and give a height of 0; 79
    // pixels are 1185, and the grid keeps the height it had. The width is guarded the same way, on
    // its own.
    if (height - 1200 >= 0)
        grid.setHeight(twipsToPixels(height - 1200, this));
    if (width - 275 >= 0)
        grid.setWidth(twipsToPixels(width - 275, this));
    grid.moveTopLeft(QPoint(twipsToPixels(GridLeft, this), twipsToPixels(GridTop, this)));
    DataGrid1->setGeometry(grid);
    QRect control = Adodc1->geometry();
    // The grid's height stands for its bottom edge, which holds because GridTop is 0; another
    // GridTop would have to be added here. The data control follows 100 twips below.
    control.moveTop(twipsToPixels(pixelsToTwips(grid.height(), this) + 100, this));
    control.moveLeft(grid.left());
    control.setWidth(grid.width());
    Adodc1->setGeometry(control);
}

// A heading not sorted by yet starts ascending; the same heading again turns the order round. It
// compares with the order asked for, not the one in place, so a second click while a sort still
// waits for rows turns that sort round: "Name ASC" becomes "Name DESC".
void FrmGrid::DataGrid1_HeadClick(int col)
{
    const QString n = DataGrid1->columnCaption(col);
    sortByColumn(col, n != sortFieldName || !sortAscending);
}

// The way in for every sort, from a heading or the popup menu. It passes two gates, unsaved edits
// and rows still arriving, and only then reaches applySort.
void FrmGrid::sortByColumn(int col, bool ascending)
{
    // The edits are of the rows as they stand: settled before they move.
    if (changesPending() || saving()) {
        // Comes back into this function with the same arguments once the edits are settled.
        // Nothing has been stored yet, so if the settling is given up, the order asked for and the
        // arrow stay as they were.
        whenSettled("sorting", [this, col, ascending] { sortByColumn(col, ascending); });
        return;
    }
    const QString n = DataGrid1->columnCaption(col);
    // sortFieldName and sortAscending hold what was asked for; sortedFieldName_ and
    // sortedAscending_ hold what the rows really follow and change only after a sort succeeds.
    // Keep the pairs apart, as the second is what a failed sort goes back to.
    sortFieldName = n;
    sortAscending = ascending;
    const QString criterion = n + (sortAscending ? " ASC" : " DESC");
    // Sorting needs every row; never hold up the window while they arrive.
    if (!Adodc1->fetchEnded()) {
        // The arrow is drawn ahead of the sort to show that the click was taken. The criterion
        // waits in pendingSort_ until fetchFinished; there is room for one, so a later click
        // replaces an earlier one.
        showSortArrow(col, sortAscending);
        pendingSort_ = criterion;
        return;
    }
    applySort(criterion);
}

// Takes back a sort that will not happen: the order asked for becomes the order in place again, so
// the next heading click is judged from what the user sees.
void FrmGrid::keepTheOrderShown()
{
    sortFieldName = sortedFieldName_;
    sortAscending = sortedAscending_;
    // Hidden first, because showSortArrowOf draws nothing when no order is in place and would
    // leave the abandoned sort's arrow standing.
    DataGrid1->horizontalHeader()->setSortIndicatorShown(false);
    showSortArrowOf(sortedFieldName_, sortedAscending_);
}

void FrmGrid::showSortArrow(int col, bool ascending)
{
    DataGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DataGrid1->horizontalHeader()->setSortIndicator(col, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Finds the column by its caption, since the order is remembered by name and not by position. An
// empty name matches nothing and leaves the arrow alone; where captions repeat, the last match
// gets the arrow.
void FrmGrid::showSortArrowOf(const QString& fieldName, bool ascending)
{
    for (int col = 0; col < DataGrid1->model()->columnCount(); ++col) {
        if (!fieldName.isEmpty() && DataGrid1->columnCaption(col) == fieldName)
            showSortArrow(col, ascending);
    }
}

// Starts the sort and decides what its end means. The name and direction are copied now, because a
// click during the sort can change the fields before the end is heard.
void FrmGrid::applySort(const QString& criterion)
{
    const QString fieldName = sortFieldName;
    const bool ascending = sortAscending;
    // Connected before setSort, so that an end reported from within that call is heard too. The
    // single-shot connection serves this one sort; a lasting one would pile up and answer later
    // sorts with old names.
    connect(Adodc1, &Adodc::sortEnded, this, [this, fieldName, ascending](Outcome outcome, const QString& error) {
        if (outcome != Outcome::Done) {
            // The rows keep their order, and the next click goes on from it.
            sortFieldName = sortedFieldName_;
            sortAscending = sortedAscending_;
            DataGrid1->horizontalHeader()->setSortIndicatorShown(false);
            showSortArrowOf(sortedFieldName_, sortedAscending_);
        }
        if (outcome == Outcome::Stopped) {
            // Stopped by the user: no message box, a word in the status bar.
            if (mainWindow_)
                mainWindow_->statusBar()->showMessage(error, 5000);
            return;
        }
        if (outcome == Outcome::Failed) {
            // A field name the recordset cannot take in a sort text: say so.
            services_.prompter.message(error, MessageIcon::Exclamation);
            return;
        }
        // Reached only when the rows have moved: from here on this is the order a failed or
        // stopped sort returns to.
        sortedFieldName_ = fieldName;
        sortedAscending_ = ascending;
        showSortArrowOf(fieldName, ascending);
    }, Qt::SingleShotConnection);
    Adodc1->setSort(criterion);
}

// Builds the popup menu once; gridPopupAt readies it for each click. Its edit items and Find share
// their handlers with the Edit menu.
void FrmGrid::buildGridPopup()
{
    gridPopup_ = new QMenu(this);
    gridPopup_->setObjectName("gridPopup");
    popupCopy_ = gridPopup_->addAction("&Copy");
    popupCopy_->setShortcut(QKeySequence::Copy);
    popupCopyWithNames_ = gridPopup_->addAction("Copy with &names");
    popupCopyWithNames_->setShortcut(QKeySequence("Ctrl+Shift+C"));
    gridPopup_->addSeparator();
    popupFilter_ = gridPopup_->addAction("&Filter by this value");
    popupClearFilter_ = gridPopup_->addAction("C&lear filter");
    gridPopup_->addSeparator();
    popupSortAscending_ = gridPopup_->addAction("Sort &ascending");
    popupSortDescending_ = gridPopup_->addAction("Sort &descending");
    popupFind_ = gridPopup_->addAction("F&ind");
    gridPopup_->addSeparator();
    popupSetNull_ = gridPopup_->addAction("Set to N&ULL");
    popupSetNull_->setShortcut(QKeySequence("Ctrl+Shift+0"));
    popupAddRow_ = gridPopup_->addAction("Add &row");
    popupAddRow_->setShortcut(QKeySequence(Qt::Key_Insert));
    popupDeleteRows_ = gridPopup_->addAction("Dele&te rows");
    popupDeleteRows_->setShortcut(QKeySequence(Qt::Key_Delete));
    gridPopup_->addSeparator();
    popupSaveChanges_ = gridPopup_->addAction("&Save changes");
    popupDiscardChanges_ = gridPopup_->addAction("Discard chan&ges");
    // The keys show beside the items; the grid itself takes them.
    for (QAction* action : gridPopup_->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    connect(popupCopy_, &QAction::triggered, this, [this] { copySelection(false); });
    connect(popupCopyWithNames_, &QAction::triggered, this, [this] { copySelection(true); });
    // popupRow_ and popupColumn_ are read when the item is chosen; gridPopupAt has set them to the
    // clicked cell by then.
    connect(popupFilter_, &QAction::triggered, this, [this] { filterByValue(popupRow_, popupColumn_); });
    connect(popupClearFilter_, &QAction::triggered, this, &FrmGrid::clearFilter);
    connect(popupSortAscending_, &QAction::triggered, this, [this] { sortByColumn(popupColumn_, true); });
    connect(popupSortDescending_, &QAction::triggered, this, [this] { sortByColumn(popupColumn_, false); });
    connect(popupFind_, &QAction::triggered, this, &FrmGrid::MnuFind_Click);
    connect(popupSetNull_, &QAction::triggered, this, &FrmGrid::MnuSetNull_Click);
    connect(popupAddRow_, &QAction::triggered, this, &FrmGrid::MnuAddRow_Click);
    connect(popupDeleteRows_, &QAction::triggered, this, &FrmGrid::MnuDeleteRows_Click);
    connect(popupSaveChanges_, &QAction::triggered, this, &FrmGrid::MnuSaveChanges_Click);
    connect(popupDiscardChanges_, &QAction::triggered, this, &FrmGrid::MnuDiscardChanges_Click);
}

// Readies the popup for the cell under a point given in the viewport's coordinates: settles the
// selection, remembers the cell and enables what can be done now. Null means there is no cell
// there or no open recordset.
QMenu* FrmGrid::gridPopupAt(const QPoint& at)
{
    const QModelIndex index = DataGrid1->indexAt(at);
    if (!index.isValid() || !Adodc1->Recordset().isOpen())
        return nullptr;
    // As in a spreadsheet: a click outside the chosen cells chooses the
    // one clicked; inside, the choice stays for Copy.
    QItemSelectionModel* selection = DataGrid1->selectionModel();
    // With NoUpdate the clicked cell becomes the current one while the selection is left whole.
    if (!selection->isSelected(index))
        DataGrid1->setCurrentIndex(index);
    else
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // The model's rows start at firstRow() of the recordset, so the view's row alone is not
    // enough: with firstRow() at 1000, the view's row 5 is the recordset's row 1005.
    popupRow_ = DataGrid1->recordsetModel()->firstRow() + index.row();
    popupColumn_ = index.column();
    // Sorting and filtering both rearrange the rows, so neither is offered while one of them runs
    // or the model is previewing. Copy and Find depend only on whether a copy or a search is
    // already under way.
    const bool busy = Adodc1->sorting() || Adodc1->filtering() || DataGrid1->recordsetModel()->previewing();
    popupCopy_->setEnabled(!copying());
    popupCopyWithNames_->setEnabled(!copying());
    popupFilter_->setEnabled(!busy);
    popupClearFilter_->setEnabled(!busy && Adodc1->filtered());
    popupSortAscending_->setEnabled(!busy);
    popupSortDescending_->setEnabled(!busy);
    popupFind_->setEnabled(!searching());
    showEditState();
    return gridPopup_;
}

// Copies the chosen cells as text, with the field names if asked. A job builds the text from a
// clone of the recordset, and the clipboard is touched only when the job is done, so a stopped or
// failed copy leaves it as it was.
void FrmGrid::copySelection(bool withNames)
{
    // The popup disables its items during a copy, but the grid's keys come here directly, so a
    // second request is turned away here.
    if (copyJob_ || !Adodc1->Recordset().isOpen())
        return;
    const CellSelection cells = DataGrid1->selectedCells();
    if (cells.empty())
        return;
    const qint64 rows = cells.rowCount();
    // Checked before any work begins; a selection of exactly CopyRowLimit rows is still copied.
    if (rows > CopyRowLimit) {
        services_.prompter.message(QString("The selection holds %1 rows, more than the %2 a copy can take. "
                                           "Export them to a file instead: File, Export, Text File.")
                                       .arg(rows)
                                       .arg(CopyRowLimit),
                                   MessageIcon::Exclamation);
        return;
    }
    // The job reads through its own clone, so it does not share the recordset object the window
    // goes on using. Shared pointers keep the clone and the text alive for as long as the job or
    // the handler below holds them.
    auto clone = std::make_shared<Recordset>(Adodc1->Recordset().clone());
    auto text = std::make_shared<QString>();
    // Read once at the start and copied into the job, so the whole text follows one set of
    // regional settings.
    const RegionalSettings regional = RegionalSettings::system();
    auto* job = new Job(
        [clone, cells, withNames, text, regional](Job::Control& control) {
            *text = copiedText(*clone, cells, withNames, regional, control.stopToken());
        },
        this);
    copyJob_ = job;
    // Other rows: what was chosen is gone.
    connect(Adodc1, &Adodc::recordsetAboutToChange, job, [job] { job->stop(); });
    // Clears copyJob_ and the pointer before looking at the outcome, so each way out allows the
    // next copy. The job is freed with deleteLater because this runs inside its own signal, where
    // deleting it at once would pull it away from under the sender.
    connect(job, &Job::finished, this, [this, job, text, rows](Outcome outcome, const QString& error) {
        job->deleteLater();
        copyJob_ = nullptr;
        unsetCursor();
        if (outcome == Outcome::Failed) {
            services_.prompter.message(error, MessageIcon::Exclamation);
            return;
        }
        if (outcome == Outcome::Stopped) {
            if (mainWindow_)
                mainWindow_->statusBar()->showMessage("The copy was stopped; the clipboard is as it was.", 5000);
            return;
        }
        QGuiApplication::clipboard()->setText(*text);
        if (mainWindow_)
            mainWindow_->statusBar()->showMessage(QString("Copied %1 rows").arg(rows), 5000);
    });
    setCursor(Qt::BusyCursor);
    // Started only after its handlers are connected, so even a very short copy has its end heard.
    job->start();
    mainWindow_->track(job, "Copying");
}

// Filters a column by the value of one cell; row counts in the recordset, not in the view. The
// value is read before the edits are settled, since saving or discarding them could change the
// cell, and the filter should be for what the user clicked.
void FrmGrid::filterByValue(qint64 row, int col)
{
    fq::Recordset& rs = Adodc1->Recordset();
    Value value;
    try {
        // The value as the cell shows it, a pending one included.
        value = changesPending() ? Adodc1->edits()->valueAt(row, col) : rs.valueAt(row, col);
    } catch (const std::exception& e) {
        // A value that cannot be read ends the matter here: the message is shown, and neither the
        // edits nor the present filter are touched.
        services_.prompter.message(describe(e), MessageIcon::Exclamation);
        return;
    }
    whenSettled("filtering", [this, col, value] { Adodc1->setFilter(col, value); });
}

// Clearing a filter changes the rows shown just as setting one does, so unsaved edits are settled
// first here too.
void FrmGrid::clearFilter()
{
    whenSettled("clearing the filter", [this] { Adodc1->clearFilter(); });
}

void FrmGrid::reportFetchFailure(const QString& error)
{
    services_.prompter.message(error, MessageIcon::Exclamation);
}

// Applies the font dialog's choice to the grid, its colour to the text; no dialog back means no
// choice, and everything stays.
void FrmGrid::MnuFonts_Click()
{
    CommonDialog* dialog = OpenFontDialog(CommonDialog1);
    if (!dialog)
        return;
    // Starts from the grid's present font, so what the dialog does not give is kept.
    QFont font = DataGrid1->font();
    font.setFamily(dialog->FontName);
    font.setItalic(dialog->FontItalic);
    // A size of 0 or less is no choice and keeps the present one; Qt also refuses point sizes that
    // are not positive.
    if (dialog->FontSize > 0)
        font.setPointSizeF(dialog->FontSize);
    font.setBold(dialog->FontBold);
    font.setUnderline(dialog->FontUnderline);
    font.setStrikeOut(dialog->FontStrikethru);
    DataGrid1->setFont(font);
    // Row heights do not follow the font by themselves. Each row gets the font's height and 4
    // pixels to spare: 19 for a font 15 pixels high.
    DataGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    // Headings and values measured in the old font would clip in the new one.
    DataGrid1->fitColumns();
    DataGrid1->setForeColor(dialog->Color);
}

void FrmGrid::MnuApperance_Click()
{
    if (CommonDialog* dialog = OpenColorDialog(CommonDialog1))
        DataGrid1->setBackColor(dialog->Color);
}

// Opens the table picker for this window without blocking it; the picker gets the grid and its
// connection string before it is shown.
void FrmGrid::MnuTable_Click()
{
    auto* picker = new FrmTable(services_, mainWindow_, mainWindow_);
    // showModeless returns while the picker is still open, so no code here can delete it; it frees
    // itself when closed.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->FormGrid = this;
    picker->ConnectionString = Adodc1->ConnectionString();
    picker->showModeless();
}

} // namespace fq
