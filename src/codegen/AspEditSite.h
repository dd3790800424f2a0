#pragma once

#include "codegen/Generators.h"
#include "data/rows/Recordset.h"

#include <QString>

#include <vector>

namespace fq {

// The record-editor site's twelve ASP pages, in the order they are rendered
// and written. Default.asp keeps the open recordset in the session; Edit.asp
// shows its current record; the others act on it and redirect back.
const std::vector<SitePage>& aspEditSitePages();

// Renders asp-edit-site: the twelve pages, for a folder target. Every page
// gets the same values, the connection string and the record source (only
// Default.asp shows them) and the fields (Edit.asp and Update.asp loop over
// them); none carries a stamp line.
std::vector<GeneratedFile> BuildASPEditForm(const GeneratorKind& kind, const QString& connectionString,
                                            const Recordset& clone, const GenerationContext& context);

} // namespace fq
