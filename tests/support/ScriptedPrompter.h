#pragma once

#include "app/prompt/Prompter.h"

#include <QColor>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace fq {

// A prompter for tests: answers from a queue and records every question.
// A question that finds no answer of its kind at the head of the queue is
// answered as a cancel and noted in unexpected().
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, Input, FileOpen, FileSave, Font, Color, DataLink, Preview };

    struct Question {
        Kind kind;
        QString text;         // message text or input prompt
        QString title;        // as shown, the default applied
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
        QString defaultText;  // input boxes
        DialogSettings settings;  // the dialog settings as the dialog opened
        // The files previewed, each as "status path" ("new /tmp/x/Report.asp"),
        // and as they were shown, diffs and all.
        QStringList files;
        std::vector<PlannedComparison> comparisons;
        QString detail;  // message boxes: what is shown beneath the text
    };

    // Queue answers, in the order the questions will come.
    void answerMessage(MessageAnswer answer);
    void answerInput(const QString& text);  // empty text: cancelled or cleared
    void answerFile(const QString& path);   // empty text: cancelled
    // A file and the filter chosen beside it (FilterIndex, from 1).
    void answerFile(const QString& path, int filterIndex);
    // Confirms the font dialog after change has edited the settings as the
    // user would; a null change confirms it unchanged.
    void answerFont(std::function<void(DialogSettings&)> change = {});
    void cancelFont();
    void answerColor(const QColor& color);
    void cancelColor();
    void answerDataLink(const QString& connectionString);  // empty text: cancelled
    void answerPreview(bool write);  // false: Cancel

    MessageAnswer message(const QString& text, MessageIcon icon, MessageButtons buttons,
                          const QString& title, const QString& detail = {}) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    bool fileDialog(FileDialogKind kind, DialogSettings& settings) override;
    bool fontDialog(DialogSettings& settings) override;
    bool colorDialog(DialogSettings& settings) override;
    QString dataLink() override;
    bool previewGeneratedFiles(const std::vector<PlannedComparison>& files) override;

    const std::vector<Question>& asked() const { return asked_; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    const QStringList& unexpected() const { return unexpected_; }
    bool allAnswersUsed() const { return replies_.empty(); }

private:
    struct Reply {
        Kind kind;
        bool confirmed = true;
        MessageAnswer answer = MessageAnswer::Ok;
        QString text;
        QColor color;
        std::function<void(DialogSettings&)> change;
        int filterIndex = 0;  // 0: the filter as the dialog showed it
    };

    // The reply at the head of the queue if it is of kind; else a cancel.
    Reply take(Kind kind, const Question& question);

    std::deque<Reply> replies_;
    std::vector<Question> asked_;
    QStringList unexpected_;
};

} // namespace fq
