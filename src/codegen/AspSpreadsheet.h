#pragma once

#include "codegen/GeneratedFile.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// The spreadsheet site: nine pages written into the folder target, each
// rendered from its template (asp-spreadsheet-site/<page>.mustache), then
// general.asp and ado.asp copied from "ASP Libraries" (aspLibrariesFolder).
void BuildASPSpreadsheet(const QString& connectionString, const Recordset& clone,
                         const QString& target, const GenerationContext& context = {});

// The page writers, in the order BuildASPSpreadsheet calls them. Each writes
// folder/<its page> whole.
void WriteSheetAddnewPage(const QString& connectionString, const Recordset& clone,
                          const QString& folder, const GenerationContext& context = {});
void WriteSheetDefaultPage(const QString& connectionString, const Recordset& clone,
                           const QString& folder, const GenerationContext& context = {});
void WriteSheetDeletePage(const QString& connectionString, const Recordset& clone,
                          const QString& folder, const GenerationContext& context = {});
// edit.asp, the one page built from the fields.
void WriteSheetEditPage(const QString& connectionString, const Recordset& clone,
                        const QString& folder, const GenerationContext& context = {});
void WriteSheetFindPage(const QString& connectionString, const Recordset& clone,
                        const QString& folder, const GenerationContext& context = {});
void WriteSheetSortPage(const QString& connectionString, const Recordset& clone,
                        const QString& folder, const GenerationContext& context = {});
void WriteSheetDatabasePage(const QString& connectionString, const Recordset& clone,
                            const QString& folder, const GenerationContext& context = {});
void WriteSheetRefreshPage(const QString& connectionString, const Recordset& clone,
                           const QString& folder, const GenerationContext& context = {});
void WriteSheetUpdatePage(const QString& connectionString, const Recordset& clone,
                          const QString& folder, const GenerationContext& context = {});

// The end of edit.asp alone: the browser script for highlighting and
// keyboard moves, and the closing lines that store the recordset back. It
// comes from the built-in edit.asp template, the page before it left out,
// and is written into out, which the caller closes.
void WriteSheetEditScript(GeneratedFile& out, const Recordset& clone);

// A field's defined size / 10 as the shortest decimal numeral, with the
// regional decimal separator: the size attribute of the edit page's inputs.
QString sheetSizeFigure(qint64 definedSize, const RegionalSettings& regional);

} // namespace fq
