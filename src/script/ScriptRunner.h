#pragma once

#include <QString>

#include <stop_token>

namespace fq {

// What a script run needs from the window (or command line) that runs it.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Makes line the grid's record source and refreshes it. Raises fq::Error.
    virtual void runQuery(const QString& line) = 0;
    // The one question after the first failure of a run; true for Yes.
    virtual bool askToContinue(const QString& description) = 0;
    // The result text grew by piece. The run hands its text out a piece at
    // a time, in order, and keeps none of it: the pieces joined are the whole
    // text, and a host that wants it whole keeps it itself.
    virtual void resultAppended(const QString& piece) { (void)piece; }
    // A step failed: its description and the line the Failed text names.
    // Called for every failure, asked about or not, once that text has gone
    // to resultAppended (or, before the result text starts, been set aside).
    virtual void lineFailed(const QString& description, const QString& line) { (void)description; (void)line; }
    // The "Accomplished" message, shown once the summary is written.
    virtual void accomplished() {}
    virtual void setBusy(bool busy) { (void)busy; }
    // Asked before each line: true ends the run there, after the line before.
    virtual bool stopRequested() const { return false; }
    // The same stop as a token: while a line runs on the run's own
    // connection, a stop cancels it in the engine.
    virtual std::stop_token stopToken() const { return {}; }
};

// How a script's text is cut into statements.
enum class ScriptSplit {
    // One statement a line, whatever it holds.
    Lines,
    // Each statement ends at a ";" outside strings, quoted names, comments
    // and bodies, as the run's connection reads its text (its dialect and
    // session settings, asked again after a statement that may change them);
    // a statement may span lines, and text that is only comments is none.
    Statements,
};

// Runs a file of SQL statements, one a line: insert, delete and update, and
// the statements that control a transaction, on a connection the run opens
// for itself, so they share its transaction; every other line through the host.
// Split by statements, everything whose first keyword changes the database
// or the session (create, drop, pragma, set, ...) runs on that connection
// too, inside the transaction the script opened, as a dump file means it.
// The result text, through the host: "'", a "Success - " or "Failed " line
// per line (per statement, naming its first line), and the summary; a run
// stopped by the host says so after the summary. A failure to open the file
// or the connection comes before the "'" and, when the run goes on past it,
// is no part of the text.
void runScript(const QString& scriptPath, const QString& connectionString, ScriptHost& host,
               ScriptSplit split = ScriptSplit::Lines);

// The summary that closes a run's result text.
QString scriptSummary(qint64 linesExecuted);
// What follows the summary of a run that was stopped.
inline constexpr const char* ScriptStoppedNote = "Stopped: the lines after these did not run.\r\n";
// What ends the text of a run that ended inside a transaction it opened
// (a begin without its commit, or a run stopped part way): the connection
// closed with it, so its lines' changes were rolled back.
inline constexpr const char* ScriptRolledBackNote =
    "The transaction left open was rolled back: the changes of the lines since its begin are not kept.\r\n";

} // namespace fq
