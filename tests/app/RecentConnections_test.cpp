// The recent connections: most recent first, each once, at most eight, kept
// in the configuration file without a password.

#include "app/AppTestSupport.h"

#include "app/RecentConnections.h"
#include "app/TemplateFolderSetting.h"
#include "common/Error.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fq;
using fqtest::ConfigFolderAt;
using fqtest::fileBytes;
using fqtest::writeFile;

namespace {

QStringList kept()
{
    QStringList texts;
    for (const RecentConnection& entry : recentConnections())
        texts << entry.connectionString;
    return texts;
}

} // namespace

// Each test gives itself a fresh configuration folder before its first call, so no list carries
// over. The temporary folder is declared before the ConfigFolderAt and so outlives it: the
// environment is put back first, then the folder is removed.
class RecentConnectionsTest : public QObject {
    Q_OBJECT
private slots:
    void mostRecentFirstEachOnceAtMostEight()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        QVERIFY(recentConnections().empty());
        // Ten names for eight places: db1 and db2, the oldest, drop off the end, and db10 leads.
        for (int i = 1; i <= 10; ++i)
            rememberConnection(QString("DSN=db%1").arg(i));
        QCOMPARE(kept(), QStringList({"DSN=db10", "DSN=db9", "DSN=db8", "DSN=db7", "DSN=db6", "DSN=db5", "DSN=db4",
                                      "DSN=db3"}));
        // Used again: first, and not twice; the same with another password is the same connection.
        rememberConnection("DSN=db5");
        // With db5 moved up the list reads 5, 10, 9, 8, 7, 6, 4, 3. The first password moves db9
        // from third place to the front; the second finds it there and adds no entry, so db3 stays
        // as the eighth.
        rememberConnection("DSN=db9;Pwd=one");
        rememberConnection("DSN=db9;Pwd=two");
        QCOMPARE(kept(), QStringList({"DSN=db9", "DSN=db5", "DSN=db10", "DSN=db8", "DSN=db7", "DSN=db6", "DSN=db4",
                                      "DSN=db3"}));
        // Kept beside the template folder, which stays.
        saveTemplateFolderSetting(dir.path());
        rememberConnection("DSN=db1");
        QCOMPARE(templateFolderSetting(), dir.path());
        QCOMPARE(kept().first(), QString("DSN=db1"));
        QCOMPARE(kept().size(), MaxRecentConnections);
    }

    void aPasswordIsNeverWritten_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("secret");
        // The text offered for completing: the password's value is gone and its key, spelled as
        // given, stands at the end, so that typing can go on there.
        QTest::addColumn<QString>("toComplete");
        QTest::newRow("Pwd") << "Provider=SQLite;Data Source=/tmp/a.db;Pwd=s3cr3t" << "s3cr3t"
                             << "Provider=SQLite;Data Source=/tmp/a.db;Pwd=";
        QTest::newRow("PASSWORD in braces, with ;") << "DSN=shop;PASSWORD={top;secret};UID=ada" << "top;secret"
                                                     << "DSN=shop;UID=ada;PASSWORD=";
        // Unescaped, the value reads "my;""p4ss". The secret searched for is the part after the
        // doubled quote, which a reading that stopped at the first inner quote would leave in the
        // file.
        QTest::newRow("pwd in quotes, with ; and a doubled quote")
            << "Driver={PostgreSQL Unicode};pwd=\"my;\"\"p4ss\";Server=db" << "p4ss"
            << "Driver={PostgreSQL Unicode};Server=db;pwd=";
        // Both values go and one key comes back, in the first one's spelling. The secret column
        // holds the first value only; the test looks for the second by its literal text.
        QTest::newRow("two of them") << "Database=shop;Password=first1;PWD=second2" << "first1"
                                     << "Database=shop;Password=";
    }

    void aPasswordIsNeverWritten()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, secret);
        QFETCH(QString, toComplete);
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        rememberConnection(connectionString);
        const QByteArray file = fileBytes(configurationFilePath());
        // fileBytes also gives nothing for a file it cannot read, and the searches below would
        // then pass with nothing written.
        QVERIFY(!file.isEmpty());
        QVERIFY2(!file.contains(secret.toUtf8()), file.constData());
        QVERIFY2(!file.contains("second2"), file.constData());
        const auto recent = recentConnections();
        QCOMPARE(recent.size(), std::size_t(1));
        QCOMPARE(textToComplete(recent[0]), toComplete);
    }

    void aStringThatDoesNotParseIsNotKept()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        // The brace never closes, so where the password ends cannot be told, and the whole string
        // is left out.
        rememberConnection("DSN=shop;Pwd={unclosed;secret");
        QVERIFY(recentConnections().empty());
        QVERIFY(!fileBytes(configurationFilePath()).contains("secret"));
    }

    void aCorruptFileReadsAsNoList()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        QByteArray garbage("[recentConnections\n\xff\xfe");
        // Added by itself because the constructor from a C string stops at the first zero byte.
        garbage += '\0';
        garbage += "=\x01\nsize=banana\n1\\connection\n";
        QVERIFY(writeFile(configurationFilePath(), garbage));
        QVERIFY(recentConnections().empty());
        // Writing over it either works or says why; it never crashes.
        try {
            rememberConnection("DSN=shop");
            QCOMPARE(kept().value(0), QString("DSN=shop"));
        } catch (const Error& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(configurationFilePath()));
        }
    }

    void aFileThatCannotBeWrittenIsAClearError()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        // A folder where the file should be: neither readable nor writable as one.
        QVERIFY(QDir().mkpath(configurationFilePath()));
        QVERIFY(recentConnections().empty());
        // Without the flag, a call that returned quietly would pass, since the checks in the catch
        // block would not run.
        bool raised = false;
        try {
            rememberConnection("DSN=shop");
        } catch (const Error& e) {
            raised = true;
            QVERIFY2(QString::fromUtf8(e.what()).contains(configurationFilePath()), e.what());
        }
        QVERIFY(raised);
    }
};

QTEST_MAIN(RecentConnectionsTest)
#include "RecentConnections_test.moc"
