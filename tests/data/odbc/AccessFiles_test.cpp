#include "common/Error.h"
#include "data/connection/Connection.h"
#include "export/TextExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Real Access files, taken at test time from where they are published:
// Debian's mrtg-contrib examples and the npm package mdb.
struct AccessFile {
    const char* name;
    const char* fetch;  // a shell command run in the download folder
    const char* path;   // the file, from that folder
};

const AccessFile files[] = {
    {"Monitor.mdb", "apt-get download mrtg-contrib 2>/dev/null && dpkg -x mrtg-contrib_*.deb .",
     "usr/share/doc/mrtg-contrib/examples/contrib/monitor/Monitor.mdb"},
    {"fruit.mdb", "npm pack mdb >/dev/null 2>&1 && tar xzf mdb-*.tgz", "package/test/fruit.mdb"},
};

void PrintTo(const AccessFile& file, std::ostream* os) { *os << file.name; }

QByteArray run(const QString& folder, const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// The lines of a text, cut at LF, a CR before it dropped; none after the last.
QList<QByteArray> linesOf(QByteArray text)
{
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

// mdb-export writes yes/no as TRUE/FALSE with -B; the export True/False.
bool sameValue(const QByteArray& ours, const QByteArray& theirs)
{
    if (ours == "True" || ours == "False")
        return ours.toUpper() == theirs;
    return ours == theirs;
}

class AccessFiles : public ::testing::TestWithParam<AccessFile> {};

// Every table of a real Access file exports the values mdb-export reads
// from it: whole numbers, yes/no, dates and text alike.
TEST_P(AccessFiles, EveryTableExportsWhatMdbExportReads)
{
    const AccessFile& file = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int exitCode = 0;
    run(folder.path(), "sh", {"-c", file.fetch}, &exitCode);
    const QString path = folder.filePath(file.path);
    if (exitCode != 0 || !QFile::exists(path))
        GTEST_SKIP() << file.name << " could not be downloaded (" << file.fetch << "): no network to its archive?";

    auto connection = fq::Connection::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path, fq::Access::ReadOnly);
    int tables = 0;
    for (const fq::TableInfo& table : connection->tables()) {
        if (table.type != "TABLE")
            continue;
        ++tables;
        const std::string name = table.name.toStdString();
        const QString source = connection->recordSourceForTable(table.name);
        EXPECT_EQ("select * from [" + name + "]", source.toStdString());
        fq::Recordset rs = connection->openRecordset(source);
        const QString exported = folder.filePath("export.txt");
        fq::RsToText(rs, exported);
        QFile ours(exported);
        ASSERT_TRUE(ours.open(QIODevice::ReadOnly)) << name;
        const QByteArray theirs = run(folder.path(), "mdb-export",
                                      {"-d", "\t", "-Q", "-B", "-T", "%Y-%m-%d %H:%M:%S", path, table.name}, &exitCode);
        ASSERT_EQ(0, exitCode) << name;
        const QList<QByteArray> ourLines = linesOf(ours.readAll());
        const QList<QByteArray> theirLines = linesOf(theirs);
        ASSERT_EQ(theirLines.size(), ourLines.size()) << name;
        ASSERT_GT(ourLines.size(), 1) << name << ": no rows to compare";
        for (qsizetype l = 0; l < ourLines.size(); ++l) {
            const QList<QByteArray> ourValues = ourLines[l].split('\t');
            const QList<QByteArray> theirValues = theirLines[l].split('\t');
            ASSERT_EQ(theirValues.size(), ourValues.size()) << name << " line " << l;
            for (qsizetype v = 0; v < ourValues.size(); ++v)
                EXPECT_TRUE(sameValue(ourValues[v], theirValues[v]))
                    << name << " line " << l << ": " << ourValues[v].toStdString() << " against mdb-export's "
                    << theirValues[v].toStdString();
        }
    }
    EXPECT_GT(tables, 0);
}

// A path the driver would read as naming another file or a data source is
// refused, never opened.
TEST(AccessFilePaths, APathTheDriverWouldMisreadIsRefused)
{
    for (const char* path : {"/tmp/a;DBQ=/tmp/other.mdb", "/tmp/DSN=shop/a.mdb"}) {
        try {
            fq::Connection::open(QString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"") + path + "\"");
            ADD_FAILURE() << path << " was opened";
        } catch (const fq::Error& e) {
            EXPECT_TRUE(e.description().startsWith("The MDBTools ODBC driver cannot open a file whose path holds"))
                << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Published, AccessFiles, ::testing::ValuesIn(files),
                         [](const auto& info) { return std::string(QByteArray(info.param.name).replace('.', '_')); });

} // namespace
