/*
 * Packs a row's values into one byte string and reads them back. Each cell is a tag byte followed
 * by nothing, eight raw bytes, or a four-byte length and that many bytes. No table of offsets is
 * kept, so reaching a cell means stepping over those before it. Reading goes through a view that
 * points into the packed row, and only turning the view into a value copies the bytes.
 */
#include "data/rows/RowFormat.h"

#include <cstring>

namespace fq {

void RowWriter::integer(qint64 v)
{
    bytes_.push_back(Integer);
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void RowWriter::real(double v)
{
    bytes_.push_back(Real);
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void RowWriter::withLength(Tag tag, std::string_view data)
{
    const auto length = static_cast<quint32>(data.size());
    bytes_.push_back(tag);
    bytes_.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes_.append(data);
}

void RowWriter::text(std::string_view utf8) { withLength(Text, utf8); }

void RowWriter::blob(std::string_view bytes) { withLength(Blob, bytes); }

void RowWriter::value(const Value& v)
{
    // A null of whatever type becomes the bare Null tag, so its type is lost.
    if (v.isNull() || !v.isValid()) {
        null();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // A bool comes back as the integer 0 or 1.
    case QMetaType::Bool:
        integer(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        real(v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        blob(std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
        return;
    }
    // Any other type is kept as its string form and reads back as text.
    default: {
        const QByteArray t = v.toString().toUtf8();
        text(std::string_view(t.constData(), static_cast<std::size_t>(t.size())));
        return;
    }
    }
}

namespace {

// Must agree with what the writer appends, or every later cell is misread. The text abc takes 1 +
// 4 + 3 = 8 bytes.
std::size_t cellSize(const char* p)
{
    switch (*p) {
    case RowWriter::Null:
        return 1;
    case RowWriter::Integer:
    case RowWriter::Real:
        return 1 + 8;
    default: {
        quint32 length;
        std::memcpy(&length, p + 1, sizeof length);
        return 1 + sizeof length + length;
    }
    }
}

} // namespace

namespace {

CellView decodeCell(const char* p)
{
    CellView cell;
    cell.tag = static_cast<RowWriter::Tag>(*p);
    switch (cell.tag) {
    case RowWriter::Integer:
        // Copied because the tag byte leaves the number unaligned.
        std::memcpy(&cell.integer, p + 1, sizeof cell.integer);
        break;
    case RowWriter::Real:
        std::memcpy(&cell.real, p + 1, sizeof cell.real);
        break;
    case RowWriter::Text:
    case RowWriter::Blob: {
        quint32 length;
        std::memcpy(&length, p + 1, sizeof length);
        cell.bytes = std::string_view(p + 1 + sizeof length, length);
        break;
    }
    default:
        break;
    }
    return cell;
}

} // namespace

CellView viewCell(const char* row, const char* end, int ordinal)
{
    const char* p = row;
    for (int i = 0; i < ordinal && p < end; ++i)
        p += cellSize(p);
    // An ordinal past the last cell gives a Null view, as a stored null does.
    return p < end ? decodeCell(p) : CellView{};
}

void viewCells(const char* row, const char* end, std::vector<CellView>& cells)
{
    // Keeps the vector's capacity, so one vector can serve row after row.
    cells.clear();
    for (const char* p = row; p < end; p += cellSize(p))
        cells.push_back(decodeCell(p));
}

Value cellValue(const CellView& cell)
{
    switch (cell.tag) {
    case RowWriter::Integer:
        return Value(cell.integer);
    case RowWriter::Real:
        return Value(cell.real);
    case RowWriter::Text:
        // Copies the bytes, so the value outlives the row.
        return Value(QString::fromUtf8(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size())));
    case RowWriter::Blob:
        return Value(QByteArray(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size())));
    default:
        return {};
    }
}

Value readCell(const char* row, const char* end, int ordinal)
{
    return cellValue(viewCell(row, end, ordinal));
}

} // namespace fq
