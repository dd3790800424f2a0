// The script runner's reading of a file: any bytes as a script. The run's
// connection cannot open and the host fails every query, so no statement
// reaches a database and a run stays fast; what is checked is the reading,
// the line counting and the failure rule.
#include "common/Error.h"
#include "script/ScriptRunner.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

class FailingHost : public fq::ScriptHost {
public:
    void runQuery(const QString&) override { throw fq::Error("no grid here"); }
    bool askToContinue(const QString&) override
    {
        ++questions;
        return true;
    }
    void resultAppended(const QString& piece) override { result += piece; }
    int questions = 0;
    QString result;
};

// Lines holding more than blanks once their line end is gone: only spaces
// are blanks, a tab makes a statement.
qint64 countedLines(const QByteArray& bytes)
{
    qint64 count = 0;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Each line is decoded on its own, so a byte order mark opening it is dropped.
        if (line.startsWith("\xef\xbb\xbf"))
            line.remove(0, 3);
        if (line.count(' ') != line.size())
            ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.path() + "/script.sql";
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }
    FailingHost host;
    fq::runScript(path, "Provider=SQLite;Data Source=" + folder.path() + "/missing.db", host);
    if (host.questions != 1)
        std::abort();
    if (!host.result.contains(fq::scriptSummary(countedLines(bytes))))
        std::abort();
    return 0;
}
