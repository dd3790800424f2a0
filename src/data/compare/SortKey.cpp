#include "data/compare/SortKey.h"

#include "data/TypeCodes.h"

#include <algorithm>
#include <limits>

namespace fq {

PlainSortKey plainSortKey(const Value& cell, int fieldType)
{
    PlainSortKey key;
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
    key.text = cellText(cell);
    return key;
}

SortKey sortKey(const Value& cell, int fieldType, const LocaleRules& rules)
{
    return sortKey(plainSortKey(cell, fieldType), rules);
}

SortKey sortKey(const PlainSortKey& plain, const LocaleRules& rules)
{
    SortKey key;
    key.rank = plain.rank;
    key.number = plain.number;
    if (plain.rank == 2) {
        key.textLength = static_cast<int>(std::min<qsizetype>(plain.text.size(), std::numeric_limits<int>::max()));
        key.text = rules.textSortKey(plain.text);
    }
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

namespace fq {

int comparePlainSortKeys(const PlainSortKey& a, const PlainSortKey& b, const LocaleRules& rules)
{
    if (a.rank != b.rank)
        return a.rank - b.rank;
    if (a.rank == 1)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.rank == 2)
        return rules.compareText(a.text, b.text);
    return 0;
}

} // namespace fq
