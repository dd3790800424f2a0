#pragma once

#include "codegen/Generators.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// Renders vb-lookup-form, a Visual Basic 6 form file (Form1.frm) that lists
// every record of the record source in a report-view list, one column per
// field, sortable by column, with a popup menu for the list's font and grid
// lines.
std::vector<GeneratedFile> ExportVisualBasicLookupForm(const GeneratorKind& kind, const QString& connectionString,
                                                       const Recordset& clone, const GenerationContext& context);

} // namespace fq
