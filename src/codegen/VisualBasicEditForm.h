#pragma once

#include "codegen/GeneratedFile.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// The most fields an edit form can lay out: field rows are placed in 16-bit
// twips, and the row of a 69th field would lie beyond 32767.
inline constexpr int EditFormMaxFields = 68;

// Writes a Visual Basic 6 form file at path that shows one record of the
// record source at a time: a caption box and a bound edit box per field, a
// scroll bar, a record counter and buttons to move, add, update, cancel,
// delete and find; the text is the template vb-edit-form/Form1.frm.mustache.
// More than EditFormMaxFields fields fail before the file is opened.
void ExportVisualBasicEditForm(const QString& connectionString, const Recordset& clone,
                               const QString& path, const GenerationContext& context = {});

} // namespace fq
