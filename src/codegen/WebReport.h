#pragma once

#include "codegen/Generators.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// Renders web-report: one ASP page (Report.asp) that lists every record of
// the record source in an HTML table, headed by the field names.
std::vector<GeneratedFile> BuildWebReport(const GeneratorKind& kind, const QString& connectionString,
                                          const Recordset& clone, const GenerationContext& context);

} // namespace fq
