/*
 * Turns cells into sort keys and orders them, either directly or as packed bytes. A cell first
 * becomes a ranked plain key, which can be compared as it is or handed to a key block; text can
 * also enter the block without that step. The block appends each key to one buffer and records
 * where it ends, so a key's position is its index. A leading tag byte keeps text after nulls and
 * numbers.
 */
#include "data/compare/SortKey.h"

#include "data/TypeCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace fq {

// Text that reads as a number stays text unless the field type is numeric, so in a text column
// "10" sorts before "9". A date cell that does not parse falls through to the number and text
// rules.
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

void SortKeys::clear()
{
    bytes_.clear();
    ends_.clear();
}

void SortKeys::add(const PlainSortKey& key, const LocaleRules& rules)
{
    if (key.rank == 2) {
        const QByteArray utf8 = key.text.toUtf8();
        addText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), rules);
        return;
    }
    // Big-endian bits of the double, flipped so that they order as numbers:
    // a negative one's all, a positive one's sign bit. A negative zero is
    // zero, and a NaN, which equals every number when compared, goes after
    // the nulls (bits 1) and before every number.
    quint64 bits = 0;
    if (key.rank == 1) {
        const double number = key.number == 0 ? 0.0 : key.number;
        if (std::isnan(number)) {
            bits = 1;
        } else {
            // 1.0 is 0x3FF0000000000000 and becomes 0xBFF0000000000000; -1.0 is 0xBFF0000000000000
            // and becomes 0x400FFFFFFFFFFFFF, so it sorts lower.
            std::memcpy(&bits, &number, sizeof bits);
            bits = (bits >> 63) != 0 ? ~bits : bits | (quint64(1) << 63);
        }
    }
    bytes_.push_back(NumberKey);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes_.push_back(static_cast<char>((bits >> shift) & 0xff));
    ends_.push_back(bytes_.size());
}

void SortKeys::addText(std::string_view utf8, const LocaleRules& rules)
{
    bytes_.push_back(TextKey);
    rules.appendTextKey(utf8, bytes_, scratch_);
    ends_.push_back(bytes_.size());
}

int compareKeyBytes(std::string_view a, std::string_view b)
{
    // memcmp compares bytes as unsigned, which the flipped sign bit relies on.
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The key must hold at least NumberKeyBytes bytes, as no length is checked. The unsigned cast
// stops a byte such as 0xBF from being sign-extended over the bits already gathered.
quint64 numberKeyBits(std::string_view key)
{
    quint64 bits = 0;
    for (std::size_t i = 1; i < SortKeys::NumberKeyBytes; ++i)
        bits = bits << 8 | static_cast<unsigned char>(key[i]);
    return bits;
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
