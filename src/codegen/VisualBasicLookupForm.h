#pragma once

#include "codegen/GeneratedFile.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// Writes a Visual Basic 6 form file at path that lists every record of the
// record source in a report-view list, one column per field, sortable by
// column, with a popup menu for the list's font and grid lines; the text is
// the template vb-lookup-form/Form1.frm.mustache.
void ExportVisualBasicLookupForm(const QString& connectionString, const Recordset& clone,
                                 const QString& path, const GenerationContext& context = {});

} // namespace fq
