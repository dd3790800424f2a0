#include "export/TextExport.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/PartialFile.h"
#include "data/TypeCodes.h"
#include "data/rows/Cursor.h"

#include <QStringConverter>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace fq {

namespace {

constexpr qint64 ProgressEveryRows = 50000;
constexpr qint64 StopCheckEveryRows = 1024;

// The shortest digits that read back as the same double (std::to_chars
// without a precision), laid out as %.15g lays out a number, or as %.16g
// and %.17g for the digits that need them. Where 15 digits read back these
// are %.15g's own digits, so such files keep their bytes. A subnormal keeps
// %.15g's text wherever that reads back, as its 15 digits can be more than
// the shortest ("4.94065645841247e-324" for 5e-324).
std::size_t doubleText(char* text, std::size_t room, double d)
{
    if (!std::isfinite(d))
        return static_cast<std::size_t>(std::to_chars(text, text + room, d).ptr - text);
    if (d != 0 && std::fabs(d) < DBL_MIN) {
        const auto fifteen = std::to_chars(text, text + room, d, std::chars_format::general, 15);
        double back = 0;
        if (std::from_chars(text, fifteen.ptr, back).ec == std::errc() && back == d)
            return static_cast<std::size_t>(fifteen.ptr - text);
    }
    const auto scientific = std::to_chars(text, text + room, d, std::chars_format::scientific);
    const char* e = std::find(text, scientific.ptr, 'e');
    const auto digits = std::count_if(static_cast<const char*>(text), e, [](char c) { return c >= '0' && c <= '9'; });
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), scientific.ptr, exponent);
    // %g's rule, at a precision of 15 or the digits' count when larger.
    if (exponent >= -4 && exponent < std::max<int>(15, static_cast<int>(digits)))
        return static_cast<std::size_t>(std::to_chars(text, text + room, d, std::chars_format::fixed).ptr - text);
    return static_cast<std::size_t>(scientific.ptr - text);
}

// A single-precision value arrives widened to double: its own shortest
// digits (3.14159, not 3.1415901184082), unless 15 digits already gave it
// exactly, as for 0.5 or 1073741824.
double singleValue(double d)
{
    const auto single = static_cast<float>(d);
    if (!std::isfinite(d) || static_cast<double>(single) != d)
        return d;
    char text[32];
    double back = 0;
    const auto fifteen = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 15);
    if (std::from_chars(text, fifteen.ptr, back).ec == std::errc() && back == d)
        return d;
    const auto shortest = std::to_chars(text, text + sizeof text, single);
    std::from_chars(text, shortest.ptr, back);
    return back;
}

// The shortest text that reads back, as the regional settings show it.
void appendNumber(QByteArray& out, double d, int adoType, const RegionalSettings& regional)
{
    if (adoType == adSingle)
        d = singleValue(d);
    char text[32];
    const std::size_t length = doubleText(text, sizeof text, d);
    const qsizetype start = out.size();
    out.append(text, static_cast<qsizetype>(length));
    if (regional.decimalSeparator != ".") {
        const qsizetype dot = out.indexOf('.', start);
        if (dot >= 0)
            out.replace(dot, 1, regional.decimalSeparator.toUtf8());
    }
}

// Where in text, a decimal as a database writes it ("-12.50", "1.5E+10"),
// its point is; -1 when it has none or is no such number.
qsizetype decimalPoint(std::string_view text)
{
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    qsizetype point = -1;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && point < 0)
            point = static_cast<qsizetype>(i);
        else
            break;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const std::size_t exponent = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == exponent)
            return -1;
    }
    return digits && i == text.size() ? point : -1;
}

// Appends one cell's text in UTF-8.
void appendCell(QByteArray& line, const CellView& cell, int adoType, const RegionalSettings& regional, bool numberText)
{
    switch (cell.tag) {
    case RowWriter::Null:
        return;
    case RowWriter::Integer:
        if (adoType == adBoolean)
            line += cell.integer != 0 ? "True" : "False";
        else {
            char text[24];
            const auto result = std::to_chars(text, text + sizeof text, cell.integer);
            line.append(text, result.ptr - text);
        }
        return;
    case RowWriter::Real:
        appendNumber(line, cell.real, adoType, regional);
        return;
    case RowWriter::Text: {
        const qsizetype start = line.size();
        line.append(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
        // A decimal (or money) comes as the database's text, exact, its point a ".".
        if ((numberText || isDecimalType(adoType)) && regional.decimalSeparator != ".") {
            const qsizetype point = decimalPoint(std::string_view(cell.bytes.data(), cell.bytes.size()));
            if (point >= 0)
                line.replace(start + point, 1, regional.decimalSeparator.toUtf8());
        }
        return;
    }
    case RowWriter::Blob:
        line += QByteArray(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size())).toHex().toUpper();
        return;
    }
}

// Quotes the field that begins at start when it holds a comma, a quote or
// a line break, doubling its quotes; an empty text or blob becomes "" so
// that it differs from a null.
void quoteCsvField(QByteArray& line, qsizetype start, bool notNull)
{
    const qsizetype length = line.size() - start;
    if (length == 0) {
        if (notNull)
            line += "\"\"";
        return;
    }
    const char* p = line.constData() + start;
    if (std::none_of(p, p + length, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }))
        return;
    QByteArray quoted;
    quoted.reserve(length + 8);
    quoted += '"';
    for (qsizetype i = 0; i < length; ++i) {
        if (p[i] == '"')
            quoted += '"';
        quoted += p[i];
    }
    quoted += '"';
    line.truncate(start);
    line += quoted;
}

// Builds the lines straight into a large output buffer, written beside the
// target and moved over it once complete; raises fq::Error on a failed
// write. The line being built is kept for the error log.
class ExportFile {
public:
    ExportFile(const QString& path, const QStringList& readFiles, ExportFormat format)
        : csv_(format == ExportFormat::Csv)
    {
        if (path == StandardOutputPath)
            file_.emplace(PartialFile::StandardOutput());
        else
            file_.emplace(path, readFiles);
        // Values are stored as UTF-8: where the locale's encoding is UTF-8 too,
        // their bytes go out as they are. A CSV file is UTF-8 always.
        utf8_ = csv_ || toLocal(QString(QChar(0xE9))) == QByteArray("\xc3\xa9");
        buffer_.reserve(BufferSize + 65536);
    }

    // The line under construction; append to it, then endLine().
    QByteArray& line() { return buffer_; }
    void startLine() { lineStart_ = buffer_.size(); }

    // Every CR and LF inside the line is removed, so each record stays on one
    // line; a CSV line keeps them inside its quoted fields.
    void endLine()
    {
        const qsizetype length = buffer_.size() - lineStart_;
        char* p = buffer_.data() + lineStart_;
        if (!csv_
            && (std::memchr(p, '\r', static_cast<std::size_t>(length))
                || std::memchr(p, '\n', static_cast<std::size_t>(length)))) {
            const auto kept = std::remove_if(p, p + length, [](char c) { return c == '\r' || c == '\n'; });
            buffer_.truncate(lineStart_ + (kept - p));
        }
        if (!utf8_) {
            const QByteArray local = toLocal(QString::fromUtf8(buffer_.constData() + lineStart_, buffer_.size() - lineStart_));
            buffer_.truncate(lineStart_);
            buffer_ += local;
        }
        buffer_ += "\r\n";
        lineStart_ = buffer_.size();
        if (buffer_.size() >= BufferSize)
            flush();
    }

    QByteArray currentLine() const { return buffer_.mid(lineStart_); }

    void discard() { file_->discard(); }

    void commit()
    {
        flush();
        file_->commit();
    }

    // After a failure: the complete lines still buffered join the ones
    // already written, so the .partial file holds every line built before
    // the failure. Returns the .partial file's path, or empty text when it
    // holds nothing (and is removed).
    QString keepPartial()
    {
        try {
            flush();
        } catch (const Error&) {
            // The disk refused them; what reached it stays.
        }
        return file_->keepPartial();
    }

private:
    void flush()
    {
        const qsizetype pending = lineStart_;
        if (pending > 0)
            file_->write(buffer_.constData(), pending);
        buffer_.remove(0, pending);
        lineStart_ = 0;
    }

    static constexpr qsizetype BufferSize = 1 << 20;
    std::optional<PartialFile> file_;
    QByteArray buffer_;
    qsizetype lineStart_ = 0;
    bool csv_ = false;
    bool utf8_ = true;
};

} // namespace

QString exportedCellText(const Value& value, int adoType, const RegionalSettings& regional, bool numberText)
{
    QByteArray out;
    std::string bytes;
    RowWriter writer(bytes);
    writer.value(value);
    appendCell(out, viewCell(bytes.data(), bytes.data() + bytes.size(), 0), adoType, regional, numberText);
    return QString::fromUtf8(out);
}

void RsToText(Recordset& recordset, const QString& path, const TextExportOptions& options)
{
    std::optional<ExportFile> file;
    try {
        const bool csv = options.format == ExportFormat::Csv;
        const char separator = csv ? ',' : '\t';
        RegionalSettings regional = options.regional;
        if (csv)
            regional.decimalSeparator = ".";
        file.emplace(path, options.readFiles, options.format);
        const std::vector<Field>& fields = recordset.fields();
        file->startLine();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            QByteArray& line = file->line();
            if (i > 0)
                line += separator;
            const qsizetype start = line.size();
            line += fields[i].name.toUtf8();
            if (csv)
                quoteCsvField(line, start, true);
        }
        file->endLine();

        qint64 rows = 0;
        if (!recordset.eof())
            recordset.moveFirst();
        recordset.forEachRecord([&](const std::vector<CellView>& cells) {
            if (rows % StopCheckEveryRows == 0 && options.stop.stop_requested())
                throw Stopped();
            QByteArray& line = file->line();
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i > 0)
                    line += separator;
                const qsizetype start = line.size();
                appendCell(line, cells[i], fields[i].type, regional, fields[i].numberText);
                if (csv)
                    quoteCsvField(line, start, cells[i].tag != RowWriter::Null);
            }
            file->endLine();
            if (++rows % ProgressEveryRows == 0 && options.progress)
                options.progress(rows);
        });
        // A fetch that broke off early must not pass for a complete export,
        // nor one the stop ended (a stop also ends the fetch, so the rows may
        // simply have run out first).
        recordset.waitForFetch();
        if (options.stop.stop_requested())
            throw Stopped();
        file->commit();
        if (options.progress)
            options.progress(rows);
    } catch (const Stopped&) {
        // Asked for: the target stays as it was, and nothing of this export stays.
        if (file)
            file->discard();
        throw;
    } catch (const std::exception& e) {
        QString description = describe(e);
        QByteArray line = file ? file->currentLine() : QByteArray();
        const QString partial = file ? file->keepPartial() : QString();
        if (!partial.isEmpty())
            description += partialKeptNote(partial, path);
        throw TextExportFailure(description, std::move(line));
    }
}

} // namespace fq
