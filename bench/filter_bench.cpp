// Fills a recordset with N generated rows (an id, a name from 1,000 values,
// an amount from 100) and reports the time of a filter by one name, of a
// filter by a null amount, of a sort within a filter, and the memory: the
// rows' own, resident now and at its peak.
//   build/bench/filter_bench [rows]
// Default 10,000,000 rows; FORMQUILL_MEMORY_BUDGET (MiB) sets the budget,
// past which rows and the filtered order spill.
#include "BenchSupport.h"
#include "data/rows/Cursor.h"
#include "data/rows/Recordset.h"

#include <QString>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using fqbench::peakMiB;
using fqbench::residentMiB;
using fqbench::secondsSince;

class GeneratedRows : public fq::Cursor {
public:
    explicit GeneratedRows(qint64 rows) : rows_(rows) {}
    const std::vector<fq::Field>& fields() const override { return fields_; }
    bool fetch(fq::RowWriter& row) override
    {
        if (next_ == rows_)
            return false;
        const quint64 n = static_cast<quint64>(next_) * 0x9E3779B97F4A7C15ULL >> 20;
        row.integer(next_);
        name_ = "customer " + std::to_string(n % 1000);
        row.text(name_);
        if (n % 100 == 0)
            row.null();
        else
            row.real(static_cast<double>(n % 100) / 4);
        ++next_;
        return true;
    }

private:
    qint64 rows_;
    qint64 next_ = 0;
    std::string name_;
    std::vector<fq::Field> fields_{{"id", fq::adBigInt, 8}, {"name", fq::adVarWChar, 255}, {"amount", fq::adDouble, 8}};
};

} // namespace

int main(int argc, char** argv)
{
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 10000000;
    auto start = std::chrono::steady_clock::now();
    fq::Recordset rs(std::make_unique<GeneratedRows>(rows), "generated");
    rs.waitForFetch();
    const fq::Recordset::Storage storage = rs.storage();
    std::printf("rows %lld fetched in %.2f s: %.0f MiB held, %.0f MiB spilled; resident %.0f MiB\n",
                static_cast<long long>(rs.recordCount()), secondsSince(start), storage.memoryBytes / 1048576.0,
                storage.spilledBytes / 1048576.0, residentMiB());

    start = std::chrono::steady_clock::now();
    rs.filter(1, QString("customer 7"));
    std::printf("filter name = 'customer 7': %lld rows in %.3f s; resident %.0f MiB\n",
                static_cast<long long>(rs.recordCount()), secondsSince(start), residentMiB());

    start = std::chrono::steady_clock::now();
    rs.filter(2, fq::Value());
    std::printf("filter amount = NULL: %lld rows in %.3f s; resident %.0f MiB\n",
                static_cast<long long>(rs.recordCount()), secondsSince(start), residentMiB());

    start = std::chrono::steady_clock::now();
    rs.sort("id DESC");
    std::printf("sort by id within the filter: %lld rows in %.3f s; resident %.0f MiB\n",
                static_cast<long long>(rs.recordCount()), secondsSince(start), residentMiB());

    start = std::chrono::steady_clock::now();
    rs.filter(1, QString("customer 7"));
    std::printf("filter name = 'customer 7' on the sorted order: %lld rows in %.3f s\n",
                static_cast<long long>(rs.recordCount()), secondsSince(start));
    std::printf("peak resident %.0f MiB\n", peakMiB());
    return 0;
}
