#pragma once

#include "app/prompt/Prompter.h"

namespace fq {

// The prompter that shows Qt's message boxes, input boxes and dialogs.
class QtPrompter : public Prompter {
public:
    MessageAnswer message(const QString& text, MessageIcon icon, MessageButtons buttons,
                          const QString& title, const QString& detail = {}) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    bool fileDialog(FileDialogKind kind, DialogSettings& settings) override;
    bool fontDialog(DialogSettings& settings) override;
    bool colorDialog(DialogSettings& settings) override;
    QString dataLink() override;
    bool previewGeneratedFiles(const std::vector<PlannedComparison>& files) override;
};

// "description|pattern|..." as Qt's name filters ("description (patterns)").
QStringList qtNameFilters(const QString& filter);

} // namespace fq
