#include "data/compare/SortKey.h"

#include "data/TypeCodes.h"

#include <algorithm>
#include <limits>

namespace fq {

SortKey sortKey(const Value& cell, int fieldType, const LocaleRules& rules)
{
    SortKey key;
    if (cell.isNull())
        return key;
    if (isDateType(fieldType)) {
        if (const auto d = databaseDateTime(cell)) {
            key.rank = 1;
            key.number = static_cast<double>(d->toMSecsSinceEpoch());
            return key;
        }
    }
    if (cell.typeId() != QMetaType::QString || isNumericType(fieldType)) {
        if (const auto n = databaseNumber(cell)) {
            key.rank = 1;
            key.number = *n;
            return key;
        }
    }
    key.rank = 2;
    const QString text = cellText(cell);
    key.textLength = static_cast<int>(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
    key.text = rules.textSortKey(text);
    return key;
}

int compareSortKeys(const SortKey& a, const SortKey& b)
{
    if (a.rank != b.rank)
        return a.rank - b.rank;
    if (a.rank == 1)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.rank == 2)
        return a.text->compare(*b.text);
    return 0;
}

} // namespace fq
