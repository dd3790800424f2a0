#pragma once

#include "common/Clock.h"
#include "export/CopiedText.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <memory>
#include <vector>

namespace fq {

class Adodc;
class GridEdits;

// The rows of a data control's recordset, as many as have arrived: the row
// count grows while the fetch goes on, so the grid shows rows at once and
// stays responsive on large tables.
// After them come the rows added and not yet saved; while edits are pending
// a cell shows its pending value, marked (PendingRole).
//
// The model holds a window of at most windowRows() rows starting at
// firstRow(), not the whole recordset: Qt's views keep a record and an int
// pixel position per row, which past some tens of millions of rows costs
// gigabytes and overflows. Model row r is recordset row firstRow() + r.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setSource(Adodc* source);
    // Rereads the recordset from the top.
    void reload();

    // Every row the recordset has so far, in and out of the window.
    qint64 totalRows() const { return total_; }
    qint64 firstRow() const { return first_; }
    int windowRows() const { return windowRows_; }
    // Moves the window to start at first (clamped), keeping its size, so
    // the view sees the same row count with other data.
    void setFirstRow(qint64 first);
    // Tests use a small window to reach the tall path on small data.
    void setWindowRows(int rows);
    // While a sort runs: the first rows of its order, the others blank.
    bool previewing() const { return preview_ != nullptr; }

    static constexpr int DefaultWindowRows = 1 << 20;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // data() for a recordset row, in the window or not.
    QVariant dataAt(qint64 row, int column, int role) const;
    // A cell is editable when its data control's rows are and its row is not
    // deleted. Setting its EditRole reads the text in the field's type; a
    // text that does not read changes nothing, and cellRefused() says why.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Why text would not be taken in that cell; empty when it would.
    QString refusal(const QModelIndex& index, const QString& text) const;
    GridEdits* edits() const;

    // The text a cell shows for a value of a field of the given ADO type:
    // a number as the text export writes it (numberText: Field::numberText).
    static QString displayText(const QVariant& value, int adoType, const RegionalSettings& regional,
                               bool numberText = false);
    // A cell's tooltip: its text as plain text, cut to a size a tooltip can
    // show; empty text for none. With metrics, each line is broken (at a
    // blank where one is near, else anywhere) into lines of at most width
    // pixels in that font.
    static QString toolTipText(const QString& text, const QFontMetrics* metrics = nullptr, int width = 0);
    // The role of a cell's whole text, line breaks and all, as it goes into its tooltip.
    static constexpr int TextRole = Qt::UserRole;
    // What is pending for a cell: Pending below, as an int.
    static constexpr int PendingRole = Qt::UserRole + 1;
    enum Pending { NotPending = 0, ChangedCell, AddedRow, DeletedRow, ChangedRow };
    // The marks of pending edits: the background of a changed cell, an added
    // and a deleted row (struck out, by the grid's delegate), and the row
    // heading's sign.
    static QColor pendingColor(Pending pending);
    static QString pendingSign(Pending pending);

    // What a NULL shows in the grid, and in which colour; the export, Find
    // and the generators know nothing of it.
    static inline const char* const NullText = "NULL";
    static QColor nullColor() { return QColor(Qt::gray); }

signals:
    // The total grew (or a reset changed it) without the window's size changing.
    void totalRowsChanged(qint64 total);
    // A text typed in a cell was not taken: why.
    void cellRefused(const QString& why);

private:
    void grow(qint64 rowsKnown);
    void followEdits();
    void addRows(qint64 first, qint64 last);
    void dropRows(qint64 first, qint64 last);
    Pending pendingAt(qint64 row, int column) const;
    void setPreview(std::shared_ptr<const std::vector<qint64>> rows);
    bool sourceOpen() const;
    int rowsInWindow() const;
    // The rows of a grown total inserted as far as the window reaches.
    void showNewRows();

    QPointer<Adodc> source_;
    qint64 total_ = 0;
    qint64 first_ = 0;
    int windowRows_ = DefaultWindowRows;
    int rows_ = 0;
    int columns_ = 0;
    bool resetting_ = false;
    std::shared_ptr<const std::vector<qint64>> preview_;
    RegionalSettings regional_ = RegionalSettings::system();
};

// Edits a cell in a line: Enter keeps a text that reads in the field's type
// and leaves the editor open on one that does not, saying why at the cell;
// Esc drops the edit. A text left unchanged changes nothing (a NULL stays
// NULL). A deleted row is drawn struck out.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void refused(const QString& why) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* editor, QEvent* event) override;
};

// The grid bound to a data control (DataGrid1).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSource(Adodc* source);
    Adodc* DataSource() const { return source_; }
    // Rebinds to the data control's current recordset; raises fq::Error when
    // the data control has no open recordset (the grid is then empty).
    void Refresh();

    // The current column, 0 when none is current.
    int Col() const;
    // The field name shown as column col's heading.
    QString columnCaption(int col) const;

    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    QColor BackColor() const;
    void setBackColor(const QColor& color);

    RecordsetModel* recordsetModel() const { return model_; }

    // Fits the columns at the current font to their headings, room for the
    // sort arrow included, and to a sample of rows spread over those there,
    // a long memo kept from pushing the others out of sight.
    void fitColumns();

    // The recordset row at the top of the view, and the current one (-1 for none).
    qint64 topRow() const;
    qint64 currentRow() const { return currentRow_; }
    // The scroll bar the user sees: it spans every row, where the view's own
    // (hidden) bar spans the model's window.
    QScrollBar* rowScrollBar() const { return rowBar_; }

    // The cells chosen, in recordset rows and fields, the columns in the
    // order shown. Ctrl+A, and Ctrl+Space on columns, choose every row,
    // those past the model's window too; other choices lie within it.
    CellSelection selectedCells() const;
    // Chooses every row of the current cell's columns (Ctrl+Space), or
    // every column of its rows (Shift+Space).
    void selectCurrentColumns();
    void selectCurrentRows();
    void selectAll() override;
    // The rows of the chosen cells (recordset rows, then added ones), in order.
    std::vector<qint64> selectedRows() const;
    // Makes cell (row, col) current, the window moved to it.
    void goToCell(qint64 row, int col);

    // What the user sees of the rows: the top row, and the current cell.
    struct View {
        qint64 top = 0;
        qint64 row = -1;
        int column = 0;
        int left = 0; // the horizontal scroll
    };
    View view() const;
    // Shows the rows from top again with the current cell at (row,
    // column), as far as the rows now there allow.
    void showView(const View& view);

signals:
    void HeadClick(int col);
    // Ctrl+C, and Ctrl+Shift+C for the copy with the field names.
    void copyRequested(bool withNames);
    // Keys of editing: Insert, Delete, Ctrl+Shift+0.
    void addRowRequested();
    void deleteRowsRequested();
    void setNullRequested();
    // F2, a double-click or typing on rows that cannot be edited.
    void editRefused();
    // A text typed in a cell was not taken: why.
    void cellRefused(const QString& why);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // Shows a cell's tooltip in lines that fit the screen.
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followCurrent(qint64 row);
    // Moves the model's window so that row is well inside it, row at the top.
    void centreWindowOn(qint64 row);
    void syncRowBar();
    void viewScrolled(int value);
    void rowBarMoved(int value);
    // What fitColumns measures a column at.
    int fittedWidth(int col, const std::vector<qint64>& rows, const QStyleOptionViewItem& option) const;
    // Once every row is there: widens what the first rows left too narrow,
    // leaving the columns the user sized.
    void widenToAllRows();
    void keepWidths();
    bool restoreWidths();

    RecordsetModel* model_;
    QScrollBar* rowBar_;
    QPointer<Adodc> source_;
    qint64 currentRow_ = -1;
    bool shifting_ = false;
    bool following_ = false;
    bool sized_ = false;
    bool fitting_ = false;
    int column_ = 0; // the current column when the model was last reset
    // The widths of the rows shown before a reset, by the source and field
    // names they came from: the same statement run again (or sorted) keeps them.
    struct Widths {
        QString source;
        QStringList names;
        QList<int> widths;
        QList<int> visualOrder; // logical columns, left to right
    } kept_;
    // Set while the choice is of whole columns over every row, which the
    // model's window may not hold.
    bool everyRow_ = false;
    bool choosingEveryRow_ = false;
    bool widthsKept_ = false;
    QSet<int> userSized_;
};

} // namespace fq
