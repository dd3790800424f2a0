#pragma once

#include "codegen/GeneratedFile.h"
#include "codegen/Generators.h"
#include "common/Clock.h"
#include "common/Error.h"
#include "data/rows/Recordset.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace fqtest {

// The fixed "now" of every test that writes a stamp line: 2026/03/04 05:06:07.
inline constexpr fq::LocalDateTime FixedNow{2026, 3, 4, 5, 6, 7};
const fq::FixedClock& fixedClock();
// A generation context with the fixed clock, "/", ":" and "." separators, and
// the source tree's "ASP Libraries".
fq::GenerationContext fixedContext();

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// What a call that should fail raised: the description of its fq::Error, or
// empty text when it raised nothing.
template <typename Call>
QString failureOf(Call&& call)
{
    try {
        call();
    } catch (const fq::Error& e) {
        return e.description();
    }
    return {};
}

// Joins lines with CR LF after each one, the last included.
QByteArray crlfLines(const std::vector<QString>& lines);

// Byte-for-byte comparison with a readable line diff on failure.
::testing::AssertionResult sameBytes(const QByteArray& expected, const QByteArray& actual);

// The hand-written expected output of one generator case, kept as files under
// tests/golden/<generator>/<case>/ so that a template change shows as a diff of
// the files themselves. `generatorCase` is "<generator>/<case>".
QString goldenFolder(const QString& generatorCase);
// One file of a golden case; empty if it is missing, which the comparison then reports.
QByteArray goldenBytes(const QString& generatorCase, const QString& file);
// Every file of the golden case matches the file at the same relative path
// under `actualFolder` byte for byte, and no file is missing or extra there;
// `notCompared` names files of `actualFolder` that come from elsewhere.
// On a mismatch the files compared are copied to goldenActualFolder(), and
// the message gives the diff -ru command that shows every difference: an
// intended change becomes a copy to review, never one made by the test.
::testing::AssertionResult matchesGolden(const QString& generatorCase, const QString& actualFolder,
                                         const QStringList& notCompared = {});
// The same for rendered files, each path relative to the case's folder.
::testing::AssertionResult matchesGolden(const QString& generatorCase, const std::vector<fq::GeneratedFile>& files,
                                         const QStringList& notCompared = {});
// Where a mismatching case's files go: <build>/golden-actual/<generator>/<case>.
QString goldenActualFolder(const QString& generatorCase);

// Sets the program's default locale while it lives, then puts the old one back.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale previous_;
};

// The generator of that name; an unknown name fails the test.
const fq::GeneratorKind& generatorKind(const QString& name);

// An in-memory recordset with the given fields, no rows, and a source.
fq::Recordset fieldsRecordset(const std::vector<fq::Field>& fields, const QString& source);

} // namespace fqtest
