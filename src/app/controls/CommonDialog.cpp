#include "app/controls/CommonDialog.h"

#include "common/Error.h"

namespace fq {

void CommonDialog::finish(bool confirmed)
{
    if (!confirmed && CancelError)
        throw Error("Cancel was selected.");
}

void CommonDialog::ShowOpen() { finish(prompter_.fileDialog(FileDialogKind::Open, *this)); }
void CommonDialog::ShowSave() { finish(prompter_.fileDialog(FileDialogKind::Save, *this)); }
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
