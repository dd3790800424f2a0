// The statement history: per connection, oldest first, at most 200, kept in
// the configuration file without a password.

#include "app/AppTestSupport.h"

#include "app/RecentConnections.h"
#include "app/StatementHistory.h"
#include "app/TemplateFolderSetting.h"
#include "common/Error.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fq;
using fqtest::ConfigFolderAt;
using fqtest::fileBytes;

// Every test makes its own QTemporaryDir and points the configuration folder into it, so no
// statement carries over from one test, or one data row, to the next. ConfigFolderAt is declared
// after the directory and so is destroyed before it.
class StatementHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void atMost200AConnectionEachConnectionItsOwn()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        const QString shop = "Provider=SQLite;Data Source=/tmp/shop.db";
        QVERIFY(statementHistory(shop).isEmpty());
        // 205 statements against a limit of 200 push out the five oldest, which leaves "select 6"
        // first and "select 205" last.
        for (int i = 1; i <= 205; ++i)
            QVERIFY(rememberStatement(shop, QString("select %1").arg(i)));
        rememberStatement("DSN=other", "select 'other'");
        const QStringList kept = statementHistory(shop);
        QCOMPARE(kept.size(), MaxStatementsPerConnection);
        QCOMPARE(kept.first(), QString("select 6"));
        QCOMPARE(kept.last(), QString("select 205"));
        // Run again at once, it is kept once.
        rememberStatement(shop, "select 205");
        QCOMPARE(statementHistory(shop).size(), MaxStatementsPerConnection);
        QCOMPARE(statementHistory("DSN=other"), QStringList{"select 'other'"});
        // Beside the other settings, which stay.
        rememberConnection("DSN=other");
        saveTemplateFolderSetting(dir.path());
        // The history is written once more after the two other settings, so a write that replaced
        // the whole file would lose them and fail the checks below.
        rememberStatement(shop, "select 206");
        QCOMPARE(templateFolderSetting(), dir.path());
        QCOMPARE(recentConnections().size(), std::size_t(1));
    }

    void aStatementComesBackAsItWasRun()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        // Texts that a settings file could change: commas and quotes that look like a list, line
        // breaks of both kinds, doubled backslashes, QSettings' own mark for an invalid value, and
        // a letter past ASCII.
        const QStringList statements = {"select a, b from t where c = 'x, y'", "select \"q\"\nfrom t;\r\n",
                                        "select '\\\\', '@Invalid()', 'é'"};
        for (const QString& statement : statements)
            rememberStatement("DSN=shop", statement);
        // The whole list is compared, so the order, oldest first, is checked along with each text.
        QCOMPARE(statementHistory("DSN=shop"), statements);
    }

    void aPasswordNeverReachesTheFile_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the connection's Pwd") << "DSN=shop;Pwd=s3cr3t;UID=ada"
                                              << "select 1" << true;
        // The braces hold a semicolon, so the password is "s3cr3t;x": cutting the string at each
        // semicolon would split it.
        QTest::newRow("PASSWORD in braces") << "DSN=shop;PASSWORD={s3cr3t;x}"
                                            << "select 2" << true;
        QTest::newRow("the password in the statement") << "DSN=shop;Pwd=s3cr3t"
                                                       << "select 's3cr3t'" << false;
        QTest::newRow("a password set") << "DSN=shop"
                                        << "alter user ada with password 's3cr3t'" << false;
        QTest::newRow("identified by") << "DSN=shop"
                                       << "create user ada identified by 's3cr3t'" << false;
        // The brace is never closed, so where the password ends cannot be told; the statement is
        // refused although it holds no secret itself.
        QTest::newRow("a string that does not parse") << "DSN=shop;Pwd={s3cr3t"
                                                      << "select 3" << false;
    }

    void aPasswordNeverReachesTheFile()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, statement);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        // The result tells whether the statement was kept; a refusal is false, not an exception.
        QCOMPARE(rememberStatement(connectionString, statement), kept);
        // The file's raw bytes are searched, since the history's own functions would not show a
        // password stored under some other key.
        const QByteArray file = fileBytes(configurationFilePath());
        QVERIFY2(!file.contains("s3cr3t"), file.constData());
        QCOMPARE(statementHistory(connectionString), kept ? QStringList{statement} : QStringList());
        if (kept) {
            // Known by the string without its password: another password, the same history.
            QCOMPARE(statementHistory(QString(connectionString).replace("s3cr3t", "other")), QStringList{statement});
        }
    }

    void aFileThatCannotBeWrittenIsAClearError()
    {
        QTemporaryDir dir;
        ConfigFolderAt config(dir.filePath("config"));
        // A folder standing where the file belongs makes the write fail whatever rights the user
        // running the test has.
        QVERIFY(QDir().mkpath(configurationFilePath()));
        // Reading is lenient where writing is not: a file that cannot be read gives an empty
        // history and no error.
        QVERIFY(statementHistory("DSN=shop").isEmpty());
        // Without this flag the test would pass when nothing is thrown, as the check in the
        // handler would never run.
        bool raised = false;
        try {
            rememberStatement("DSN=shop", "select 1");
        } catch (const Error& e) {
            raised = true;
            QVERIFY2(QString::fromUtf8(e.what()).contains(configurationFilePath()), e.what());
        }
        QVERIFY(raised);
    }
};

QTEST_MAIN(StatementHistoryTest)
#include "StatementHistory_test.moc"
