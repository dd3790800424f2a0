#pragma once

#include "common/Clock.h"
#include "data/rows/Recordset.h"

#include <QString>

#include <functional>

namespace fq {

struct TextExportCallbacks {
    // Shows a failure to the user (the windows: a critical message box).
    std::function<void(const QString& description)> reportError;
    // Rows written so far; called now and then on long exports.
    std::function<void(qint64 rows)> progress;
    // Asked between rows: true ends the export with nothing reported or
    // logged, the target as it was and no .partial file left.
    std::function<bool()> stopRequested;
    RegionalSettings regional = RegionalSettings::system();
};

// Writes the recordset's rows to a tab-separated text file: a header line of
// field names, then one line per record from the first to the end, lines
// ended by CR LF, CR and LF inside values removed, tabs kept, a null as
// empty text. Walks the given recordset (pass a clone). The file is written
// beside the target and replaces it only when complete. On the first failure
// logs it ("Bas_ADO", "RsToText", description + CR LF + the line being
// built), reports it, and returns false: the target is as it was, and the
// lines written before the failure stay in PATH.partial, which the report
// names.
bool RsToText(Recordset& recordset, const QString& path, const TextExportCallbacks& callbacks = {});

// A value as the export writes it: numbers with the regional decimal
// separator, booleans as True or False, null as empty text.
QString exportText(const Value& value, int adoType, const RegionalSettings& regional);

} // namespace fq
