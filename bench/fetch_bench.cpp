// Opens a 1,000,000-row, 6-column SQLite table and reports the time to the
// first row, the time to all rows and the peak memory.
//   build/bench/fetch_bench [database]   (made on first use)
#include "data/Connection.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int Rows = 1000000;

void makeDatabase(const char* path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path, &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2),"
                 " ratio REAL, created TIMESTAMP, note TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
                 " INSERT INTO big SELECT i, 'customer ' || i, (i % 10000) / 100.0, i / 7.0,"
                 " datetime(1700000000 + i, 'unixepoch'), CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 97) END"
                 " FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "/tmp/formquill-bench.db";
    if (!QFile::exists(path))
        makeDatabase(path);

    const auto start = std::chrono::steady_clock::now();
    auto connection = fq::Connection::open(QString("Provider=SQLite;Data Source=") + path);
    fq::Recordset rs = connection->openRecordset("select * from big", {});
    const bool empty = rs.eof();  // waits for the first row only
    const double first = secondsSince(start);
    const qint64 count = rs.recordCount();
    const double all = secondsSince(start);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows: %lld%s\n", static_cast<long long>(count), empty ? " (empty!)" : "");
    std::printf("time to first row: %.3f s\n", first);
    std::printf("time to all rows:  %.3f s\n", all);
    std::printf("peak memory:       %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("database file:     %.1f MiB\n", static_cast<double>(QFile(path).size()) / 1048576.0);
    return 0;
}
