#pragma once

#include "codegen/Generators.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// The most fields an edit form can lay out: field rows are placed in 16-bit
// twips, and the row of a 69th field would lie beyond 32767.
inline constexpr int EditFormMaxFields = 68;

// Renders vb-edit-form, a Visual Basic 6 form file (Form1.frm) that shows
// one record of the record source at a time: a caption box and a bound edit
// box per field, a scroll bar, a record counter and buttons to move, add,
// update, cancel, delete and find. More than EditFormMaxFields fields raise.
std::vector<GeneratedFile> ExportVisualBasicEditForm(const GeneratorKind& kind, const QString& connectionString,
                                                     const Recordset& clone, const GenerationContext& context);

} // namespace fq
