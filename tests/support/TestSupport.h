#pragma once

#include "codegen/GeneratedFile.h"
#include "common/Clock.h"
#include "data/Recordset.h"

#include <QByteArray>
#include <QString>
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

// Joins lines with CR LF after each one, the last included.
QByteArray crlfLines(const std::vector<QString>& lines);

// Byte-for-byte comparison with a readable line diff on failure.
::testing::AssertionResult sameBytes(const QByteArray& expected, const QByteArray& actual);

// An in-memory recordset with the given fields, no rows, and a source.
fq::Recordset fieldsRecordset(const std::vector<fq::Field>& fields, const QString& source);

} // namespace fqtest
