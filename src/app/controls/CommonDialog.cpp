#include "app/controls/CommonDialog.h"

#include "common/Error.h"
#include "data/connection/ConnectionString.h"

#include <QDir>
#include <QFileInfo>

namespace fq {

void CommonDialog::finish(bool confirmed)
{
    if (!confirmed && CancelError)
        throw Error("Cancel was selected.");
}

void CommonDialog::showFile(FileDialogKind kind)
{
    const bool confirmed = prompter_.fileDialog(kind, *this);
    // The next file dialog of the window starts where this one ended.
    if (confirmed && !FileName.isEmpty())
        InitDir = QFileInfo(FileName).absolutePath();
    finish(confirmed);
}

void CommonDialog::ShowOpen() { showFile(FileDialogKind::Open); }
void CommonDialog::ShowSave() { showFile(FileDialogKind::Save); }

void startInDatabaseFolder(CommonDialog& dialog, const QString& connectionString)
{
    if (!dialog.InitDir.isEmpty())
        return;
    QString file;
    try {
        file = ConnectionString(connectionString).databaseFile();
    } catch (const Error&) {
        // A string that does not parse names no file: the home folder it is.
    }
    const QFileInfo database(file);
    dialog.InitDir = !file.isEmpty() && database.isFile() ? database.absolutePath() : QDir::homePath();
}
void CommonDialog::ShowFont() { finish(prompter_.fontDialog(*this)); }
void CommonDialog::ShowColor() { finish(prompter_.colorDialog(*this)); }

QString OpenFileOpenDialog(CommonDialog& dialog)
{
    try {
        dialog.CancelError = true;
        dialog.ShowOpen();
        return dialog.FileName;
    } catch (...) {
        // A cancel and a failure of the dialog both mean "no file".
        return {};
    }
}

QString OpenFileSaveDialog(CommonDialog& dialog)
{
    try {
        dialog.CancelError = true;
        dialog.ShowSave();
        return dialog.FileName;
    } catch (...) {
        // A cancel and a failure of the dialog both mean "no file".
        return {};
    }
}

QString OpenFileSaveDialogAskingToReplace(CommonDialog& dialog)
{
    const long flags = dialog.Flags;
    dialog.Flags |= cdlOFNOverwritePrompt;
    const QString path = OpenFileSaveDialog(dialog);
    dialog.Flags = flags;
    return path;
}

CommonDialog* OpenFontDialog(CommonDialog& dialog)
{
    try {
        dialog.Flags = 0;
        dialog.FontName = "MS Sans Serif";
        dialog.Flags = cdlCFScreenFonts | cdlCFPrinterFonts | cdlCFEffects;
        dialog.CancelError = true;
        dialog.ShowFont();
        return &dialog;
    } catch (...) {
        // A cancel and a failure of the dialog both mean "no font".
        return nullptr;
    }
}

CommonDialog* OpenColorDialog(CommonDialog& dialog)
{
    try {
        dialog.CancelError = true;
        dialog.ShowColor();
        return &dialog;
    } catch (...) {
        // A cancel and a failure of the dialog both mean "no colour".
        return nullptr;
    }
}

} // namespace fq
