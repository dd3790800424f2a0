#pragma once

#include "data/Field.h"
#include "data/compare/LocaleRules.h"

#include <QtGlobal>

#include <string>
#include <string_view>
#include <vector>

namespace fq {

// A cell as a sort sees it: nulls first, then numbers and dates (as
// numbers), then text by the locale's collation. The text is kept as it is
// and collated at each comparison, which is cheap where a key is compared
// only a few times (picking the first rows of an order).
struct PlainSortKey {
    int rank = 0;  // 0 null, 1 number or date, 2 text
    double number = 0;
    QString text;
};
PlainSortKey plainSortKey(const Value& cell, int fieldType);
int comparePlainSortKeys(const PlainSortKey& a, const PlainSortKey& b, const LocaleRules& rules);

// The keys of a block of rows, for a sort that compares each key many
// times: each is a byte string that compares, byte by byte and the shorter
// first on a tie, as comparePlainSortKeys compares the cells. Held one after
// another in one buffer, so that a key costs no allocation of its own.
//
//   null     NumberKey, then eight zero bytes
//   number   NumberKey, then eight bytes that order as the numbers do
//   text     TextKey, then the collation key, which ends in its one zero byte
class SortKeys {
public:
    static constexpr char NumberKey = 1;
    static constexpr char TextKey = 2;
    static constexpr std::size_t NumberKeyBytes = 9;

    void clear();
    void add(const PlainSortKey& key, const LocaleRules& rules);
    void addText(std::string_view utf8, const LocaleRules& rules);

    qint64 count() const { return static_cast<qint64>(ends_.size()); }
    std::string_view operator[](qint64 i) const
    {
        const std::size_t begin = i == 0 ? 0 : ends_[static_cast<std::size_t>(i - 1)];
        return {bytes_.data() + begin, ends_[static_cast<std::size_t>(i)] - begin};
    }
    qint64 bytes() const { return static_cast<qint64>(bytes_.size() + ends_.size() * sizeof(std::size_t)); }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
    std::u16string scratch_;
};

// Orders two keys of SortKeys: negative, zero or positive.
int compareKeyBytes(std::string_view a, std::string_view b);
// The eight bytes after a null's or number's first, as a number that orders
// as they do; a text key is none of these (its first byte says so).
quint64 numberKeyBits(std::string_view key);

} // namespace fq
