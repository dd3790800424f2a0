// Opens the 6-column table `big` of a SQLite database and reports what a
// user of the grid waits for, and the process's resident memory throughout:
//   - the first rows;
//   - a jump to the last row fetched so far, and a Find of a row near the
//     end, both while the fetch goes on;
//   - the record count when the fetch ends;
//   - the first rows of a sort by name, by amount and by created, picked before the whole
//     order is made, as the window shows them;
//   - a sort on the name column (a header click), and the first sorted row;
//   - a Find on the sorted rows, and the same Find on the fetched order;
//   - a sort on the amount column (numbers), and on the created column (dates).
//
//   build/bench/fetch_bench [database [rows [nosort|firstrows|sort=COLUMN]]]
// The database is made on first use with rows rows (default 1,000,000).
// sort=COLUMN times the fetch and then one sort by that column alone (no
// Find, no first rows), as a comparison with `order by COLUMN` on one core needs.
// FORMQUILL_MEMORY_BUDGET (MiB) sets the recordset's budget; the rest of
// the limits are the program's own.
#include "BenchSupport.h"
#include "data/connection/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using fqbench::printMachine;
using fqbench::residentMiB;
using fqbench::secondsSince;

void makeDatabase(const char* path, long long rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(path, &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2),"
                 " ratio REAL, created TIMESTAMP, note TEXT);",
                 nullptr, nullptr, nullptr);
    const std::string insert =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ")"
        " INSERT INTO big SELECT i, 'customer ' || i, (i % 10000) / 100.0, i / 7.0,"
        " datetime(1700000000 + i, 'unixepoch'), CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 97) END"
        " FROM n;";
    sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The most resident memory seen, sampled every 50 ms.
class MemoryWatch {
public:
    MemoryWatch()
        : thread_([this] {
              while (!done_) {
                  const double now = residentMiB();
                  double seen = most_.load();
                  while (now > seen && !most_.compare_exchange_weak(seen, now)) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~MemoryWatch()
    {
        done_ = true;
        thread_.join();
    }
    double most() const { return std::max(most_.load(), residentMiB()); }
    void reset() { most_ = residentMiB(); }

private:
    std::atomic<bool> done_{false};
    std::atomic<double> most_{0};
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const char* path = argc > 1 ? argv[1] : "/tmp/formquill-bench.db";
    const long long rows = argc > 2 ? std::atoll(argv[2]) : 1000000;
    if (!QFile::exists(path))
        makeDatabase(path, rows);
    printMachine();
    std::printf("database:           %s, %.1f MiB\n", path, static_cast<double>(QFileInfo(path).size()) / 1048576.0);
    std::printf("memory budget:      %lld MiB\n", static_cast<long long>(fq::recordsetLimits().memoryBudget >> 20));
    MemoryWatch memory;

    auto start = std::chrono::steady_clock::now();
    auto connection = fq::Connection::open(QString("Provider=SQLite;Data Source=") + path, fq::Access::ReadOnly);
    fq::Recordset rs = connection->openRecordset("select * from big", {});
    const bool empty = rs.eof();  // waits for the first row only
    std::printf("first rows:         %.3f s%s\n", secondsSince(start), empty ? " (empty!)" : "");
    std::fflush(stdout);

    const std::string mode = argc > 3 ? argv[3] : "";
    const bool sortAlone = mode.rfind("sort=", 0) == 0;
    // A second into the fetch: the last row so far, as the grid's jump to the end shows it.
    std::this_thread::sleep_for(std::chrono::seconds(sortAlone ? 0 : 1));
    auto jump = std::chrono::steady_clock::now();
    const qint64 known = rs.rowsFetched();
    const QVariant last = rs.valueAt(known - 1, 1);
    std::printf("jump to last row:   %.4f s (row %lld of those fetched so far: %s)\n", secondsSince(jump),
                static_cast<long long>(known), qPrintable(last.toString()));

    // A Find of a row near the end, started while the fetch goes on.
    const QString wanted = QString("name = 'customer %1'").arg(rows - rows / 100);
    if (!sortAlone) {
        fq::Recordset finder = rs.clone();
        auto find = std::chrono::steady_clock::now();
        const qint64 fetchedAtFind = rs.rowsFetched();
        finder.moveFirst();
        finder.find(wanted, 0, QLocale::c());
        std::printf("find near the end:  %.2f s (started with %lld rows fetched; found at %lld)\n", secondsSince(find),
                    static_cast<long long>(fetchedAtFind), static_cast<long long>(finder.absolutePosition()));
        finder.close();
    }

    const qint64 count = rs.recordCount();
    std::printf("record count:       %lld, at %.2f s\n", static_cast<long long>(count), secondsSince(start));
    const fq::Recordset::Storage storage = rs.storage();
    std::printf("rows in memory:     %.1f MiB; spilled: %.1f MiB\n", static_cast<double>(storage.memoryBytes) / 1048576.0,
                static_cast<double>(storage.spilledBytes) / 1048576.0);
    std::printf("peak resident:      %.1f MiB (fetch)\n", memory.most());
    std::fflush(stdout);

    if (mode == "nosort")
        return 0;
    if (sortAlone) {
        const QString column = QString::fromStdString(mode.substr(5));
        auto alone = std::chrono::steady_clock::now();
        rs.sort(column + " ASC", QLocale(QLocale::English, QLocale::UnitedStates));
        rs.moveFirst();
        std::printf("sort by %-11s %.2f s (first: %s), peak resident %.1f MiB\n", qPrintable(column + ":"),
                    secondsSince(alone), qPrintable(rs.value(rs.fieldIndex(column)).toString()), memory.most());
        return 0;
    }
    // What a header click shows first: the rows a window holds, picked
    // before the whole order is made.
    for (const char* criterion : {"name ASC", "amount ASC", "created ASC"}) {
        auto first = std::chrono::steady_clock::now();
        const std::vector<qint64> head =
            rs.firstSortedRows(criterion, 1000, QLocale(QLocale::English, QLocale::UnitedStates));
        std::printf("first rows by %-7s %.2f s (first: %s)\n", QString(criterion).section(' ', 0, 0).toUtf8().constData(),
                    secondsSince(first), head.empty() ? "none" : qPrintable(rs.fetchedValueAt(head.front(), 0).toString()));
    }
    if (mode == "firstrows")
        return 0;
    auto sort = std::chrono::steady_clock::now();
    rs.sort("name ASC", QLocale(QLocale::English, QLocale::UnitedStates));
    rs.moveFirst();
    std::printf("sort by name:       %.1f s (first: %s)\n", secondsSince(sort), qPrintable(rs.value(1).toString()));

    // The same Find on the sorted rows and on the fetched order, every row there.
    fq::Recordset unsorted = rs.clone();
    unsorted.sort("");
    for (fq::Recordset* cursor : {&rs, &unsorted}) {
        auto again = std::chrono::steady_clock::now();
        cursor->moveFirst();
        cursor->find(wanted, 0, QLocale::c());
        std::printf("find, %s:   %.2f s (found at %lld)\n", cursor == &rs ? "sorted  " : "unsorted", secondsSince(again),
                    static_cast<long long>(cursor->absolutePosition()));
    }
    auto byAmount = std::chrono::steady_clock::now();
    const double beforeAmount = memory.most();
    memory.reset();
    rs.sort("amount ASC", QLocale(QLocale::English, QLocale::UnitedStates));
    rs.moveFirst();
    std::printf("sort by amount:     %.1f s (first: %s), peak resident %.1f MiB\n", secondsSince(byAmount),
                qPrintable(rs.value(2).toString()), memory.most());
    auto byCreated = std::chrono::steady_clock::now();
    const double throughout = std::max(beforeAmount, memory.most());
    memory.reset();
    rs.sort("created ASC", QLocale(QLocale::English, QLocale::UnitedStates));
    rs.moveFirst();
    std::printf("sort by created:    %.1f s (first: %s), peak resident %.1f MiB\n", secondsSince(byCreated),
                qPrintable(rs.value(4).toString()), memory.most());
    std::printf("peak resident:      %.1f MiB (throughout)\n", std::max(throughout, memory.most()));
    return 0;
}
