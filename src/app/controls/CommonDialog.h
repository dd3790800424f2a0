#pragma once

#include "app/controls/DialogSettings.h"
#include "app/prompt/Prompter.h"

namespace fq {

// A window's dialog control (CommonDialog1): its settings persist between
// uses, and each Show... shows one dialog through the window's prompter.
// With CancelError on, a cancelled dialog raises fq::Error, as the control does.
class CommonDialog : public DialogSettings {
public:
    explicit CommonDialog(Prompter& prompter) : prompter_(prompter) {}

    void ShowOpen();
    void ShowSave();
    void ShowFont();
    void ShowColor();

    DialogSettings& settings() { return *this; }
    const DialogSettings& settings() const { return *this; }

private:
    void showFile(FileDialogKind kind);
    void finish(bool confirmed);

    Prompter& prompter_;
};

// Where a window's file dialogs start until one has been used: the folder
// of the database file the connection string names, else the user's home.
// Sets InitDir only while it is empty, so a dialog after the first starts
// in the folder the last one ended in (CommonDialog keeps it).
void startInDatabaseFolder(CommonDialog& dialog, const QString& connectionString);

// The dialog wrappers: each turns a cancel, or any failure of the dialog,
// into an empty path or nothing, and never raises.
QString OpenFileOpenDialog(CommonDialog& dialog);
QString OpenFileSaveDialog(CommonDialog& dialog);
// The save dialog that always asks before replacing an existing file, for
// commands that would otherwise lose it without a word. The flags are as
// they were afterwards, so the dialogs after it see what the control held.
QString OpenFileSaveDialogAskingToReplace(CommonDialog& dialog);
// Opens on "MS Sans Serif" every time, and leaves flags 259 on the control.
CommonDialog* OpenFontDialog(CommonDialog& dialog);
CommonDialog* OpenColorDialog(CommonDialog& dialog);

} // namespace fq
