/*
 * Plays the user's side of each dialog from a script: the answer and cancel methods append replies
 * to one queue, and each dialog method passes its question to take(), which records it and hands
 * back the front reply. Order is strict across kinds, so replies must be queued before the dialogs
 * open and in the sequence they will open. An unconfirmed reply makes a dialog method return
 * before it writes to the caller's settings.
 */
#include "support/ScriptedPrompter.h"

namespace fq {

void ScriptedPrompter::answerMessage(MessageAnswer answer)
{
    replies_.push_back({Kind::Message, true, answer, {}, {}, {}});
}

void ScriptedPrompter::answerInput(const QString& text)
{
    replies_.push_back({Kind::Input, true, MessageAnswer::Ok, text, {}, {}});
}

void ScriptedPrompter::answerFile(const QString& path)
{
    // Open and save answers are interchangeable; the question records which was shown.
    replies_.push_back({Kind::FileOpen, !path.isEmpty(), MessageAnswer::Ok, path, {}, {}});
}

// An empty path makes the reply unconfirmed, so fileDialog() returns false and filterIndex is
// never applied.
void ScriptedPrompter::answerFile(const QString& path, int filterIndex)
{
    replies_.push_back({Kind::FileOpen, !path.isEmpty(), MessageAnswer::Ok, path, {}, {}, filterIndex});
}

void ScriptedPrompter::answerFont(std::function<void(DialogSettings&)> change)
{
    replies_.push_back({Kind::Font, true, MessageAnswer::Ok, {}, {}, std::move(change)});
}

void ScriptedPrompter::cancelFont()
{
    replies_.push_back({Kind::Font, false, MessageAnswer::Cancel, {}, {}, {}});
}

void ScriptedPrompter::answerColor(const QColor& color)
{
    replies_.push_back({Kind::Color, true, MessageAnswer::Ok, {}, color, {}});
}

void ScriptedPrompter::cancelColor()
{
    replies_.push_back({Kind::Color, false, MessageAnswer::Cancel, {}, {}, {}});
}

// Stays confirmed even when empty; dataLink() hands back the text, so the caller gets an empty
// string either way.
void ScriptedPrompter::answerDataLink(const QString& connectionString)
{
    replies_.push_back({Kind::DataLink, true, MessageAnswer::Ok, connectionString, {}, {}});
}

void ScriptedPrompter::answerPreview(bool write)
{
    replies_.push_back({Kind::Preview, write, write ? MessageAnswer::Ok : MessageAnswer::Cancel, {}, {}, {}});
}

ScriptedPrompter::Reply ScriptedPrompter::take(Kind kind, const Question& question)
{
    // Recorded before the match, so asked() also holds the questions that found no reply.
    asked_.push_back(question);
    // File replies are queued only as FileOpen, so a save has to be looked up under that kind or
    // it would never match.
    const Kind wanted = kind == Kind::FileSave ? Kind::FileOpen : kind;
    if (replies_.empty() || replies_.front().kind != wanted) {
        // The mismatched reply stays at the head: with an input queued before a message, a message
        // box is cancelled here and the input still waits for the next input box.
        unexpected_ << (question.title + ": " + question.text);
        Reply cancel{wanted, false, MessageAnswer::Cancel, {}, {}, {}};
        return cancel;
    }
    // Copied first, since pop_front() destroys the element.
    Reply reply = replies_.front();
    replies_.pop_front();
    return reply;
}

MessageAnswer ScriptedPrompter::message(const QString& text, MessageIcon icon,
                                        MessageButtons buttons, const QString& title, const QString& detail)
{
    const Reply reply = take(Kind::Message, {Kind::Message, text, titleOrDefault(title), icon, buttons,
                                             {}, {}, {}, {}, detail});
    // Only take()'s fallback is unconfirmed here, and a box with a lone OK button has no Cancel to
    // return.
    if (!reply.confirmed)
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    return reply.answer;
}

QString ScriptedPrompter::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    const Reply reply = take(Kind::Input, {Kind::Input, prompt, titleOrDefault(title),
                                           MessageIcon::None, MessageButtons::OkCancel, defaultText, {}, {}, {}, {}});
    return reply.confirmed ? reply.text : QString();
}

bool ScriptedPrompter::fileDialog(FileDialogKind kind, DialogSettings& settings)
{
    const Kind k = kind == FileDialogKind::Open ? Kind::FileOpen : Kind::FileSave;
    const Reply reply = take(k, {k, settings.DialogTitle, settings.DialogTitle, MessageIcon::None,
                                 MessageButtons::OkCancel, settings.FileName, settings, {}, {}, {}});
    if (!reply.confirmed)
        return false;
    settings.FileName = reply.text;
    // answerFile(path, 2) selects filter 2; the one-argument form leaves 0 here and the index as
    // it was.
    if (reply.filterIndex > 0)
        settings.FilterIndex = reply.filterIndex;
    return true;
}

bool ScriptedPrompter::fontDialog(DialogSettings& settings)
{
    const Reply reply = take(Kind::Font, {Kind::Font, {}, {}, MessageIcon::None,
                                          MessageButtons::OkCancel, {}, settings, {}, {}, {}});
    if (!reply.confirmed)
        return false;
    // Calling an empty std::function would throw.
    if (reply.change)
        reply.change(settings);
    return true;
}

bool ScriptedPrompter::colorDialog(DialogSettings& settings)
{
    const Reply reply = take(Kind::Color, {Kind::Color, {}, {}, MessageIcon::None,
                                           MessageButtons::OkCancel, {}, settings, {}, {}, {}});
    if (!reply.confirmed)
        return false;
    settings.Color = reply.color;
    return true;
}

QString ScriptedPrompter::dataLink()
{
    const Reply reply = take(Kind::DataLink, {Kind::DataLink, {}, "Data Link Properties",
                                              MessageIcon::None, MessageButtons::OkCancel, {}, {}, {}, {}, {}});
    return reply.confirmed ? reply.text : QString();
}

bool ScriptedPrompter::previewGeneratedFiles(const std::vector<PlannedComparison>& files)
{
    Question question{Kind::Preview, {}, "Files to write", MessageIcon::None, MessageButtons::OkCancel,
                      {}, {}, {}, files, {}};
    for (const PlannedComparison& file : files)
        question.files << statusWord(file.status) + " " + file.file.path;
    // Filled in before take() copies the question, so an unexpected preview is noted with its
    // paths.
    question.text = question.files.join("\n");
    return take(Kind::Preview, question).confirmed;
}

QStringList ScriptedPrompter::messages() const
{
    QStringList texts;
    // Message boxes that went unanswered are listed too.
    for (const Question& q : asked_) {
        if (q.kind == Kind::Message)
            texts << q.text;
    }
    return texts;
}

} // namespace fq
