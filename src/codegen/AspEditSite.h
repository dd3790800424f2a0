#pragma once

#include "codegen/GeneratedFile.h"
#include "data/rows/Recordset.h"

#include <QString>

namespace fq {

// The record-editor site: twelve ASP pages written into an existing folder,
// in the order below. Default.asp keeps the open recordset in the session;
// Edit.asp shows its current record; the others act on it and redirect back.
// The pages carry no stamp line. The first failure ends the run; through
// runGenerator the site is then written not at all (see GeneratedFiles).
void BuildASPEditForm(const QString& connectionString, const Recordset& clone,
                      const QString& target, const GenerationContext& context = {});

// The twelve page writers, each writing folder + "/" + its page's name from
// the template asp-edit-site/<name>.mustache. Each raises before writing when
// an input is outside Windows-1252.
void WriteAddnewPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteCancelPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteDefaultPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteDeletePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteEditPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteGotoPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteMoveFirstPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteMoveLastPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteMoveNextPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteMovePreviousPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteRefreshPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);
void WriteUpdatePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context);

} // namespace fq
