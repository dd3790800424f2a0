#include "script/ScriptRunner.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "sql/Statements.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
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
    ScriptRun(const QString& path, const QString& connectionString, ScriptHost& host, ScriptSplit split)
        : path_(path), connectionString_(connectionString), host_(host), split_(split)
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
            if (!step([&] { empty = split_ == ScriptSplit::Lines ? readLine() : readStatement(); }))
                return ended();
            if (endOfFile_)
                break;
            if (empty)
                continue;
            ++counter_;
            if (!step([&] { runLine(); }, Counted::Yes))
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

    // Whether the step is a line the summary has counted.
    enum class Counted { No, Yes };

    // Runs one step; on a failure appends the Failed line and asks once.
    // False when the user chose to end the run, or a stop ended it.
    template <typename Step>
    bool step(Step&& body, Counted counted = Counted::No)
    {
        try {
            body();
            return true;
        } catch (const Stopped&) {
            // The stop kept the line from starting, or cut it short in the
            // engine: it is none of those run, nor a failure.
            if (counted == Counted::Yes)
                --counter_;
            stopped_ = true;
            host_.setBusy(false);
            return false;
        } catch (const std::exception& e) {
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
        statement_ = line_;
        keywordLine_ = line_;
        return line_.isEmpty();
    }

    // Takes the next statement of the text; true, with endOfFile_ set, when
    // there is none. The whole text is read at the first, then split in the
    // connection's reading.
    bool readStatement()
    {
        if (!textRead_) {
            textRead_ = true;
            const QByteArray bytes = file_.readAll();
            if (file_.error() != QFileDevice::NoError)
                throw Error("Cannot read the script file " + path_ + ": " + file_.errorString());
            text_ = fromLocal(bytes);
            reading_ = connectionReading();
            scanFrom(0);
        }
        if (next_ >= scanned_.size()) {
            endOfFile_ = true;
            return true;
        }
        const ScannedStatement& statement = scanned_[next_++];
        statementEnd_ = base_ + statement.end;
        statement_ = text_.mid(base_ + statement.begin, statement.end - statement.begin);
        // Named by its first line, as a line names itself.
        line_ = stripBlanks(statement_.left(statement_.indexOf('\n')));
        if (line_.endsWith('\r'))
            line_ = stripBlanks(line_.chopped(1));
        // From its first keyword, past comments, on one line: what the
        // words of a line are told by.
        keywordLine_ = statement.keywordAt < 0
            ? QString()
            : text_.mid(base_ + statement.keywordAt, statement.end - statement.keywordAt).simplified();
        return false;
    }

    void scanFrom(qsizetype from)
    {
        base_ = from;
        scanned_ = scanSql(text_.mid(from), reading_).statements;
        next_ = 0;
    }

    // How the run's connection reads a text now; without a connection, or
    // where its session cannot say, its database's default reading.
    SqlReading connectionReading() const
    {
        if (!connection_)
            return {};
        try {
            return connection_->sqlReading();
        } catch (const std::exception&) {
            return sqlReadingFor(connection_->dbmsName());
        }
    }

    // After a statement that may have changed how the session reads a text
    // (set standard_conforming_strings, set sql_mode), the rest is read anew.
    void followTheSession()
    {
        const SqlReading now = connectionReading();
        if (now == reading_)
            return;
        reading_ = now;
        scanFrom(statementEnd_);
    }

    bool runsOnOwnConnection() const
    {
        if (split_ == ScriptSplit::Lines)
            return fq::runsOnOwnConnection(line_);
        return fq::runsOnOwnConnection(keywordLine_) || keywordNamesAChange(statement_, reading_);
    }

    void runLine()
    {
        if (runsOnOwnConnection()) {
            if (!connection_)
                throw Error(ConnectionClosed);
            const std::stop_token stop = host_.stopToken();
            const CancelOnStop cancel(stop, connection_);
            try {
                connection_->execute(statement_);
            } catch (const Stopped&) {
                throw;
            } catch (const std::exception&) {
                // The engine's words for the cancel a stop sent are no failure of the line.
                if (stop.stop_requested())
                    throw Stopped();
                throw;
            }
            noteTransaction();
            if (split_ == ScriptSplit::Statements && !isActionStatement(keywordLine_))
                followTheSession();
        } else {
            host_.runQuery(statement_);
        }
        append("Success - " + line_ + "\r\n\r\n");
    }

    // Follows whether the run's own connection holds a transaction open.
    void noteTransaction()
    {
        if (!isTransactionStatement(keywordLine_))
            return;
        const QString word = leadingKeyword(keywordLine_).toLower();
        if (word == "begin" || word == "start")
            transactionOpen_ = true;
        else if (word == "commit" || word == "end"
                 || (word == "rollback" && !keywordLine_.contains(" to ", Qt::CaseInsensitive)))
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
    ScriptSplit split_;
    // The line, or the first line of the statement, that the result text names.
    QString line_;
    // What runs: the line, or the whole statement.
    QString statement_;
    // The line, or the statement from its first keyword on one line.
    QString keywordLine_;
    // Split by statements: the text, how it is read, and its statements
    // from base_ on, next_ the one to take.
    bool textRead_ = false;
    QString text_;
    SqlReading reading_;
    qsizetype base_ = 0;
    std::vector<ScannedStatement> scanned_;
    std::size_t next_ = 0;
    qsizetype statementEnd_ = 0;
    qint64 counter_ = 0;
    bool endOfFile_ = false;
    bool transactionOpen_ = false;
    bool asked_ = false;
    bool stopped_ = false;
};

} // namespace

QString scriptSummary(qint64 linesExecuted)
{
    return " ------------------ Summary ------------------ \r\nExecuted: " + QString::number(linesExecuted)
         + " Lines\r\n";
}

void runScript(const QString& scriptPath, const QString& connectionString, ScriptHost& host, ScriptSplit split)
{
    ScriptRun run(scriptPath, connectionString, host, split);
    run.run();
}

} // namespace fq
