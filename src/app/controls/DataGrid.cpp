#include "app/controls/DataGrid.h"

#include "app/controls/Adodc.h"
#include "app/controls/GridEdits.h"
#include "common/Error.h"
#include "data/TypeCodes.h"
#include "export/TextExport.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <climits>

namespace fq {

namespace {

// A heading sized for its text leaves the sort arrow no room: the arrow then
// covers the text's end. Every heading keeps the arrow's room, shown or not.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (!isSortIndicatorShown())
            size.rwidth() += size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return size;
    }
};

// Rows to measure: the first and last screenfuls and an even spread between,
// so a wide value anywhere in a large result is likely seen, at a fixed cost.
std::vector<qint64> sampleRows(qint64 rows)
{
    constexpr qint64 Edge = 50;
    constexpr int Spread = 200;
    std::vector<qint64> sample;
    for (qint64 row = 0; row < std::min(rows, Edge); ++row)
        sample.push_back(row);
    if (rows > 2 * Edge) {
        const double step = double(rows - 2 * Edge) / (Spread + 1);
        for (int i = 1; i <= Spread && step >= 1; ++i)
            sample.push_back(Edge + static_cast<qint64>(i * step));
    }
    for (qint64 row = std::max(Edge, rows - Edge); row < rows; ++row)
        sample.push_back(row);
    std::sort(sample.begin(), sample.end());
    sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
    return sample;
}

// Qt draws a tooltip's line whole, however wide: a value without blanks
// would make it wider than the screen. Each line longer than width goes on
// in lines of its own, broken after the last blank that fits, or where it
// must.
QString linesOfWidth(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    for (QString rest : text.split('\n')) {
        while (rest.size() > 1 && metrics.horizontalAdvance(rest) > width) {
            qsizetype fits = 1; // the longest head that fits, found by halving
            qsizetype tooLong = rest.size();
            while (tooLong - fits > 1) {
                const qsizetype middle = (fits + tooLong) / 2;
                (metrics.horizontalAdvance(rest.left(middle)) <= width ? fits : tooLong) = middle;
            }
            qsizetype cut = rest.left(fits).lastIndexOf(' ') + 1;
            if (cut < fits / 2)
                cut = fits;
            if (cut < rest.size() && rest[cut].isLowSurrogate() && cut > 1)
                --cut;
            lines << rest.left(cut);
            rest.remove(0, cut);
        }
        lines << rest;
    }
    return lines.join('\n');
}

} // namespace

void RecordsetModel::setSource(Adodc* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &Adodc::recordsetAboutToChange, this, [this] {
            if (!resetting_) {
                resetting_ = true;
                beginResetModel();
            }
        });
        connect(source_, &Adodc::recordsetChanged, this, [this] {
            if (!resetting_)
                beginResetModel();
            resetting_ = false;
            columns_ = sourceOpen() ? source_->Recordset().fieldCount() : 0;
            preview_.reset();
            total_ = sourceOpen() ? source_->rowsKnown() + source_->edits()->addedRows() : 0;
            first_ = 0;
            rows_ = rowsInWindow();
            endResetModel();
            emit totalRowsChanged(total_);
        });
        connect(source_, &Adodc::rowsArrived, this, &RecordsetModel::grow);
        connect(source_->edits(), &GridEdits::changed, this, &RecordsetModel::followEdits);
        connect(source_->edits(), &GridEdits::rowsAdded, this, &RecordsetModel::addRows);
        connect(source_->edits(), &GridEdits::rowsRemoved, this, &RecordsetModel::dropRows);
        connect(source_, &Adodc::sortPreview, this, &RecordsetModel::setPreview);
        connect(source_, &Adodc::sortEnded, this, [this] { setPreview(nullptr); });
    }
    reload();
}

bool RecordsetModel::sourceOpen() const { return source_ && source_->Recordset().isOpen(); }

void RecordsetModel::reload()
{
    beginResetModel();
    columns_ = sourceOpen() ? source_->Recordset().fieldCount() : 0;
    preview_.reset();
    total_ = sourceOpen() ? source_->rowsKnown() + source_->edits()->addedRows() : 0;
    first_ = 0;
    rows_ = rowsInWindow();
    endResetModel();
    emit totalRowsChanged(total_);
}

GridEdits* RecordsetModel::edits() const { return source_ ? source_->edits() : nullptr; }

void RecordsetModel::followEdits()
{
    // Any cell of the window may have changed its value or its mark.
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    if (rows_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

void RecordsetModel::addRows(qint64 first, qint64 last)
{
    // Rows are added at the end, once every row has arrived.
    total_ += last - first + 1;
    showNewRows();
}

void RecordsetModel::dropRows(qint64 first, qint64 last)
{
    // Added rows taken away again: they were the last ones.
    const qint64 removed = last - first + 1;
    total_ = std::max<qint64>(0, total_ - removed);
    const qint64 inFirst = std::max(first, first_) - first_;
    const qint64 inLast = std::min<qint64>(last, first_ + rows_ - 1) - first_;
    if (inFirst <= inLast) {
        beginRemoveRows({}, static_cast<int>(inFirst), static_cast<int>(inLast));
        rows_ -= static_cast<int>(inLast - inFirst + 1);
        endRemoveRows();
    }
    const int rows = rowsInWindow();
    if (rows != rows_) {
        // The window moved back over the rows before it.
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    emit totalRowsChanged(total_);
}

RecordsetModel::Pending RecordsetModel::pendingAt(qint64 row, int column) const
{
    const GridEdits* pending = edits();
    if (!pending || !pending->pending())
        return NotPending;
    if (pending->isAdded(row))
        return AddedRow;
    if (pending->isDeleted(row))
        return DeletedRow;
    if (column < 0)
        return pending->isChanged(row, -1) ? ChangedRow : NotPending;
    return pending->isChanged(row, column) ? ChangedCell : NotPending;
}

QColor RecordsetModel::pendingColor(Pending pending)
{
    switch (pending) {
    case ChangedCell:
        return QColor(255, 236, 153);
    case AddedRow:
        return QColor(204, 238, 204);
    case DeletedRow:
        return QColor(242, 204, 204);
    default:
        return {};
    }
}

QString RecordsetModel::pendingSign(Pending pending)
{
    switch (pending) {
    case ChangedRow:
    case ChangedCell:
        return "*";
    case AddedRow:
        return "+";
    case DeletedRow:
        return QString(QChar(0x2212)); // minus sign
    default:
        return {};
    }
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const GridEdits* pending = edits();
    // Not while the rows are being put in another order, or saved.
    const bool still = source_ && !source_->sorting() && !source_->filtering() && !preview_;
    if (index.isValid() && pending && pending->editable() && still && !pending->saving()
        && !pending->isDeleted(first_ + index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QString RecordsetModel::refusal(const QModelIndex& index, const QString& text) const
{
    const GridEdits* pending = edits();
    if (!index.isValid() || !pending)
        return "This cell cannot be edited.";
    try {
        pending->read(index.column(), text);
    } catch (const std::exception& e) {
        return describe(e);
    }
    return {};
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    GridEdits* pending = edits();
    if (role != Qt::EditRole || !index.isValid() || !pending || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        // A null value is a NULL; a text is read in the field's type.
        const Value read = value.isNull() ? Value() : pending->read(index.column(), value.toString());
        pending->setValue(first_ + index.row(), index.column(), read);
    } catch (const std::exception& e) {
        emit cellRefused(describe(e) + " The cell keeps its value.");
        return false;
    }
    return true;
}

void RecordsetModel::showNewRows()
{
    const int rows = rowsInWindow();
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    emit totalRowsChanged(total_);
}

int RecordsetModel::rowsInWindow() const
{
    return static_cast<int>(std::clamp<qint64>(total_ - first_, 0, windowRows_));
}

void RecordsetModel::grow(qint64 rowsKnown)
{
    if (resetting_ || rowsKnown <= total_ || columns_ == 0)
        return;
    total_ = rowsKnown;
    showNewRows();
}

void RecordsetModel::setFirstRow(qint64 first)
{
    first = std::clamp<qint64>(first, 0, std::max<qint64>(0, total_ - windowRows_));
    if (first == first_)
        return;
    first_ = first;
    // The window keeps its size, so this is new data in the same rows, not a reset.
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rows_ - 1));
}

void RecordsetModel::setPreview(std::shared_ptr<const std::vector<qint64>> rows)
{
    if (!preview_ && !rows)
        return;
    preview_ = std::move(rows);
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void RecordsetModel::setWindowRows(int rows)
{
    beginResetModel();
    windowRows_ = std::max(1, rows);
    first_ = 0;
    rows_ = rowsInWindow();
    endResetModel();
    emit totalRowsChanged(total_);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordsetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QString RecordsetModel::displayText(const QVariant& value, int adoType, const RegionalSettings& regional,
                                    bool numberText)
{
    if (value.isNull())
        return {};
    // What the export writes (numbers with the regional separator, booleans
    // as True or False), so that what is seen is what is exported or copied;
    // a blob, which the export writes as hex, shows its size.
    if (value.typeId() == QMetaType::QByteArray)
        return QString("<%1 bytes>").arg(value.toByteArray().size());
    return exportedCellText(value, adoType, regional, numberText);
}

QString RecordsetModel::toolTipText(const QString& text, const QFontMetrics* metrics, int width)
{
    // A memo of thousands of characters would make a tooltip as tall as the screen.
    constexpr int MaxLines = 20;
    constexpr int MaxCharacters = 500;
    if (text.isEmpty())
        return {};
    QString shown = QString(text).replace("\r\n", "\n").replace('\r', '\n');
    bool cut = false;
    const QStringList lines = shown.split('\n');
    if (lines.size() > MaxLines) {
        shown = lines.first(MaxLines).join('\n');
        cut = true;
    }
    if (shown.size() > MaxCharacters) {
        shown.truncate(MaxCharacters);
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        cut = true;
    }
    if (cut)
        shown += QChar(0x2026);
    if (metrics && width > 0)
        shown = linesOfWidth(shown, *metrics, width);
    // A tooltip takes anything that looks like HTML as HTML; the value is text.
    return "<p style='white-space:pre-wrap'>" + shown.toHtmlEscaped() + "</p>";
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return {};
    return dataAt(first_ + index.row(), index.column(), role);
}

QVariant RecordsetModel::dataAt(qint64 row, int column, int role) const
{
    if (!sourceOpen() || row < 0 || row >= total_ || column < 0 || column >= columns_)
        return {};
    if (role == PendingRole)
        return preview_ ? int(NotPending) : int(pendingAt(row, column));
    if (role == Qt::BackgroundRole) {
        const QColor color = preview_ ? QColor() : pendingColor(pendingAt(row, column));
        return color.isValid() ? QVariant(color) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole && role != TextRole
        && role != Qt::EditRole)
        return {};
    try {
        if (preview_ && row >= static_cast<qint64>(preview_->size()))
            return {}; // not sorted yet
        const GridEdits* pending = edits();
        const QVariant value = preview_
            ? source_->Recordset().fetchedValueAt((*preview_)[static_cast<std::size_t>(row)], column)
            : pending && pending->pending() ? pending->valueAt(row, column)
                                            : source_->Recordset().valueAt(row, column);
        // A marked cell's own background is light: its text stays dark on it.
        const bool marked = !preview_ && pendingAt(row, column) != NotPending;
        // A new row's cell left to the database shows the default it will get, greyed.
        if (!preview_ && pending && pending->isAdded(row) && pending->isDefault(row, column)) {
            const QString given = pending->defaultOf(column);
            switch (role) {
            case Qt::DisplayRole:
                return given.isEmpty() ? QString(NullText) : given;
            case Qt::ForegroundRole:
                return nullColor();
            case Qt::EditRole:
                return QString();
            default:
                return given.isEmpty()
                    ? QString("No default: NULL, unless the database gives a value when the row is saved")
                    : "The field's default, given when the row is saved: " + given;
            }
        }
        if (value.isNull()) {
            // Set apart from an empty text, greyed as a word that is not the data.
            if (role == Qt::DisplayRole)
                return QString(NullText);
            // The editor starts empty; left so, the cell stays NULL.
            if (role == Qt::EditRole)
                return QString();
            return role == Qt::ForegroundRole ? QVariant(nullColor()) : QVariant();
        }
        if (role == Qt::ForegroundRole)
            return marked ? QVariant(QColor(Qt::black)) : QVariant();
        const Field& field = source_->Recordset().field(column);
        const QString text = displayText(value, field.type, regional_, field.numberText);
        // Line breaks would make a memo cell as tall as its text.
        if (role == Qt::DisplayRole)
            return QString(text).replace('\n', ' ').remove('\r');
        if (role == TextRole)
            return text;
        // What the editor starts from: the text as shown, a blob as its bytes
        // in hexadecimal digits, as a typed one is read.
        if (role == Qt::EditRole)
            return value.typeId() == QMetaType::QByteArray ? "0x" + QString::fromLatin1(value.toByteArray().toHex())
                                                           : text;
        const QString tip = toolTipText(text);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    } catch (const std::exception&) {
        // A row the recordset no longer has shows empty; the next reset fixes the count.
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (!sourceOpen() || section >= columns_)
            return {};
        return source_->Recordset().field(section).name;
    }
    // A row's heading signs what is pending for it.
    if (!sourceOpen() || section >= rows_ || preview_)
        return {};
    const GridEdits* pending = edits();
    if (pending && pending->isConflicted(first_ + section))
        return QString("!");
    const QString sign = pendingSign(pendingAt(first_ + section, -1));
    return sign.isEmpty() ? QVariant() : QVariant(sign);
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(RecordsetModel::PendingRole).toInt() == RecordsetModel::DeletedRow)
        option->font.setStrikeOut(true);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor)
        editor->setProperty("cell", QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Only what the user changed: passing through a cell, or leaving a NULL
    // as it showed, keeps the value.
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !line->isModified())
        return;
    model->setData(index, line->text(), Qt::EditRole);
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* line = qobject_cast<QLineEdit*>(object);
    if (line && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const auto index = line->property("cell").value<QPersistentModelIndex>();
        const auto* model = qobject_cast<const RecordsetModel*>(index.model());
        if ((enter || tab) && line->isModified() && model) {
            // Refused at its cell: the editor stays open with what was typed.
            const QString why = model->refusal(index, line->text());
            if (!why.isEmpty()) {
                QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), why, line);
                emit refused(why);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), model_(new RecordsetModel(this)), rowBar_(new QScrollBar(Qt::Vertical, this))
{
    setObjectName("DataGrid1");
    setHorizontalHeader(new GridHeader(this));
    setModel(model_);
    // The view's own bar only spans the model's window; the one shown spans
    // every row and takes its place beside the rows.
    rowBar_->setObjectName("rowScrollBar");
    addScrollBarWidget(rowBar_, Qt::AlignTop);
    verticalScrollBar()->hide();
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::syncRowBar);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::viewScrolled);
    connect(rowBar_, &QScrollBar::valueChanged, this, &DataGrid::rowBarMoved);
    connect(model_, &RecordsetModel::totalRowsChanged, this, &DataGrid::syncRowBar);
    // A reset (a sort, a refresh) clears the current index; its column is
    // kept for the record the grid moves to next.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (currentIndex().isValid())
            column_ = currentIndex().column();
        currentRow_ = -1;
        keepWidths();
    });
    setSortingEnabled(false);
    // Cells, ranges, rows (their headings) and columns (Ctrl+Space) are
    // chosen as in a spreadsheet; a heading click sorts, as it always has.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    horizontalHeader()->setSectionsMovable(true);
    // A heading's press would choose its column and move the current cell
    // there: the click sorts, and the current column stays (Ctrl+Space
    // chooses columns).
    disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, nullptr);
    disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, nullptr);
    // The model says which cells can be edited; a try on one that cannot is
    // told (editRefused), never silently ignored.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    auto* delegate = new CellDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &CellDelegate::refused, this, &DataGrid::cellRefused);
    connect(model_, &RecordsetModel::cellRefused, this, &DataGrid::cellRefused);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Fixed row heights keep a million rows cheap to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(16);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::HeadClick);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& changed) {
        // The window may have moved on while the view handled the change
        // first; the selection model has the index as it is now.
        const QModelIndex current = changed.isValid() ? selectionModel()->currentIndex() : changed;
        if (shifting_ || !current.isValid() || model_->previewing())
            return;
        currentRow_ = model_->firstRow() + current.row();
        if (!following_ && source_)
            source_->moveToRow(currentRow_);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!choosingEveryRow_)
            everyRow_ = false;
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col) {
        if (!fitting_)
            userSized_.insert(col);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { sized_ = restoreWidths(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!sized_) {
            sized_ = true;
            fitColumns();
        }
    });
}

void DataGrid::setDataSource(Adodc* source)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    model_->setSource(source);
    if (source_) {
        connect(source_, &Adodc::currentMoved, this, &DataGrid::followCurrent);
        connect(source_, &Adodc::fetchFinished, this, &DataGrid::widenToAllRows);
        // The first rows of a sort show at the top; the current record is
        // found again in the whole order when it is there.
        connect(source_, &Adodc::sortPreview, this, [this] {
            shifting_ = true;
            selectionModel()->clear();
            shifting_ = false;
            rowBar_->setValue(0);
        });
        // A new order shows from its first row; the current record stays
        // current wherever the order put it.
        connect(source_, &Adodc::sortEnded, this, [this](Outcome outcome) {
            if (outcome != Outcome::Done)
                return;
            if (model_->firstRow() > 0)
                centreWindowOn(0);
            verticalScrollBar()->setValue(0);
        });
    }
}

void DataGrid::Refresh()
{
    model_->reload();
    if (model_->rowCount() > 0 && !sized_) {
        sized_ = true;
        fitColumns();
    }
    if (!source_ || !source_->Recordset().isOpen())
        throw Error("Operation is not allowed when the object is closed.");
    source_->syncCurrent();
}

void DataGrid::fitColumns()
{
    const std::vector<qint64> rows = sampleRows(model_->totalRows());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    fitting_ = true;
    for (int col = 0; col < model_->columnCount(); ++col)
        setColumnWidth(col, fittedWidth(col, rows, option));
    fitting_ = false;
    userSized_.clear();
    widthsKept_ = false;
}

int DataGrid::fittedWidth(int col, const std::vector<qint64>& rows, const QStyleOptionViewItem& option) const
{
    int width = horizontalHeader()->sectionSizeHint(col);
    // A long memo does not push the others out of sight.
    const int widest = std::max(width, fontMetrics().averageCharWidth() * 40);
    const int grid = showGrid() ? 1 : 0;
    // Measured as the view's delegate measures a cell, for rows in the
    // model's window and past it alike.
    QStyleOptionViewItem cell = option;
    cell.features |= QStyleOptionViewItem::HasDisplay;
    for (const qint64 row : rows) {
        cell.text = model_->dataAt(row, col, Qt::DisplayRole).toString();
        width =
            std::max(width, style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), this).width() + grid);
        if (width >= widest)
            return widest;
    }
    return width;
}

void DataGrid::widenToAllRows()
{
    if (widthsKept_ || model_->rowCount() == 0)
        return;
    const std::vector<qint64> rows = sampleRows(model_->totalRows());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    fitting_ = true;
    for (int col = 0; col < model_->columnCount(); ++col) {
        if (userSized_.contains(col))
            continue;
        const int width = fittedWidth(col, rows, option);
        if (width > columnWidth(col))
            setColumnWidth(col, width);
    }
    fitting_ = false;
}

void DataGrid::keepWidths()
{
    const int columns = model_->columnCount();
    if (!source_ || !source_->Recordset().isOpen() || columns == 0 || !sized_)
        return;
    kept_ = {source_->Recordset().source(), {}, {}, {}};
    for (int col = 0; col < columns; ++col) {
        kept_.names << model_->headerData(col, Qt::Horizontal).toString();
        kept_.widths << columnWidth(col);
        kept_.visualOrder << horizontalHeader()->logicalIndex(col);
    }
}

bool DataGrid::restoreWidths()
{
    if (!source_ || !source_->Recordset().isOpen() || kept_.names.isEmpty()
        || source_->Recordset().source() != kept_.source)
        return false;
    QStringList names;
    for (int col = 0; col < model_->columnCount(); ++col)
        names << model_->headerData(col, Qt::Horizontal).toString();
    if (names != kept_.names)
        return false;
    fitting_ = true;
    for (int col = 0; col < kept_.widths.size(); ++col)
        setColumnWidth(col, kept_.widths[col]);
    // The columns the user moved stay where they were put.
    for (int visual = 0; visual < kept_.visualOrder.size(); ++visual)
        horizontalHeader()->moveSection(horizontalHeader()->visualIndex(kept_.visualOrder[visual]), visual);
    fitting_ = false;
    widthsKept_ = true;
    return true;
}

void DataGrid::followCurrent(qint64 row)
{
    if (row < 0 || row >= model_->totalRows())
        return;
    // The grid's own move (a click, a key) is there already, its choice of
    // cells with it.
    if (currentIndex().isValid() && model_->firstRow() + currentIndex().row() == row)
        return;
    // Taken before the window moves, which may leave no cell current.
    const int col = Col();
    if (row < model_->firstRow() || row >= model_->firstRow() + model_->rowCount())
        centreWindowOn(row);
    following_ = true;
    const QModelIndex index = model_->index(static_cast<int>(row - model_->firstRow()), col);
    // A move of the data control's (a button, Find) chooses the one cell,
    // whatever keys are held.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
    following_ = false;
}

qint64 DataGrid::topRow() const { return model_->firstRow() + verticalScrollBar()->value(); }

void DataGrid::centreWindowOn(qint64 row)
{
    // The view's current index can be ahead of currentRow_: the view scrolls
    // to a new current index before the selection model tells the grid.
    if (currentIndex().isValid())
        currentRow_ = model_->firstRow() + currentIndex().row();
    // A current cell the window leaves behind keeps its column for the next one.
    column_ = Col();
    shifting_ = true;
    model_->setFirstRow(row - model_->windowRows() / 2);
    const qint64 first = model_->firstRow();
    verticalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(row - first, 0, INT_MAX)));
    // The current record keeps its place in the recordset, not in the model.
    if (currentRow_ >= first && currentRow_ < first + model_->rowCount())
        selectionModel()->setCurrentIndex(model_->index(static_cast<int>(currentRow_ - first), column_),
                                          QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    shifting_ = false;
    syncRowBar();
}

void DataGrid::syncRowBar()
{
    const QScrollBar* inner = verticalScrollBar();
    // The rows outside the window lengthen the bar; the last screenful is
    // the window's, so the bar ends where the view's own does.
    const qint64 outside = model_->totalRows() - model_->rowCount();
    const QSignalBlocker blocker(rowBar_);
    rowBar_->setRange(0, static_cast<int>(std::min<qint64>(inner->maximum() + outside, INT_MAX)));
    rowBar_->setPageStep(inner->pageStep());
    rowBar_->setSingleStep(inner->singleStep());
    rowBar_->setValue(static_cast<int>(std::min<qint64>(topRow(), INT_MAX)));
}

void DataGrid::viewScrolled(int value)
{
    if (shifting_)
        return;
    // Keys, the wheel and scrollTo move the view's own bar; near the window's
    // edge the window moves on, so the rows beyond are always a page away.
    const int margin = std::max(verticalScrollBar()->pageStep() * 2, 2);
    const qint64 first = model_->firstRow();
    const bool nearTop = value < margin && first > 0;
    const bool nearEnd =
        value > verticalScrollBar()->maximum() - margin && first + model_->rowCount() < model_->totalRows();
    if (nearTop || nearEnd)
        centreWindowOn(first + value);
    else
        syncRowBar();
}

void DataGrid::rowBarMoved(int value)
{
    if (shifting_)
        return;
    const qint64 first = model_->firstRow();
    if (value < first || value - first > verticalScrollBar()->maximum()) {
        centreWindowOn(value);
        return;
    }
    shifting_ = true;
    verticalScrollBar()->setValue(static_cast<int>(value - first));
    shifting_ = false;
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl && (action == MoveEnd || action == MoveHome) && model_->totalRows() > 0) {
        // The first or last record, which the window may not hold yet.
        const qint64 target = action == MoveEnd ? model_->totalRows() - 1 : 0;
        centreWindowOn(target);
        const QModelIndex moved = QTableView::moveCursor(action, modifiers);
        return model_->index(static_cast<int>(target - model_->firstRow()), moved.isValid() ? moved.column() : Col());
    }
    if (currentRow_ >= 0) {
        // A step or a page from the window's edge: move the window first,
        // so the step lands on the recordset's next row.
        const qint64 inWindow = currentRow_ - model_->firstRow();
        const int margin = std::max(verticalScrollBar()->pageStep() * 2, 2);
        if ((inWindow < margin && model_->firstRow() > 0)
            || (inWindow >= model_->rowCount() - margin
                && model_->firstRow() + model_->rowCount() < model_->totalRows()))
            centreWindowOn(currentRow_);
    }
    return QTableView::moveCursor(action, modifiers);
}

bool DataGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QVariant value = index.isValid() ? model_->data(index, RecordsetModel::TextRole) : QVariant();
    // No wider than the screen, frame included, nor than a line of text is easily read.
    const QScreen* screen = QGuiApplication::screenAt(help->globalPos());
    const int available = (screen ? screen : this->screen())->availableGeometry().width();
    const QFontMetrics metrics(QToolTip::font());
    const int width = std::min(available - 32, metrics.averageCharWidth() * 80);
    const QString tip = value.isNull() ? QString() : RecordsetModel::toolTipText(value.toString(), &metrics, width);
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool asked = trigger == DoubleClicked || trigger == EditKeyPressed || trigger == AnyKeyPressed;
    if (asked && index.isValid() && !(model_->flags(index) & Qt::ItemIsEditable)) {
        // Typing is a try only with a character that would go into the cell.
        const auto* key = trigger == AnyKeyPressed ? static_cast<const QKeyEvent*>(event) : nullptr;
        if (trigger == AnyKeyPressed && (!key || key->text().isEmpty() || !key->text().front().isPrint()))
            return false;
        emit editRefused();
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Insert) {
        emit addRowRequested();
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        emit deleteRowsRequested();
        return;
    }
    // Ctrl+Shift+0 as the layout gives it: the 0 key shifted is ")" on most,
    // "=" on some.
    const int key = event->key();
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)
        && (key == Qt::Key_0 || key == Qt::Key_ParenRight || key == Qt::Key_Equal)) {
        emit setNullRequested();
        return;
    }
    // Before the view's own copy, which takes the current cell alone.
    if (event->matches(QKeySequence::Copy)) {
        emit copyRequested(false);
        return;
    }
    if (event->key() == Qt::Key_C && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        emit copyRequested(true);
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ControlModifier) {
        selectCurrentColumns();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ShiftModifier) {
        selectCurrentRows();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::selectAll()
{
    choosingEveryRow_ = true;
    QTableView::selectAll();
    everyRow_ = model_->rowCount() > 0;
    choosingEveryRow_ = false;
}

void DataGrid::selectCurrentColumns()
{
    if (model_->rowCount() == 0 || model_->columnCount() == 0)
        return;
    // The columns of the chosen cells, or the current one's.
    QItemSelection columns;
    QSet<int> chosen;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        chosen.insert(index.column());
    if (chosen.isEmpty())
        chosen.insert(Col());
    for (const int col : chosen)
        columns.select(model_->index(0, col), model_->index(model_->rowCount() - 1, col));
    choosingEveryRow_ = true;
    selectionModel()->select(columns, QItemSelectionModel::ClearAndSelect);
    everyRow_ = true;
    choosingEveryRow_ = false;
}

void DataGrid::selectCurrentRows()
{
    if (model_->rowCount() == 0 || model_->columnCount() == 0)
        return;
    QItemSelection rows;
    QSet<int> chosen;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        chosen.insert(index.row());
    if (chosen.isEmpty() && currentIndex().isValid())
        chosen.insert(currentIndex().row());
    for (const int row : chosen)
        rows.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

std::vector<qint64> DataGrid::selectedRows() const
{
    std::vector<qint64> rows;
    for (const CellRange& range : selectedCells().ranges) {
        for (qint64 row = range.top; row <= range.bottom; ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void DataGrid::goToCell(qint64 row, int col)
{
    if (row < 0 || row >= model_->totalRows())
        return;
    if (row < model_->firstRow() || row >= model_->firstRow() + model_->rowCount())
        centreWindowOn(row);
    const QModelIndex index = model_->index(static_cast<int>(row - model_->firstRow()), col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

DataGrid::View DataGrid::view() const
{
    const QModelIndex current = currentIndex();
    return {topRow(), current.isValid() ? model_->firstRow() + current.row() : -1, Col(),
            horizontalScrollBar()->value()};
}

void DataGrid::showView(const View& view)
{
    const qint64 total = model_->totalRows();
    if (total == 0)
        return;
    const qint64 top = std::clamp<qint64>(view.top, 0, total - 1);
    updateGeometries();
    if (top < model_->firstRow() || top >= model_->firstRow() + model_->rowCount())
        centreWindowOn(top);
    else
        verticalScrollBar()->setValue(static_cast<int>(top - model_->firstRow()));
    horizontalScrollBar()->setValue(view.left);
    if (view.row < 0)
        return;
    const qint64 row = std::clamp<qint64>(view.row, 0, total - 1);
    const qint64 first = model_->firstRow();
    if (row < first || row >= first + model_->rowCount())
        return;
    const int col = std::clamp(view.column, 0, std::max(0, model_->columnCount() - 1));
    // The view stays where it was put: the current cell is set without scrolling to it.
    const int value = verticalScrollBar()->value();
    selectionModel()->setCurrentIndex(model_->index(static_cast<int>(row - first), col),
                                      QItemSelectionModel::ClearAndSelect);
    verticalScrollBar()->setValue(value);
    horizontalScrollBar()->setValue(view.left);
}

CellSelection DataGrid::selectedCells() const
{
    CellSelection cells;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            cells.columns.push_back(logical);
    }
    const qint64 first = model_->firstRow();
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        CellRange cell{first + range.top(), first + range.bottom(), range.left(), range.right()};
        // A choice of whole columns spans the rows outside the window too.
        if (everyRow_) {
            cell.top = 0;
            cell.bottom = model_->totalRows() - 1;
        }
        cells.ranges.push_back(cell);
    }
    // Nothing chosen: the current cell.
    if (cells.ranges.empty() && currentIndex().isValid())
        cells.ranges.push_back({first + currentIndex().row(), first + currentIndex().row(), currentIndex().column(),
                                currentIndex().column()});
    return cells;
}

int DataGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column()
                                    : std::clamp(column_, 0, std::max(0, model_->columnCount() - 1));
}

QString DataGrid::columnCaption(int col) const { return model_->headerData(col, Qt::Horizontal).toString(); }

QColor DataGrid::ForeColor() const { return palette().color(QPalette::Text); }

void DataGrid::setForeColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor DataGrid::BackColor() const { return palette().color(QPalette::Base); }

void DataGrid::setBackColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::AlternateBase, color);
    setPalette(p);
}

} // namespace fq
