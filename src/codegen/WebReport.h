#pragma once

#include "codegen/GeneratedFile.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// The web report: one ASP page at target that lists every record of the
// record source in an HTML table, headed by the field names.
void BuildWebReport(const QString& connectionString, const Recordset& clone,
                    const QString& target, const GenerationContext& context = {});

} // namespace fq
