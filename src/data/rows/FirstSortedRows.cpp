/*
 * Finds the first count rows of a sorted order without sorting all of them. Each thread makes keys
 * for its own range of rows in batches and keeps only its best candidates. The candidates are then
 * pooled, sorted and cut to count row numbers, with one comparison serving the heaps and the final
 * sort.
 */
#include "data/rows/RowOrder.h"

#include "common/Error.h"
#include "data/rows/SortWork.h"

#include <algorithm>
#include <iterator>

namespace fq {

using namespace sorting;

std::vector<qint64> firstSortedRows(qint64 rowCount, qint64 count, const PlainSortKeysOf& keysOf,
                                    const LocaleRules& rules, bool descending, const std::stop_token& stop)
{
    count = std::clamp<qint64>(count, 0, rowCount);
    if (count == 0)
        return {};
    struct Entry {
        PlainSortKey key;
        qint64 row;
    };
    // Stable: equal keys keep their fetched order, also when descending.
    const auto before = [&](const Entry& a, const Entry& b) {
        const int c = comparePlainSortKeys(a.key, b.key, rules);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.row < b.row;
    };
    // Each thread keeps the best count of its share in a heap whose top is
    // the worst of them; most rows lose to the top and cost one comparison.
    const qint64 threads = std::clamp<qint64>(rowCount / FewestRowsAThread, 1, sortThreads());
    // Rounded up so that the shares cover every row: 10 rows on 3 threads give shares of 4, 4 and
    // 2.
    const qint64 share = (rowCount + threads - 1) / threads;
    std::vector<std::vector<Entry>> best(static_cast<std::size_t>(threads));
    try {
        onThreads(threads, [&](qint64 t) {
            std::vector<Entry>& heap = best[static_cast<std::size_t>(t)];
            heap.reserve(static_cast<std::size_t>(count));
            std::vector<PlainSortKey> keys(static_cast<std::size_t>(RowsBetweenStopChecks));
            const qint64 end = std::min(rowCount, (t + 1) * share);
            for (qint64 first = t * share; first < end; first += RowsBetweenStopChecks) {
                if (stop.stop_requested())
                    throw Stopped();
                const qint64 n = std::min(RowsBetweenStopChecks, end - first);
                keysOf(first, n, keys.data());
                for (qint64 i = 0; i < n; ++i) {
                    // The key is moved out and its slot used again by the next batch, so keysOf
                    // has to set all n keys each time.
                    Entry entry{std::move(keys[static_cast<std::size_t>(i)]), first + i};
                    if (static_cast<qint64>(heap.size()) < count) {
                        heap.push_back(std::move(entry));
                        std::push_heap(heap.begin(), heap.end(), before);
                    } else if (before(entry, heap.front())) {
                        // Moves the worst entry to the back, where the new one replaces it, so the
                        // heap stays at count entries.
                        std::pop_heap(heap.begin(), heap.end(), before);
                        heap.back() = std::move(entry);
                        std::push_heap(heap.begin(), heap.end(), before);
                    }
                }
            }
        });
    } catch (const Stopped&) {
        // A stopped search gives the same empty result as a count of zero; only the stop token
        // tells them apart.
        return {};
    }
    std::vector<Entry> all;
    for (std::vector<Entry>& heap : best)
        std::move(heap.begin(), heap.end(), std::back_inserter(all));
    std::sort(all.begin(), all.end(), before);
    // This only ever cuts: either some heap holds count entries, or the heaps together hold every
    // row.
    all.resize(static_cast<std::size_t>(count));
    std::vector<qint64> rows;
    rows.reserve(all.size());
    for (const Entry& entry : all)
        rows.push_back(entry.row);
    return rows;
}

} // namespace fq
