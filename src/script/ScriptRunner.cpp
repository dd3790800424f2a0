#include "script/ScriptRunner.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "sql/Statements.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fq {

namespace {

const char* const ConnectionClosed = "Operation is not allowed when the object is closed.";

// One run: the steps of the run, each with the same failure rule.
class ScriptRun {
public:
    ScriptRun(const QString& path, const QString& connectionString, ScriptHost& host)
        : path_(path), connectionString_(connectionString), host_(host)
    {
    }

    void run()
    {
        runSteps();
        // The connection went with the run, and a transaction left open
        // went with it: the lines above say Success, so this says what
        // became of them.
        if (transactionOpen_ && started_)
            host_.resultAppended(ScriptRolledBackNote);
        // A run that never reached its "'" has only what it set aside.
        if (!started_) {
            for (const QString& piece : std::as_const(beforeStart_))
                host_.resultAppended(piece);
        }
    }

private:
    void runSteps()
    {
        if (!step([&] { openFile(); }))
            return ended();
        if (!step([&] { connection_ = Connection::open(connectionString_); }))
            return ended();
        host_.setBusy(true);
        // The result text starts afresh: the failures before it, gone on
        // past, are no part of it.
        beforeStart_.clear();
        started_ = true;
        host_.resultAppended("'");
        counter_ = 0;
        while (file_.isOpen()) {
            if (host_.stopRequested())
                return stop();
            bool empty = false;
            if (!step([&] { empty = readLine(); }))
                return ended();
            if (endOfFile_)
                break;
            if (empty)
                continue;
            ++counter_;
            if (!step([&] { runLine(); }))
                return ended();
        }
        file_.close();
        append(scriptSummary(counter_));
        host_.accomplished();
        if (!step([&] { closeConnection(); }))
            return ended();
        host_.setBusy(false);
    }

    // After a step that ended the run: a stop still gets its summary.
    void ended()
    {
        if (stopped_)
            stop();
    }

    void stop()
    {
        file_.close();
        append(scriptSummary(counter_) + ScriptStoppedNote);
        if (connection_) {
            try {
                connection_->close();
            } catch (const std::exception&) {
                // The run is over either way; the connection goes with it.
            }
            connection_.reset();
        }
        host_.setBusy(false);
    }

    // Runs one step; on a failure appends the Failed line and asks once.
    // False when the user chose to end the run.
    template <typename Step>
    bool step(Step&& body)
    {
        try {
            body();
            return true;
        } catch (const std::exception& e) {
            if (notStarted_) {
                // The stop came between the last look at it and the line's
                // start, which it then kept from running: the line is none
                // of those run, nor a failure.
                notStarted_ = false;
                --counter_;
                stopped_ = true;
                host_.setBusy(false);
                return false;
            }
            const QString description = describe(e);
            append("Failed " + description + "- " + line_ + "\r\n");
            host_.lineFailed(description, line_);
            host_.setBusy(false);
            // A line cut short by a stop (its grid window closed) asks nothing.
            if (host_.stopRequested()) {
                stopped_ = true;
                return false;
            }
            if (asked_)
                return true;
            if (!host_.askToContinue(description)) {
                file_.close();
                connection_.reset();
                return false;
            }
            asked_ = true;
            return true;
        }
    }

    void openFile()
    {
        file_.setFileName(path_);
        if (path_.isEmpty())
            throw Error("The script file name is empty.");
        // "-" is standard input; it and a pipe are read as they come, not
        // judged empty because nothing has arrived yet.
        // A named file is opened by its own bytes, which need not be UTF-8.
        if (path_ == "-") {
            if (!file_.open(0, QIODevice::ReadOnly))
                throw Error("Cannot open the script file " + path_ + ": " + file_.errorString());
            return;
        }
        const int fd = ::open(toPathBytes(path_).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        const int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (error != 0) {
            if (fd >= 0)
                ::close(fd);
            throw Error("Cannot open the script file " + path_ + ": " + QString::fromLocal8Bit(std::strerror(error)));
        }
        if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw Error("Cannot open the script file " + path_ + ": " + file_.errorString());
        }
    }

    // Reads the next line; true when it is empty once stripped of blanks.
    // Sets endOfFile_ when there is none.
    bool readLine()
    {
        QByteArray bytes = file_.readLine();
        if (bytes.isEmpty()) {
            if (file_.error() != QFileDevice::NoError && !file_.isSequential() && !file_.atEnd())
                throw Error("Cannot read the script file " + path_ + ": " + file_.errorString());
            endOfFile_ = true;
            return true;
        }
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        line_ = stripBlanks(fromLocal(bytes));
        return line_.isEmpty();
    }

    void runLine()
    {
        if (runsOnOwnConnection(line_)) {
            if (!connection_)
                throw Error(ConnectionClosed);
            std::optional<CancelOnStop> cancel;
            try {
                cancel.emplace(host_.stopToken(), connection_);
            } catch (const Stopped&) {
                notStarted_ = true;
                throw;
            }
            connection_->execute(line_);
            noteTransaction();
        } else {
            host_.runQuery(line_);
        }
        append("Success - " + line_ + "\r\n\r\n");
    }

    // Follows whether the run's own connection holds a transaction open.
    void noteTransaction()
    {
        if (!isTransactionStatement(line_))
            return;
        const QString word = leadingKeyword(line_).toLower();
        if (word == "begin" || word == "start")
            transactionOpen_ = true;
        else if (word == "commit" || word == "end" || (word == "rollback" && !line_.contains(" to ", Qt::CaseInsensitive)))
            transactionOpen_ = false;
    }

    void closeConnection()
    {
        if (!connection_)
            throw Error(ConnectionClosed);
        connection_->close();
        connection_.reset();
    }

    void append(const QString& piece)
    {
        if (started_)
            host_.resultAppended(piece);
        else
            beforeStart_ << piece;
    }

    QString path_;
    QString connectionString_;
    ScriptHost& host_;
    QFile file_;
    std::shared_ptr<Connection> connection_;
    // What the run wrote before its "'": at most the failures to open the
    // file and the connection, and a stop's summary.
    QStringList beforeStart_;
    bool started_ = false;
    QString line_;
    qint64 counter_ = 0;
    bool endOfFile_ = false;
    bool transactionOpen_ = false;
    bool asked_ = false;
    bool stopped_ = false;
    bool notStarted_ = false;  // the line in hand was stopped before it started
};

} // namespace

QString scriptSummary(qint64 linesExecuted)
{
    return " ------------------ Summary ------------------ \r\nExecuted: " + QString::number(linesExecuted)
         + " Lines\r\n";
}

void runScript(const QString& scriptPath, const QString& connectionString, ScriptHost& host)
{
    ScriptRun run(scriptPath, connectionString, host);
    run.run();
}

} // namespace fq
