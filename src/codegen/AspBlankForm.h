#pragma once

#include "codegen/Generators.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// Renders asp-blank-form: the blank entry form, an HTML page (default.htm)
// with one text box per field, then save.asp beside it, which opens the
// record source and adds one record from the posted txtfield0 ..
// txtfield(n-1). Both carry the stamp line.
std::vector<GeneratedFile> BuildASPBlankForm(const GeneratorKind& kind, const QString& connectionString,
                                             const Recordset& clone, const GenerationContext& context);

} // namespace fq
