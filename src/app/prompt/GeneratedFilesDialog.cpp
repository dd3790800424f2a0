#include "app/prompt/GeneratedFilesDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fq {

namespace {

// Added lines green, removed lines red, hunk heads blue. Both colours are
// set, so the lines read the same on a dark theme.
class DiffHighlighter : public QSyntaxHighlighter {
public:
    explicit DiffHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
    {
        added_.setForeground(QColor(0x11, 0x63, 0x29));
        added_.setBackground(QColor(0xe6, 0xff, 0xec));
        removed_.setForeground(QColor(0xa4, 0x0e, 0x26));
        removed_.setBackground(QColor(0xff, 0xeb, 0xe9));
        hunk_.setForeground(QColor(0x05, 0x50, 0xae));
        header_.setFontWeight(QFont::Bold);
    }

protected:
    void highlightBlock(const QString& line) override
    {
        // Only the first two lines are the header: further down, "--- x" is
        // a removed line that read "-- x".
        const bool header = currentBlock().blockNumber() < 2
                         && (line.startsWith("--- ") || line.startsWith("+++ "));
        if (header)
            setFormat(0, static_cast<int>(line.size()), header_);
        else if (line.startsWith('+'))
            setFormat(0, static_cast<int>(line.size()), added_);
        else if (line.startsWith('-'))
            setFormat(0, static_cast<int>(line.size()), removed_);
        else if (line.startsWith("@@"))
            setFormat(0, static_cast<int>(line.size()), hunk_);
    }

private:
    QTextCharFormat added_;
    QTextCharFormat removed_;
    QTextCharFormat hunk_;
    QTextCharFormat header_;
};

QString summaryOf(const std::vector<PlannedComparison>& files)
{
    int counts[3] = {0, 0, 0};
    for (const PlannedComparison& file : files)
        ++counts[static_cast<int>(file.status)];
    QStringList tallies;
    for (PlannedStatus status : {PlannedStatus::New, PlannedStatus::Changed, PlannedStatus::Unchanged}) {
        if (counts[static_cast<int>(status)] > 0)
            tallies << QString::number(counts[static_cast<int>(status)]) + " " + statusWord(status);
    }
    const QString count = files.size() == 1 ? "1 file" : QString::number(files.size()) + " files";
    return count + " to write: " + tallies.join(", ") + ". Nothing is written until you choose Write.";
}

} // namespace

QString GeneratedFilesDialog::diffText(const PlannedComparison& file)
{
    if (file.status == PlannedStatus::Unchanged)
        return file.file.path + " is unchanged: it already holds what would be written, the stamp line aside.";
    // Without the last line's end, which would show as an empty line.
    return file.diff.endsWith('\n') ? file.diff.chopped(1) : file.diff;
}

GeneratedFilesDialog::GeneratedFilesDialog(std::vector<PlannedComparison> files, QWidget* parent)
    : QDialog(parent), files_(std::move(files))
{
    setObjectName("GeneratedFilesDialog");
    setWindowTitle("Files to write");
    setSizeGripEnabled(true);

    lblSummary = new QLabel(summaryOf(files_), this);
    lblSummary->setObjectName("lblSummary");
    lblSummary->setWordWrap(true);

    lstFiles = new QTreeWidget(this);
    lstFiles->setObjectName("lstFiles");
    lstFiles->setHeaderLabels({"Status", "File"});
    lstFiles->setRootIsDecorated(false);
    lstFiles->setUniformRowHeights(true);
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFiles->setAllColumnsShowFocus(true);
    for (const PlannedComparison& file : files_)
        new QTreeWidgetItem(lstFiles, {statusWord(file.status), file.file.path});
    lstFiles->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    txtDiff = new QPlainTextEdit(this);
    txtDiff->setObjectName("txtDiff");
    txtDiff->setReadOnly(true);
    txtDiff->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A diff reads in columns. The system's fixed font keeps its size, but the
    // face is asked for as monospace outright: a theme's fixed font is not
    // always one, and fontconfig does not mark every monospaced face so.
    QFont diffFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    diffFont.setFamilies({QStringLiteral("monospace")});
    diffFont.setStyleHint(QFont::Monospace);
    diffFont.setFixedPitch(true);
    txtDiff->setFont(diffFont);
    new DiffHighlighter(txtDiff->document());

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(lstFiles);
    split->addWidget(txtDiff);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);

    auto* buttons = new QDialogButtonBox(this);
    cmdWrite = buttons->addButton("Write", QDialogButtonBox::AcceptRole);
    cmdWrite->setObjectName("cmdWrite");
    cmdCancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName("cmdCancel");
    cmdWrite->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(lstFiles, &QTreeWidget::currentItemChanged, this, &GeneratedFilesDialog::showSelectedFile);
    // What the user most wants to check first: the first file that would change.
    int first = 0;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].status != PlannedStatus::Unchanged) {
            first = static_cast<int>(i);
            break;
        }
    }
    if (!files_.empty())
        lstFiles->setCurrentItem(lstFiles->topLevelItem(first));
    lstFiles->setFocus();

    // Room for a diff to read; a smaller screen gives what it has (keepOnScreen).
    resize(900, 600);
}

void GeneratedFilesDialog::showSelectedFile()
{
    const int row = lstFiles->indexOfTopLevelItem(lstFiles->currentItem());
    txtDiff->setPlainText(row < 0 ? QString() : diffText(files_[static_cast<std::size_t>(row)]));
}

} // namespace fq
