#pragma once

#include "codegen/Generators.h"
#include "data/rows/Recordset.h"

#include <QString>

#include <vector>

namespace fq {

// The spreadsheet site's nine pages, in the order they are rendered and
// written; general.asp and ado.asp from "ASP Libraries" follow them.
const std::vector<SitePage>& aspSpreadsheetSitePages();

// Renders asp-spreadsheet-site, for a folder target: the nine pages, each
// from its template with the record source's values and the stamp line
// (edit.asp, the one page built from the fields, from a view model of its
// own), then general.asp and ado.asp as "ASP Libraries" holds them. A
// missing library file raises "File not found".
std::vector<GeneratedFile> BuildASPSpreadsheet(const GeneratorKind& kind, const QString& connectionString,
                                               const Recordset& clone, const GenerationContext& context);

// The end of edit.asp alone: the browser script for highlighting and
// keyboard moves, and the closing lines that store the recordset back, as
// CR LF lines. It comes from the built-in edit.asp template, the page before
// it left out.
QByteArray renderSheetEditScript(const GeneratorKind& kind, const Recordset& clone);

// A field's defined size / 10 as the shortest decimal numeral, with the
// regional decimal separator: the size attribute of the edit page's inputs.
QString sheetSizeFigure(qint64 definedSize, const RegionalSettings& regional);

// The folder "ASP Libraries" whose general.asp and ado.asp every spreadsheet
// site receives: the context's folder when one is given, else the one beside
// the program, else the one in the installed data folder.
QString aspLibrariesFolder(const GenerationContext& context);

} // namespace fq
