#pragma once

#include "data/Field.h"

#include <QByteArray>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// The packed row format, shared by the row store, the sort and the export.
//
// Packs one row's cells into a byte string: per cell a tag byte, then the
// value. No heap object per cell, so a million rows cost about their data.
class RowWriter {
public:
    enum Tag : char { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

    explicit RowWriter(std::string& bytes) : bytes_(bytes) {}
    void null() { bytes_.push_back(Null); }
    void integer(qint64 v);
    void real(double v);
    void text(std::string_view utf8);
    void blob(std::string_view bytes);
    void value(const Value& v);

private:
    void withLength(Tag tag, std::string_view data);
    std::string& bytes_;
};

// A cell as it is stored, without copying: for writers that stream many rows.
struct CellView {
    RowWriter::Tag tag = RowWriter::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view bytes;  // Text (UTF-8) or Blob
};

// Reads the cell at ordinal from a packed row.
Value readCell(const char* row, const char* end, int ordinal);
CellView viewCell(const char* row, const char* end, int ordinal);
Value cellValue(const CellView& cell);
// Every cell of a packed row, in one pass.
void viewCells(const char* row, const char* end, std::vector<CellView>& cells);

} // namespace fq
