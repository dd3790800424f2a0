// The Find criterion parser and evaluator, and the sort keys of the same
// cells. Input: one byte choosing the field's ADO type and the locale, then
// lines: the criterion, then cell values to test.
#include "common/Error.h"
#include "data/compare/Criteria.h"
#include "data/compare/SortKey.h"
#include "data/Field.h"

#include <QByteArray>
#include <QList>
#include <QLocale>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const int Types[] = {fq::adSmallInt, fq::adInteger, fq::adDouble, fq::adCurrency, fq::adBoolean,
                     fq::adBigInt, fq::adNumeric, fq::adDBDate, fq::adDBTime, fq::adDBTimeStamp,
                     fq::adVarWChar, fq::adLongVarWChar, fq::adChar, fq::adLongVarBinary, fq::adGUID};

// C reads the ISO forms only; German adds its own dates and numbers.
const fq::LocaleRules& rulesFor(std::size_t choice)
{
    static const fq::LocaleRules c(QLocale::c());
    static const fq::LocaleRules german(QLocale(QLocale::German, QLocale::Germany));
    return choice % 2 == 0 ? c : german;
}

// The same text as each kind of cell a recordset can hold.
QList<fq::Value> cellsFor(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<fq::Value> cells{fq::Value(text), fq::Value(bytes), fq::Value()};
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        cells << fq::Value(n);
    const double d = text.toDouble(&ok);
    if (ok)
        cells << fq::Value(d);
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int type = Types[data[0] % std::size(Types)];
    const fq::LocaleRules& rules = rulesFor(data[0] / std::size(Types));
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)).split('\n');
    QList<fq::Value> cells;
    std::string key;
    std::string collatorKey;
    std::u16string scratch;
    for (qsizetype i = 1; i < lines.size() && i < 4; ++i) {
        cells << cellsFor(lines[i]);
        // A text's key, from the table of weights or not, is the collator's.
        const std::string_view text(lines[i].constData(), static_cast<std::size_t>(lines[i].size()));
        key.clear();
        collatorKey.clear();
        rules.appendTextKey(text, key, scratch);
        rules.appendCollatorTextKey(text, collatorKey, scratch);
        if (key != collatorKey)
            std::abort();
    }
    fq::SortKeys keys;
    for (const fq::Value& cell : cells)
        keys.add(fq::plainSortKey(cell, type), rules);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        for (qsizetype j = i; j < cells.size(); ++j) {
            const int ab = fq::compareKeyBytes(keys[i], keys[j]);
            const int ba = fq::compareKeyBytes(keys[j], keys[i]);
            // Sorting relies on the order being antisymmetric.
            if ((ab < 0 && ba <= 0) || (ab > 0 && ba >= 0) || (ab == 0 && ba != 0))
                std::abort();
        }
    }
    try {
        const fq::Criterion criterion = fq::parseCriterion(QString::fromUtf8(lines[0]));
        for (const fq::Value& cell : cells)
            (void)fq::criterionMatches(criterion, cell, type, rules);
    } catch (const fq::Error&) {
        // A criterion that does not parse is reported to the user.
    }
    return 0;
}
