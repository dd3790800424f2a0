/*
 * Compacts small SQLite databases made on the spot and checks both outcomes: a smaller file with
 * its rows intact, or a reported failure that leaves the data in place. The fixture builds a fresh
 * database for each test, and its row count goes through a connection of its own. Tests of
 * contention open a second connection and keep a read unfinished across the compaction, then
 * finalize, roll back and close before checking what is left.
 */
#include "data/sqlite/Compaction.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stop_token>

using namespace fq;

namespace {

class CompactTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("big.db");
        // Of 5000 rows with 500 characters each, about 2.5 MB, the delete keeps the 2500 odd ids.
        // SQLite does not shrink a file on delete by default, so the freed space stays for a
        // compaction to reclaim.
        fqtest::makeSqliteFile(db, "create table t (id integer primary key, pad text);"
                                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000)"
                                   " insert into t select i, printf('%.500c', 'x') from n;"
                                   "delete from t where id % 2 = 0;");
    }

    qint64 rows()
    {
        sqlite3* handle = nullptr;
        sqlite3_open(QFile::encodeName(db).constData(), &handle);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, "select count(*) from t", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const qint64 n = sqlite3_column_int64(stmt, 0);
        // Finalized before the close: sqlite3_close refuses with SQLITE_BUSY while a statement is
        // open, and a connection left behind could get in the way of a later compaction.
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
        return n;
    }

    QTemporaryDir dir;
    QString db;
};

TEST_F(CompactTest, ShrinksTheFileAndKeepsEveryRow)
{
    const qint64 before = QFileInfo(db).size();
    ASSERT_NO_THROW(CompactAccessDatabase(db));
    EXPECT_LT(QFileInfo(db).size(), before);
    EXPECT_EQ(rows(), 2500);
    // The database must be alone in the folder, so a journal or temporary copy left beside it
    // fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"big.db"});
}

TEST_F(CompactTest, DatabaseHeldByAnotherConnectionFailsAndStaysAsItWas)
{
    sqlite3* other = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &other);
    // A plain begin takes no lock; the select that follows does, and the open transaction keeps
    // it.
    ASSERT_EQ(sqlite3_exec(other, "begin; select count(*) from t;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    sqlite3_prepare_v2(other, "select * from t", -1, &reading, nullptr);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);  // a running read holds the shared lock

    const QByteArray before = fqtest::readBytes(db);
    EXPECT_EQ(fqtest::failureOf([&] { CompactAccessDatabase(db); }), "database is locked");
    sqlite3_finalize(reading);
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(fqtest::readBytes(db), before);
}

// In WAL mode a reader does not lock the writer out: the vacuum commits into
// the -wal, which cannot be copied back while the reader's snapshot needs the
// old pages. That is no compaction yet, and says so.
TEST_F(CompactTest, AWalDatabaseReadByAnotherConnectionIsReportedAsNotCompactedFully)
{
    const qint64 before = QFileInfo(db).size();
    sqlite3* other = nullptr;
    sqlite3_open(QFile::encodeName(db).constData(), &other);
    ASSERT_EQ(sqlite3_exec(other, "pragma journal_mode = wal; begin; select count(*) from t;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    sqlite3_prepare_v2(other, "select * from t", -1, &reading, nullptr);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);

    const QString reported = fqtest::failureOf([&] { CompactAccessDatabase(db); });
    EXPECT_TRUE(reported.startsWith(db + " could not be compacted fully: another connection is using it"))
        << reported.toStdString();
    // Checked while the reader is still open, since the last connection to close normally
    // checkpoints the -wal and deletes it.
    EXPECT_TRUE(QFileInfo::exists(db + "-wal"));
    sqlite3_finalize(reading);
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(rows(), 2500);

    // With the reader gone, it compacts.
    ASSERT_NO_THROW(CompactAccessDatabase(db));
    EXPECT_LT(QFileInfo(db).size(), before);
    EXPECT_EQ(rows(), 2500);
}

TEST_F(CompactTest, AStoppedCompactionLeavesTheFileAsItWas)
{
    const QByteArray before = fqtest::readBytes(db);
    // The engine asks the token once the vacuum has got going (every thousand
    // of its steps), so a stop already requested ends it partway through.
    std::stop_source stop;
    stop.request_stop();
    QString reported;
    try {
        CompactAccessDatabase(db, stop.get_token());
    } catch (const fq::Stopped& e) {
        reported = e.description();
    }
    // Had nothing been thrown, reported would still be empty and this would fail.
    EXPECT_EQ(reported, "The compaction was stopped; the file was not changed.");
    EXPECT_EQ(fqtest::readBytes(db), before);
    EXPECT_EQ(rows(), 2500);
}

TEST_F(CompactTest, OtherFilesAreToldApartByTheirHeaderAndNotTouched)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    QByteArray access(64, '\0');
    // Replaces 15 bytes with 15, so the text fills bytes 4 to 18 and the size stays 64.
    access.replace(4, 15, "Standard Jet DB");
    const Case cases[] = {
        {"old.mdb", access, "Access databases cannot be compacted"},
        {"notes.db", "just some text", "is not a SQLite database"},
    };
    // The second file is named .db but holds 14 bytes of text, fewer than the 16-byte string that
    // begins a SQLite file, so its name cannot decide the answer.
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        fqtest::writeBytes(path, c.bytes);
        const QString reported = fqtest::failureOf([&] { CompactAccessDatabase(path); });
        EXPECT_TRUE(reported.contains(c.message)) << reported.toStdString();
        EXPECT_EQ(fqtest::readBytes(path), c.bytes);
    }
    EXPECT_EQ(databaseFileKind(db), DatabaseFileKind::Sqlite);
}

} // namespace
