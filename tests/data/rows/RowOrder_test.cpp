#include "data/rows/RowOrder.h"

#include "common/Error.h"
#include "common/SpillFile.h"
#include "data/rows/SortWork.h"
#include "support/Affinity.h"
#include "support/OpenFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <numeric>
#include <random>
#include <sys/resource.h>
#include <thread>

namespace {

using fq::Value;

// The files in folder, by name and, for spill files, which have none, by
// this process's open files.
int filesIn(const QString& folder)
{
    return static_cast<int>(QDir(folder).entryList(QDir::Files | QDir::Hidden).size()
                            + fqtest::openFilesIn(folder).size());
}

// The block of keys a pick of the first rows asks for, made a row at a time by f.
template <typename F>
fq::PlainSortKeysOf byRow(F f)
{
    return [f](qint64 first, qint64 count, fq::PlainSortKey* keys) {
        for (qint64 i = 0; i < count; ++i)
            keys[i] = f(first + i);
    };
}

// The same for a sort, which takes them encoded.
template <typename F>
fq::SortKeysOf encodedByRow(const fq::LocaleRules& rules, F f)
{
    return [&rules, f](qint64 first, qint64 count, fq::SortKeys& keys) {
        for (qint64 i = 0; i < count; ++i)
            keys.add(f(first + i), rules);
    };
}

// Cells of one column, and their keys as a sort of the grid makes them.
struct Column {
    std::vector<Value> cells;
    fq::LocaleRules rules{QLocale(QLocale::English, QLocale::UnitedStates)};

    fq::PlainSortKey keyOf(qint64 row) const
    {
        return fq::plainSortKey(cells[static_cast<std::size_t>(row)], fq::adVariant);
    }
    fq::SortKeysOf keys() const
    {
        return encodedByRow(rules, [this](qint64 row) { return keyOf(row); });
    }
    qint64 size() const { return static_cast<qint64>(cells.size()); }
};

// The order of an in-memory stable sort of every key at once, the text
// collated by Qt's collator at each comparison.
std::vector<qint64> stableSorted(const Column& column, bool descending)
{
    std::vector<fq::PlainSortKey> keys;
    for (qint64 row = 0; row < column.size(); ++row)
        keys.push_back(column.keyOf(row));
    std::vector<qint64> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        const int c = fq::comparePlainSortKeys(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)],
                                               column.rules);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

std::vector<qint64> rowsOf(const fq::RowOrder& order)
{
    std::vector<qint64> rows;
    for (qint64 position = 0; position < order.size(); ++position)
        rows.push_back(order.rowAt(position));
    return rows;
}

// Few distinct texts, in mixed case: the collation ignores case, so many
// rows tie and only stability decides their order.
Column fewTexts(int rows)
{
    Column column;
    const QString names[] = {"beta", "Alpha", "BETA", "gamma", "alpha", "Gamma", "delta"};
    for (int i = 0; i < rows; ++i)
        column.cells.push_back(names[(i * 5) % 7]);
    return column;
}

// Text the collation has rules for: accents, case, ß, punctuation, spaces,
// digits, scripts beyond Latin, empty text, and long shared beginnings that
// leave the order to the last bytes of the keys.
Column trickyTexts(int rows)
{
    Column column;
    const QString words[] = {"", "Émilie", "emilie", "Eve", "Straße", "strasse", "co-op", "coop", "co op", "a1",
                             "a10", "a2", "東京", "😀", "Zoe", "zoë", " x", "x ",
                             "the quick brown fox jumps over the lazy dog 1",
                             "The quick brown fox jumps over the lazy dog 2",
                             "the quick brown fox jumps over the lazy dog"};
    const int n = static_cast<int>(std::size(words));
    for (int i = 0; i < rows; ++i)
        column.cells.push_back(words[(i * 7) % n]);
    return column;
}

// Names that share a long beginning and differ only past it, in case,
// spaces, punctuation and digits, some with an accent or other script at
// the end: every key shares its first bytes, so the order rests on what
// follows them.
Column sharedBeginnings(int rows)
{
    Column column;
    const QString ends[] = {"0", "00", "1", "10", "1 ", "1-", "1_", "1.", "A", "a", "B", "b", "é", "e", "f", "東", "",
                            "9999999999", "99999999990", "9999999999 ", "99999999999"};
    const int n = static_cast<int>(std::size(ends));
    for (int i = 0; i < rows; ++i) {
        const QString& end = ends[(i * 11) % n];
        column.cells.push_back((i % 3 == 0 ? QString("CUSTOMER NUMBER 1000") : QString("customer number 1000")) + end);
    }
    return column;
}

// Nulls, then numbers, then text, interleaved, with ties in each.
Column mixed(int rows)
{
    Column column;
    for (int i = 0; i < rows; ++i) {
        switch (i % 5) {
        case 0: column.cells.push_back(Value()); break;
        case 1: column.cells.push_back(qint64(i % 13)); break;
        case 2: column.cells.push_back(double(i % 11) / 2); break;
        case 3: column.cells.push_back(QString("customer %1").arg(i % 17)); break;
        default: column.cells.push_back(QString("Customer %1").arg(i % 17)); break;
        }
    }
    return column;
}

Column numbers(int rows)
{
    Column column;
    std::mt19937 random(7);
    for (int i = 0; i < rows; ++i)
        column.cells.push_back(qint64(random() % 100));
    return column;
}

Column nulls(int rows)
{
    Column column;
    column.cells.resize(static_cast<std::size_t>(rows));
    return column;
}

struct SortCase {
    const char* name;
    Column (*column)(int rows);
    int rows;
};

const SortCase sortCases[] = {
    {"few texts", fewTexts, 300},
    {"text with collation rules", trickyTexts, 300},
    {"text sharing a long beginning", sharedBeginnings, 300},
    {"mixed nulls, numbers and text", mixed, 400},
    // 1001 rows: no budget below divides them into equal runs.
    {"numbers", numbers, 1001},
    {"all equal", nulls, 250},
    {"one row", mixed, 1},
    {"no rows", mixed, 0},
};

// 1 byte: a run a row, merged in many passes; 700 and 3000 bytes: runs of
// a few rows, merged in a few passes or one; 1 MiB: every key in memory.
const qint64 budgets[] = {1, 700, 3000, 1 << 20};

TEST(RowOrder, EveryBudgetGivesTheOrderOfTheStableSortInMemory)
{
    for (const SortCase& c : sortCases) {
        const Column column = c.column(c.rows);
        for (const bool descending : {false, true}) {
            const std::vector<qint64> expected = stableSorted(column, descending);
            for (const qint64 budget : budgets) {
                SCOPED_TRACE(testing::Message() << c.name << (descending ? " descending" : " ascending")
                                                << ", budget " << budget);
                QTemporaryDir folder;
                fq::SortLimits limits;
                limits.memoryBudget = budget;
                limits.folder = folder.path();
                const auto order = fq::sortRows(column.size(), column.keys(), descending, limits);
                ASSERT_TRUE(order);
                EXPECT_EQ(order->size(), column.size());
                EXPECT_EQ(rowsOf(*order), expected);
            }
        }
    }
}

// The first rows picked without a full sort are the full sort's first rows,
// ties, collation, nulls and direction included; on one thread and several.
TEST(RowOrder, TheFirstRowsPickedAreTheFirstRowsOfTheWholeOrder)
{
    const SortCase cases[] = {
        {"few texts", fewTexts, 300},
        {"mixed", mixed, 400},
        {"numbers", numbers, 1001},
        {"all equal", nulls, 250},
        {"few texts, several threads", fewTexts, 40000},
        {"mixed, several threads", mixed, 40000},
        {"one row", mixed, 1},
        {"no rows", mixed, 0},
    };
    for (const SortCase& c : cases) {
        const Column column = c.column(c.rows);
        for (const bool descending : {false, true}) {
            const std::vector<qint64> expected = stableSorted(column, descending);
            for (const qint64 count : {qint64(1), qint64(37), qint64(1000), qint64(50000)}) {
                SCOPED_TRACE(testing::Message() << c.name << (descending ? " descending" : " ascending")
                                                << ", first " << count);
                std::atomic<qint64> calls = 0;
                const std::vector<qint64> first = fq::firstSortedRows(column.size(), count, byRow([&](qint64 row) {
                    ++calls;
                    return fq::plainSortKey(column.cells[static_cast<std::size_t>(row)], fq::adVariant);
                }), column.rules, descending);
                const auto n = static_cast<std::size_t>(std::min<qint64>(count, column.size()));
                EXPECT_EQ(first, std::vector<qint64>(expected.begin(), expected.begin() + static_cast<long>(n)));
                EXPECT_EQ(calls, c.rows);
            }
        }
    }
}

TEST(RowOrder, AStoppedPickOfTheFirstRowsGivesNone)
{
    const Column column = numbers(40000);
    std::stop_source stop;
    std::atomic<qint64> calls = 0;
    const std::vector<qint64> first = fq::firstSortedRows(column.size(), 10, byRow([&](qint64 row) {
        if (++calls == 5000)
            stop.request_stop();
        return fq::plainSortKey(column.cells[static_cast<std::size_t>(row)], fq::adVariant);
    }), column.rules, false, stop.get_token());
    EXPECT_TRUE(first.empty());
    EXPECT_LT(calls, 40000);
}

// Enough rows for the keys to be made on several threads, a block at a time.
TEST(RowOrder, KeysMadeOnSeveralThreadsGiveTheSameOrder)
{
    const SortCase cases[] = {
        {"few texts", fewTexts, 40000},
        {"text with collation rules", trickyTexts, 40000},
        {"mixed", mixed, 40000},
        {"numbers", numbers, 40000},
    };
    for (const SortCase& c : cases) {
        const Column column = c.column(c.rows);
        for (const bool descending : {false, true}) {
            const std::vector<qint64> expected = stableSorted(column, descending);
            for (const qint64 budget : {qint64(200000), qint64(1) << 26}) {
                SCOPED_TRACE(testing::Message() << c.name << (descending ? " descending" : " ascending")
                                                << ", budget " << budget);
                QTemporaryDir folder;
                fq::SortLimits limits;
                limits.memoryBudget = budget;
                limits.folder = folder.path();
                std::atomic<qint64> calls = 0;
                const auto order = fq::sortRows(column.size(), encodedByRow(column.rules, [&](qint64 row) {
                    ++calls;
                    return column.keyOf(row);
                }), descending, limits);
                ASSERT_TRUE(order);
                EXPECT_EQ(rowsOf(*order), expected);
                if (c.column == numbers) {
                    EXPECT_EQ(calls, c.rows);
                }
            }
        }
    }
}

// taskset and cgroups give a process fewer CPUs than the machine has: a
// sort shares its work out over the ones it may use.
TEST(RowOrder, TheSortsThreadsAreTheCpusTheProcessMayUse)
{
    for (const int count : {1, 2}) {
        const fqtest::Affinity affinity(count);
        if (!affinity.ok())
            GTEST_SKIP() << "this machine lets the test use fewer than " << count << " CPUs";
        EXPECT_EQ(fq::sorting::sortThreads(), count);
    }
}

TEST(RowOrder, AnOrderPastTheBudgetLivesInOneSpillFileUntilItGoes)
{
    const Column column = numbers(1001);
    QTemporaryDir folder;
    fq::SortLimits limits;
    limits.folder = folder.path();

    limits.memoryBudget = 700;  // 8 KB of order
    auto order = fq::sortRows(column.size(), column.keys(), false, limits);
    EXPECT_EQ(filesIn(folder.path()), 1);
    order.reset();
    EXPECT_EQ(filesIn(folder.path()), 0);

    // Keys past the budget, the order within it: read back, no file kept.
    limits.memoryBudget = 9000;
    order = fq::sortRows(column.size(), column.keys(), false, limits);
    EXPECT_EQ(filesIn(folder.path()), 0);
    EXPECT_EQ(rowsOf(*order), stableSorted(column, false));
}

// Runs keep their keys beside their rows, text as well as numbers, so a
// merge never makes a key again.
TEST(RowOrder, KeysAreMadeOnceARow)
{
    struct Case {
        const char* name;
        Column (*column)(int rows);
        qint64 budget;
        qint64 fewestCalls;
        qint64 mostCalls;
    };
    const Case cases[] = {
        {"numbers in memory", numbers, 1 << 20, 1001, 1001},
        {"numbers, one merge pass", numbers, 8000, 1001, 1001},
        {"numbers, several", numbers, 700, 1001, 1001},
        {"text in memory", fewTexts, 1 << 20, 1001, 1001},
        {"text, one merge pass", fewTexts, 120000, 1001, 1001},
        {"text, several", fewTexts, 3000, 1001, 1001},
        {"text after nulls and numbers, several", mixed, 3000, 1001, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Column column = c.column(1001);
        QTemporaryDir folder;
        fq::SortLimits limits;
        limits.memoryBudget = c.budget;
        limits.folder = folder.path();
        std::atomic<qint64> calls = 0;
        const auto order = fq::sortRows(column.size(), encodedByRow(column.rules, [&](qint64 row) {
            ++calls;
            return column.keyOf(row);
        }), false, limits);
        EXPECT_GE(calls, c.fewestCalls);
        EXPECT_LE(calls, c.mostCalls);
    }
}

TEST(RowOrder, PositionsAndRowsReadAcrossWindowsOfTheSpillFile)
{
    // A budget of 700 bytes caches windows of 5 rows.
    const Column column = mixed(1003);
    QTemporaryDir folder;
    fq::SortLimits limits;
    limits.memoryBudget = 700;
    limits.folder = folder.path();
    const auto order = fq::sortRows(column.size(), column.keys(), true, limits);
    ASSERT_EQ(filesIn(folder.path()), 1);
    const std::vector<qint64> expected = stableSorted(column, true);

    // Backwards, so every window is mapped again after the cache let it go.
    for (qint64 position = order->size() - 1; position >= 0; --position)
        ASSERT_EQ(order->rowAt(position), expected[static_cast<std::size_t>(position)]) << position;
    for (qint64 position = 0; position < order->size(); ++position)
        ASSERT_EQ(order->positionOf(expected[static_cast<std::size_t>(position)]), position);
    EXPECT_EQ(order->positionOf(1003), -1);
    EXPECT_EQ(order->positionOf(-1), -1);

    for (const auto& [first, count] : {std::pair<qint64, qint64>{3, 30}, {0, 1003}, {998, 5}, {1003, 0}}) {
        std::vector<qint64> rows(static_cast<std::size_t>(count));
        order->rowsAt(first, count, rows.data());
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), expected.begin() + first)) << first << " " << count;
    }
    EXPECT_THROW(order->rowAt(1003), fq::Error);
    EXPECT_THROW(order->rowAt(-1), fq::Error);
    qint64 row = 0;
    EXPECT_THROW(order->rowsAt(1000, 4, &row), fq::Error);
}

TEST(RowOrder, SeveralThreadsReadTheSameSpilledOrder)
{
    const Column column = numbers(1001);
    QTemporaryDir folder;
    fq::SortLimits limits;
    limits.memoryBudget = 700;
    limits.folder = folder.path();
    const auto order = fq::sortRows(column.size(), column.keys(), false, limits);
    const std::vector<qint64> expected = stableSorted(column, false);

    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        threads.emplace_back([&, seed] {
            std::mt19937 random(seed);
            for (int i = 0; i < 3000; ++i) {
                const qint64 position = random() % 1001;
                if (order->rowAt(position) != expected[static_cast<std::size_t>(position)])
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(RowOrder, StopEndsTheSortSoonAndLeavesNoFile)
{
    struct Case {
        const char* when;
        Column (*column)(int rows);
        qint64 budget;
        qint64 stopAfterKeys;
    };
    const Case cases[] = {
        {"making runs of numbers", numbers, 2000, 2500},
        {"merging numbers", numbers, 2000, 5000},
        {"comparing numbers in memory", numbers, 1 << 20, 5000},
        {"making runs of text", fewTexts, 20000, 2500},
        {"text, after the last key", fewTexts, 20000, 5000},
        {"comparing text in memory", fewTexts, 1 << 22, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const Column column = c.column(5000);
        QTemporaryDir folder;
        fq::SortLimits limits;
        limits.memoryBudget = c.budget;
        limits.folder = folder.path();
        std::atomic<qint64> calls = 0;
        std::stop_source stop;
        limits.stop = stop.get_token();
        const auto order = fq::sortRows(column.size(), encodedByRow(column.rules, [&](qint64 row) {
            if (++calls >= c.stopAfterKeys)
                stop.request_stop();
            return column.keyOf(row);
        }), false, limits);
        EXPECT_FALSE(order);
        // Each thread making keys asks the stop every 1024 rows.
        EXPECT_LE(calls - c.stopAfterKeys, 2 * 1024);
        EXPECT_EQ(filesIn(folder.path()), 0);
    }
}

TEST(RowOrder, AFolderThatDoesNotExistIsReported)
{
    const Column column = numbers(100);
    QTemporaryDir folder;
    fq::SortLimits limits;
    limits.memoryBudget = 500;
    limits.folder = folder.filePath("missing");
    try {
        fq::sortRows(column.size(), column.keys(), false, limits);
        FAIL() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains(limits.folder)) << e.what();
        EXPECT_TRUE(e.description().contains("No such file or directory")) << e.what();
    }
}

// Caps the size of files this process writes, as a full disk would; the
// signal that would end the process is ignored, so writes fail instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(RowOrder, AFailedWriteIsReportedInTheSystemsWordsAndLeavesNoFile)
{
    const Column column = numbers(5000);
    QTemporaryDir folder;
    fq::SortLimits limits;
    limits.memoryBudget = 2000;
    limits.folder = folder.path();
    // Half the runs' 40 KB are written, then the file is full.
    const FileSizeLimit limit(20000);
    try {
        fq::sortRows(column.size(), column.keys(), false, limits);
        FAIL() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains("File too large")) << e.what();
    }
    EXPECT_EQ(filesIn(folder.path()), 0);
}

TEST(RowOrder, AKeyThatFailsEndsTheSortAndLeavesNoFile)
{
    struct Case {
        const char* when;
        Column (*column)(int rows);
        int rows;
        qint64 failingCall;
    };
    // The 800th key while making runs.
    const Case cases[] = {
        {"numbers, making runs", numbers, 1001, 800},
        {"text, making runs", fewTexts, 1001, 800},
        // Past 4,096 rows the keys are made on two threads or more: a failure
        // on any of them ends the sort.
        {"numbers, on several threads", numbers, 5000, 3000},
        {"text, on several threads", fewTexts, 5000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const Column column = c.column(c.rows);
        const qint64 failingCall = c.failingCall;
        QTemporaryDir folder;
        fq::SortLimits limits;
        limits.memoryBudget = 700;
        limits.folder = folder.path();
        std::atomic<qint64> calls = 0;
        EXPECT_THROW(fq::sortRows(column.size(), encodedByRow(column.rules, [&](qint64 row) {
            if (++calls == failingCall)
                throw fq::Error("The row cannot be read.");
            return column.keyOf(row);
        }), false, limits), fq::Error);
        EXPECT_EQ(filesIn(folder.path()), 0);
    }
}

} // namespace
