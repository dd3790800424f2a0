/*
 * Writes a recordset to disk as tab-separated text with a header line, and renders single values
 * in the same cell format. RsToText takes each row as cell views, appendCell turns each view into
 * UTF-8 by its storage tag, and ExportFile encodes and buffers the finished line. The file has to
 * be closed explicitly after the last line, since that writes out the rest of the buffer. A
 * std::exception ends in RsToText as a log entry, an optional callback and a false result.
 */
#include "data/TextExport.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/ErrorLog.h"
#include "data/Cursor.h"

#include <QFile>
#include <QStringConverter>

#include <cstring>

namespace fq {

namespace {

constexpr qint64 ProgressEveryRows = 50000;

QByteArray numberText(double d, const RegionalSettings& regional)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.3.
    // QByteArray::number writes a point whatever the locale, so the regional separator is put in
    // afterwards.
    QByteArray text = QByteArray::number(d, 'g', 15);
    if (regional.decimalSeparator != ".")
        text.replace('.', regional.decimalSeparator.toUtf8());
    return text;
}

// Appends one cell's text in UTF-8.
void appendCell(QByteArray& line, const CellView& cell, int adoType, const RegionalSettings& regional)
{
    switch (cell.tag) {
    case RowWriter::Null:
        return;
    // Booleans arrive as integers, so only the column type tells them apart; any nonzero value, 1
    // or -1, gives True.
    case RowWriter::Integer:
        if (adoType == adBoolean)
            line += cell.integer != 0 ? "True" : "False";
        else
            line += QByteArray::number(cell.integer);
        return;
    case RowWriter::Real:
        line += numberText(cell.real, regional);
        return;
    case RowWriter::Text:
        line.append(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
        return;
    case RowWriter::Blob:
        line += QByteArray(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size())).toHex().toUpper();
        return;
    }
}

void removeLineBreaks(QByteArray& line)
{
    if (line.contains('\r') || line.contains('\n')) {
        line.replace("\r", "");
        line.replace("\n", "");
    }
}

// Writes lines through a large buffer; raises fq::Error on a failed write.
class ExportFile {
public:
    explicit ExportFile(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error("Cannot write " + path + ": " + file_.errorString());
        utf8_ = QStringConverter::encodingForName(QStringConverter::nameForEncoding(QStringConverter::System))
                == QStringConverter::Utf8;
        buffer_.reserve(BufferSize + 65536);
    }

    void line(const QByteArray& utf8)
    {
        buffer_ += utf8_ ? utf8 : toLocal(QString::fromUtf8(utf8));
        buffer_ += "\r\n";
        if (buffer_.size() >= BufferSize)
            flush();
    }

    void close()
    {
        flush();
        file_.close();
        // Checked after the close, because QFile has a buffer of its own that may be written out
        // only then.
        if (file_.error() != QFileDevice::NoError)
            throw Error("Cannot write " + file_.fileName() + ": " + file_.errorString());
    }

private:
    void flush()
    {
        if (!buffer_.isEmpty() && file_.write(buffer_) != buffer_.size())
            throw Error("Cannot write " + file_.fileName() + ": " + file_.errorString());
        buffer_.clear();
    }

    static constexpr qsizetype BufferSize = 1 << 20;
    QFile file_;
    QByteArray buffer_;
    bool utf8_ = true;
};

} // namespace

QString exportText(const Value& value, int adoType, const RegionalSettings& regional)
{
    QByteArray out;
    // The value is packed by RowWriter and viewed again so that appendCell can serve both this
    // function and RsToText. Line breaks stay in here; only RsToText strips them.
    std::string bytes;
    RowWriter writer(bytes);
    writer.value(value);
    appendCell(out, viewCell(bytes.data(), bytes.data() + bytes.size(), 0), adoType, regional);
    return QString::fromUtf8(out);
}

bool RsToText(Recordset& recordset, const QString& path, const TextExportCallbacks& callbacks)
{
    // Declared outside the try block so that the handler can log the line being built when the
    // error came.
    QByteArray line;
    try {
        ExportFile file(path);
        const std::vector<Field>& fields = recordset.fields();
        for (const Field& field : fields)
            line += "\t" + field.name.toUtf8();
        line.remove(0, 1);
        file.line(line);

        std::vector<CellView> cells;
        qint64 rows = 0;
        if (!recordset.eof())
            recordset.moveFirst();
        while (!recordset.eof()) {
            line.clear();
            recordset.currentCells(cells);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                line += '\t';
                appendCell(line, cells[i], fields[i].type, callbacks.regional);
            }
            // Stripped before ExportFile adds its own line end, so one row stays one line: a cell
            // holding a, CR, LF, b is written as ab.
            removeLineBreaks(line);
            line.remove(0, 1);
            file.line(line);
            recordset.moveNext();
            // For 120000 rows the callback gets 50000 and 100000 here, and 120000 after the close.
            if (++rows % ProgressEveryRows == 0 && callbacks.progress)
                callbacks.progress(rows);
        }
        // A fetch that broke off early must not pass for a complete export.
        recordset.waitForFetch();
        file.close();
        if (callbacks.progress)
            callbacks.progress(rows);
        return true;
    } catch (const std::exception& e) {
        const QString description = QString::fromUtf8(e.what());
        LogError("Bas_ADO", "RsToText", description + "\r\n" + QString::fromUtf8(line));
        if (callbacks.reportError)
            callbacks.reportError(description);
        return false;
    }
}

} // namespace fq
