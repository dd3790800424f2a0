#pragma once

#include "data/Field.h"
#include "data/compare/LocaleRules.h"

#include <QCollator>

#include <optional>

namespace fq {

// A cell prepared once for sorting, so that a sort of many rows neither
// parses dates nor collates text again for every comparison. Nulls come
// first, then numbers and dates, then text by the locale's collation.
struct SortKey {
    int rank = 0;  // 0 null, 1 number or date, 2 text
    // The length of the text the key was made from, in UTF-16 units: what a
    // collation key's memory grows with, for a sort that must fit a budget.
    int textLength = 0;
    double number = 0;
    std::optional<QCollatorSortKey> text;
};
SortKey sortKey(const Value& cell, int fieldType, const LocaleRules& rules);
int compareSortKeys(const SortKey& a, const SortKey& b);

// A SortKey without its collation key: the text is kept as it is and
// collated at each comparison. The same order, cheaper where a key is
// compared only a few times (picking the first rows of an order).
struct PlainSortKey {
    int rank = 0;
    double number = 0;
    QString text;
};
PlainSortKey plainSortKey(const Value& cell, int fieldType);
SortKey sortKey(const PlainSortKey& plain, const LocaleRules& rules);
int comparePlainSortKeys(const PlainSortKey& a, const PlainSortKey& b, const LocaleRules& rules);

} // namespace fq
