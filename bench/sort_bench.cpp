// Sorts N rows of text keys like 'customer 123' within a memory budget and
// reports the time to sort, the time to walk the order with rowAt, and the
// memory: resident now and at its peak.
//   build/bench/sort_bench [rows] [budget in MiB] [folder]
// Defaults: 10,000,000 rows, the sort's default budget, the temporary folder.
#include "data/rows/RowOrder.h"

#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double residentMiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 10000000;
    fq::SortLimits limits;
    if (argc > 2)
        limits.memoryBudget = std::atoll(argv[2]) << 20;
    if (argc > 3)
        limits.folder = QString::fromLocal8Bit(argv[3]);

    const fq::LocaleRules rules(QLocale(QLocale::English, QLocale::UnitedStates));
    // Rows in a scattered order, some numbers twice and some not at all, as
    // a column of names would be.
    const auto keysOf = [&](qint64 first, qint64 count, fq::SortKeys& keys) {
        for (qint64 row = first; row < first + count; ++row) {
            const quint64 n = (static_cast<quint64>(row) * 0x9E3779B97F4A7C15ULL >> 20) % static_cast<quint64>(rows);
            keys.add(fq::plainSortKey(QString("customer %1").arg(n), fq::adVarChar), rules);
        }
    };

    std::printf("rows: %lld, budget: %lld MiB\n", static_cast<long long>(rows),
                static_cast<long long>(limits.memoryBudget >> 20));
    const auto start = std::chrono::steady_clock::now();
    const auto order = fq::sortRows(rows, keysOf, false, limits);
    const double sorted = secondsSince(start);
    std::printf("sort:              %.1f s\n", sorted);
    std::printf("memory:            %.1f MiB, peak %.1f MiB\n", residentMiB(), peakMiB());

    const auto walk = std::chrono::steady_clock::now();
    quint64 sum = 0;
    for (qint64 position = 0; position < order->size(); ++position)
        sum += static_cast<quint64>(order->rowAt(position));
    const bool whole = sum == static_cast<quint64>(rows) * static_cast<quint64>(rows - 1) / 2;
    std::printf("walk with rowAt:   %.1f s%s\n", secondsSince(walk), whole ? "" : " (rows missing!)");
    std::printf("memory after walk: %.1f MiB, peak %.1f MiB\n", residentMiB(), peakMiB());
    return whole ? 0 : 1;
}
