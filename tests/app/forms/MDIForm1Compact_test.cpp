/*
 * Drives the main window's Compact Database command from end to end against real files in a
 * temporary folder, with a scripted prompter in place of the user. Each test queues its answers
 * first, then starts the command, then reads back which questions were asked and what became of
 * the file. An answer has to be in the queue before the click that needs it. The three cases are a
 * database that shrinks, a file choice that leads nowhere, and a file that is not a database.
 */
#include "app/AppTestSupport.h"

#include "app/forms/MDIForm1.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using namespace fq;
using fqtest::ScriptedServices;

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so only a comparison
// with non-empty content shows that the file is there.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MDIForm1CompactTest : public QObject {
    Q_OBJECT
private slots:
    void aSqliteDatabaseIsCompacted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.db");
        // The recursive query counts from 1 to 2000, and each row holds 100 random bytes as 200
        // hex digits, about 400 KB in all. By default SQLite keeps the pages freed by the delete
        // in the file, which leaves compaction something to give back.
        QVERIFY(fqtest::makeDatabase(path,
            "create table t (x text);"
            "with recursive c(i) as (select 1 union all select i + 1 from c where i < 2000)"
            " insert into t select hex(randomblob(100)) from c;"
            "delete from t;"));
        const qint64 before = QFileInfo(path).size();
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        s.prompter.answerFile(path);
        s.prompter.answerMessage(MessageAnswer::Ok);
        QVERIFY(main.MnuCompactDatabase->isEnabled());
        QCOMPARE(main.MnuCompactDatabase->text(), QString("&Compact Database"));
        main.MnuCompactDatabase->trigger();
        // The result may be announced after trigger() has returned, so the test waits for the
        // second question before it looks at the file size.
        QTRY_COMPARE(s.prompter.asked().size(), std::size_t(2));
        const auto& asked = s.prompter.asked();
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(asked[0].kind, ScriptedPrompter::Kind::FileOpen);
        QCOMPARE(asked[0].settings.InitDir, QDir::homePath());  // no grid window, so no database's folder
        QCOMPARE(asked[0].settings.Filter,
                 QString("SQLite Database|*.db;*.sqlite;*.sqlite3|Access Database|*.mdb|All files|*.*"));
        QCOMPARE(asked[1].text, path + " compacted");
        QCOMPARE(asked[1].icon, MessageIcon::Information);
        QVERIFY(QFileInfo(path).size() < before);
    }

    void aCancelledDialogOrAMissingFileDoesNothing()
    {
        QTemporaryDir dir;
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        // An empty file answer plays the cancelled dialog.
        s.prompter.answerFile({});
        main.MnuCompactDatabase_Click();
        s.prompter.answerFile(dir.filePath("none.db"));
        main.MnuCompactDatabase_Click();
        QCOMPARE(s.prompter.asked().size(), std::size_t(2));
        QVERIFY(s.prompter.messages().isEmpty());
        // Opening a path with SQLite can create an empty database there, so the test also checks
        // that no such file was left behind.
        QVERIFY(!QFile::exists(dir.filePath("none.db")));
    }

    void aFileThatIsNoDatabaseIsReportedAndLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.mdb");
        {
            // The inner block closes the file, so the text is on disk before the command reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("just some notes\n");
        }
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        s.prompter.answerFile(path);
        s.prompter.answerMessage(MessageAnswer::Ok);
        main.MnuCompactDatabase_Click();
        QTRY_COMPARE(s.prompter.asked().size(), std::size_t(2));
        QCOMPARE(s.prompter.asked()[1].icon, MessageIcon::Critical);
        QVERIFY(!s.prompter.asked()[1].text.endsWith(" compacted"));
        QCOMPARE(fileBytes(path), QByteArray("just some notes\n"));
    }
};

QTEST_MAIN(MDIForm1CompactTest)
#include "MDIForm1Compact_test.moc"
