#pragma once

#include "common/Clock.h"
#include "common/Error.h"
#include "data/rows/Recordset.h"

#include <QString>
#include <QStringList>

#include <QByteArray>

#include <functional>
#include <stop_token>

namespace fq {

// Text: the tab-separated file below, the default. Csv: RFC 4180, which
// reads back: fields holding a comma, a quote, CR or LF quoted with their
// quotes doubled, line breaks kept, UTF-8 whatever the locale, numbers
// with a "." whatever the regional settings, an empty text or blob as ""
// and a null as an empty field.
enum class ExportFormat { Text, Csv };

// The path that names the standard output.
inline const QString StandardOutputPath = QStringLiteral("-");

struct TextExportOptions {
    ExportFormat format = ExportFormat::Text;
    // Rows written so far; called now and then on long exports.
    std::function<void(qint64 rows)> progress;
    // Asked between rows: a stop ends the export with fq::Stopped, the
    // target as it was and no .partial file left.
    std::stop_token stop;
    RegionalSettings regional = RegionalSettings::system();
    // The database files being read (filesReadBy): the export refuses to
    // write over any of them or their companions.
    QStringList readFiles;
};

// A failed export: what() is the description a user sees, naming the
// .partial file where lines were kept; line is the line being built.
class TextExportFailure : public Error {
public:
    TextExportFailure(const QString& description, QByteArray line)
        : Error(description), line(std::move(line)) {}
    // The error log's record of it: the description, CR LF, the line.
    QString logText() const { return description() + "\r\n" + QString::fromUtf8(line); }

    QByteArray line;
};

// Writes the recordset's rows to a tab-separated text file: a header line of
// field names, then one line per record from the first to the end, lines
// ended by CR LF, CR and LF inside values removed, tabs kept, a null as
// empty text. Walks the given recordset (pass a clone). The file is written
// aside (PartialFile) and replaces the target only when complete. The first
// failure raises TextExportFailure, which callers log as ("Bas_ADO",
// "RsToText", logText()): the target is as it was, and the lines written
// before the failure stay in PATH.partial, which the description names
// (only when there are such lines). The path "-" (StandardOutputPath) is
// the standard output, written straight through.
void RsToText(Recordset& recordset, const QString& path, const TextExportOptions& options = {});

// A value as the export writes it: numbers with the fewest digits that read
// back as the same value (a single as a single) and the regional decimal
// separator, booleans as True or False, null as empty text. A decimal's text,
// or any text of a numberText field (Field::numberText), gets that separator too.
QString exportedCellText(const Value& value, int adoType, const RegionalSettings& regional, bool numberText = false);

} // namespace fq
