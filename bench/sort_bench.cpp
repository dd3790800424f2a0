// Sorts N rows of text keys like 'customer 123' within a memory budget and
// reports the time to sort, the time to walk the order with rowAt, and the
// memory: resident now and at its peak.
//   build/bench/sort_bench [rows] [budget in MiB] [folder]
// Defaults: 10,000,000 rows, the sort's default budget, the temporary folder.
#include "BenchSupport.h"
#include "data/rows/RowOrder.h"

#include <QString>


#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using fqbench::peakMiB;
using fqbench::residentMiB;
using fqbench::secondsSince;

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
