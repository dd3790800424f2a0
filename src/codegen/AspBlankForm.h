#pragma once

#include "codegen/GeneratedFile.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// The blank entry form: an HTML page at target with one text box per field,
// then save.asp beside it, which adds the posted values as a new record.
void BuildASPBlankForm(const QString& connectionString, const Recordset& clone,
                       const QString& target, const GenerationContext& context = {});

// save.asp in folder: opens the record source and adds one record from the
// posted txtfield0 .. txtfield(n-1).
void WriteSavePage(const QString& connectionString, const Recordset& recordset,
                   const QString& folder, const GenerationContext& context = {});

} // namespace fq
