#pragma once

#include "app/controls/DialogSettings.h"
#include "codegen/GenerationPreview.h"

#include <QString>

#include <vector>

namespace fq {

// The application's title: the caption of every message box given no other.
inline const char* const ApplicationTitle = "Formquill";

enum class MessageIcon { None, Information, Exclamation, Critical, Question };
// SaveDiscardCancel: before work that would drop changes not yet saved.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Save, Discard };
enum class FileDialogKind { Open, Save };

// Everything a window asks the user goes through a prompter, so tests can
// script the answers. Dialogs read their settings from, and write the user's
// choice back to, the caller's DialogSettings.
class Prompter {
public:
    virtual ~Prompter() = default;

    // An empty title stands for the application's title. A detail, when
    // given, is shown beneath the text, which stays as it is.
    virtual MessageAnswer message(const QString& text, MessageIcon icon = MessageIcon::None,
                                  MessageButtons buttons = MessageButtons::Ok,
                                  const QString& title = {}, const QString& detail = {}) = 0;
    // The text entered; empty text when the box is cancelled, as an input box gives.
    virtual QString input(const QString& prompt, const QString& title = {},
                          const QString& defaultText = {}) = 0;
    // False when cancelled; on OK the chosen path is in settings.FileName.
    virtual bool fileDialog(FileDialogKind kind, DialogSettings& settings) = 0;
    // False when cancelled; on OK the font and colour are in settings.
    virtual bool fontDialog(DialogSettings& settings) = 0;
    virtual bool colorDialog(DialogSettings& settings) = 0;
    // The data-link dialog: the connection string built, or empty text on cancel.
    virtual QString dataLink() = 0;
    // The files a generator is about to write, each against what is on disk:
    // true on Write, false on Cancel.
    virtual bool previewGeneratedFiles(const std::vector<PlannedComparison>& files) = 0;

    static QString titleOrDefault(const QString& title)
    {
        return title.isEmpty() ? QString(ApplicationTitle) : title;
    }
};

} // namespace fq
