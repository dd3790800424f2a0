/*
 * Shows the program's questions as modal Qt dialogs and turns each result into the plain values
 * that callers of the prompter expect. A public method builds its box on the stack, fills it from
 * its arguments, runs it through showModal and reads the result before the box is destroyed. The
 * methods given a DialogSettings write to it only after the user accepts, so a cancelled dialog
 * leaves the caller's settings as they were. The prompter keeps no state between calls; settings
 * such as the filter index or the font carry over because the caller holds them.
 */
#include "app/prompt/QtPrompter.h"

#include "app/controls/ScreenFit.h"
#include "app/prompt/DataLinkDialog.h"
#include "app/prompt/GeneratedFilesDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace fq {

namespace {

// Looked up afresh at each call, so a question asked while another dialog is active belongs to
// that dialog and not to the window behind it. It is null when no window of the program is active,
// and the box then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// A text's lines as a box draws them: CR LF, CR and LF each end one line.
QString withLineFeeds(QString text)
{
    // CR LF must go first: "a\r\nb" becomes "a\nb" here, whereas replacing the lone CR first would
    // give "a\n\nb", an extra blank line.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    return text;
}

// Every dialog asked through here fits the screen, whatever it has to show.
int showModal(QDialog& box)
{
    // This has to come before exec, which does not return until the box is closed.
    keepOnScreen(&box);
    return box.exec();
}

// Qt's colour dialog, kept on the screen like the others.
QColor chooseColor(const QColor& initial, QWidget* parent)
{
    QColorDialog box(initial, parent);
    // An invalid colour stands for cancel, so callers must test isValid before they store the
    // result.
    return showModal(box) == QDialog::Accepted ? box.selectedColor() : QColor();
}

// Qt's font dialog as a part of ours. What would close it closes the whole
// dialog instead: on its own it would hide itself on Esc, leaving an empty
// frame, and, having no buttons of its own, swallow Enter.
class FontPart : public QFontDialog {
public:
    explicit FontPart(QDialog* whole) : QFontDialog(whole), whole_(whole)
    {
        // As a plain widget it sits in the layout of the whole dialog and does not open as a
        // window of its own, which a native dialog could not do.
        setWindowFlags(Qt::Widget);
        setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    }

    // Both accept and reject end here. The base version is not called, so the part stays visible
    // and the outer dialog gets the result.
    void done(int result) override { whole_->done(result); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The Enter key of the number pad carries KeypadModifier, so that bit is masked out before
        // the test. Enter with Ctrl, Shift or Alt goes on to Qt's own handling.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            accept();
            return;
        }
        QFontDialog::keyPressEvent(event);
    }

private:
    // Not owned: it is also this widget's parent, and so outlives it.
    QDialog* whole_;
};

// Qt's font dialog with the text colour that the effects flag offers.
class FontColorDialog : public QDialog {
public:
    FontColorDialog(const DialogSettings& settings, QWidget* parent)
        : QDialog(parent), color_(settings.Color)
    {
        setWindowTitle("Font");
        fonts_ = new FontPart(this);
        QFont font(settings.FontName);
        // A size of zero or less means none was set, and the font keeps its default size.
        if (settings.FontSize > 0)
            font.setPointSizeF(settings.FontSize);
        font.setBold(settings.FontBold);
        font.setItalic(settings.FontItalic);
        font.setUnderline(settings.FontUnderline);
        font.setStrikeOut(settings.FontStrikethru);
        fonts_->setCurrentFont(font);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fonts_);
        if (settings.offersFontColor()) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel("&Colour:", this);
            colorButton_ = new QPushButton(this);
            colorButton_->setObjectName("cmdColour");
            // Without this, Enter on the focused colour button would open the colour dialog; now
            // it goes to the default button, OK.
            colorButton_->setAutoDefault(false);
            label->setBuddy(colorButton_);
            row->addWidget(label);
            row->addWidget(colorButton_);
            row->addStretch(1);
            layout->addLayout(row);
            showColor();
            connect(colorButton_, &QPushButton::clicked, this, [this] {
                const QColor chosen = chooseColor(color_, this);
                // Cancelling the colour dialog keeps the colour chosen before.
                if (chosen.isValid()) {
                    color_ = chosen;
                    showColor();
                }
            });
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        // The font part's own OK, hidden, is a default button, so the box
        // would not make ours the default; Enter elsewhere presses it.
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    QFont font() const { return fonts_->currentFont(); }
    QColor color() const { return color_; }

private:
    // Call this only when the colour button exists. The text colour follows the lightness, which
    // runs from 0 to 255: #000080 has 64 and gets white text, #c0c0c0 has 192 and gets black.
    void showColor()
    {
        colorButton_->setText(color_.name());
        colorButton_->setStyleSheet(QString("background-color: %1; color: %2")
                                        .arg(color_.name(), color_.lightness() < 128 ? "white" : "black"));
    }

    QFontDialog* fonts_;
    // Stays null when the settings offer no font colour.
    QPushButton* colorButton_ = nullptr;
    QColor color_;
};

} // namespace

// Takes the parts in pairs: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)".
// A last description without a pattern is dropped.
QStringList qtNameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // Qt separates the patterns of one filter with spaces, not semicolons.
        const QString patterns = parts[i + 1].trimmed().replace(';', ' ');
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        // "Text (*.txt)|*.txt" already shows its pattern; Qt reads it from there.
        const QString shown = "(" + patterns + ")";
        filters << (description.endsWith(shown) ? description : description + " " + shown);
    }
    return filters;
}

MessageAnswer QtPrompter::message(const QString& text, MessageIcon icon, MessageButtons buttons,
                                  const QString& title, const QString& detail)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOrDefault(title));
    box.setText(withLineFeeds(text));
    if (!detail.isEmpty())
        box.setInformativeText(withLineFeeds(detail));
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MessageButtons::SaveDiscardCancel:
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // The default can only be a button the box already has, so this follows
        // setStandardButtons.
        box.setDefaultButton(QMessageBox::Save);
        break;
    }
    switch (showModal(box)) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Save:
        return MessageAnswer::Save;
    case QMessageBox::Discard:
        return MessageAnswer::Discard;
    // Cancel arrives here along with any result not named above. A box with OK alone still answers
    // Ok, since its caller offered no other choice.
    default: return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
}

QString QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog box(dialogParent());
    box.setWindowTitle(titleOrDefault(title));
    box.setLabelText(withLineFeeds(prompt));
    box.setTextValue(defaultText);
    // Widens a narrow box to 480 and leaves a wider one alone.
    box.resize(qMax(box.width(), 480), box.height());
    return showModal(box) == QDialog::Accepted ? box.textValue() : QString();
}

bool QtPrompter::fileDialog(FileDialogKind kind, DialogSettings& settings)
{
    QFileDialog box(dialogParent(), settings.DialogTitle, settings.InitDir);
    box.setAcceptMode(kind == FileDialogKind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A typed name need not exist; the caller decides what a missing file means.
    box.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = qtNameFilters(settings.Filter);
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        // FilterIndex counts from 1, so 2 selects filters[1]. A value out of range leaves the
        // choice to Qt.
        if (settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size())
            box.selectNameFilter(filters[settings.FilterIndex - 1]);
    }
    // Accepts the extension in several forms: "*.txt" and ".txt" both have the suffix "txt", while
    // a bare "txt" has none and is used as it stands.
    if (!settings.DefaultExt.isEmpty())
        box.setDefaultSuffix(QFileInfo(settings.DefaultExt).suffix().isEmpty()
                                 ? settings.DefaultExt
                                 : QFileInfo(settings.DefaultExt).suffix());
    if (!settings.FileName.isEmpty())
        box.selectFile(settings.FileName);
    box.setOption(QFileDialog::DontConfirmOverwrite, !settings.confirmsOverwrite());
    if (showModal(box) != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    settings.FileName = box.selectedFiles().constFirst();
    // Back to counting from 1: the second filter has index 1 and is stored as 2. A filter that is
    // not in the list gives -1, stored as 0.
    settings.FilterIndex = static_cast<int>(filters.indexOf(box.selectedNameFilter())) + 1;
    return true;
}

bool QtPrompter::fontDialog(DialogSettings& settings)
{
    FontColorDialog box(settings, dialogParent());
    if (showModal(box) != QDialog::Accepted)
        return false;
    const QFont font = box.font();
    settings.FontName = font.family();
    settings.FontSize = font.pointSizeF();
    settings.FontBold = font.bold();
    settings.FontItalic = font.italic();
    settings.FontUnderline = font.underline();
    settings.FontStrikethru = font.strikeOut();
    // Without the colour button the user had no say in the colour, so the caller's value is not
    // touched.
    if (settings.offersFontColor())
        settings.Color = box.color();
    return true;
}

bool QtPrompter::colorDialog(DialogSettings& settings)
{
    // The caller's colour is the starting point only when its flags ask for that; otherwise the
    // dialog starts from black.
    const QColor initial = settings.startsFromColor() ? settings.Color : QColor(Qt::black);
    const QColor chosen = chooseColor(initial, dialogParent());
    if (!chosen.isValid())
        return false;
    settings.Color = chosen;
    return true;
}

QString QtPrompter::dataLink()
{
    // The dialog is handed this prompter, so it can put its own questions through the same
    // interface.
    DataLinkDialog box(*this, dialogParent());
    return showModal(box) == QDialog::Accepted ? box.connectionString() : QString();
}

bool QtPrompter::previewGeneratedFiles(const std::vector<PlannedComparison>& files)
{
    GeneratedFilesDialog box(files, dialogParent());
    // Closing the window in any way other than accepting it counts as Cancel.
    return showModal(box) == QDialog::Accepted;
}

} // namespace fq
