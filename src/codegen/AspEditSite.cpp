#include "codegen/AspEditSite.h"

#include "codegen/Templates.h"

namespace fq {

namespace {

// Every page gets the same values: the connection string and the record
// source (only Default.asp shows them) and the fields (Edit.asp and
// Update.asp loop over them).
void writePage(const QString& page, const QString& connectionString, const Recordset& clone,
               const QString& folder, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    writeTemplate(pathInFolder(folder, page), "asp-edit-site/" + page + ".mustache",
                  recordSourceValues(connectionString, clone), context);
}

} // namespace

// No page of this site carries a stamp line; the context says where the
// pages go before they are moved into place.
void BuildASPEditForm(const QString& connectionString, const Recordset& clone,
                      const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);

    WriteAddnewPage(connectionString, clone, target, context);
    WriteCancelPage(connectionString, clone, target, context);
    WriteDefaultPage(connectionString, clone, target, context);
    WriteDeletePage(connectionString, clone, target, context);
    WriteEditPage(connectionString, clone, target, context);
    WriteGotoPage(connectionString, clone, target, context);
    WriteMoveFirstPage(connectionString, clone, target, context);
    WriteMoveLastPage(connectionString, clone, target, context);
    WriteMoveNextPage(connectionString, clone, target, context);
    WriteMovePreviousPage(connectionString, clone, target, context);
    WriteRefreshPage(connectionString, clone, target, context);
    WriteUpdatePage(connectionString, clone, target, context);
}

void WriteAddnewPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Addnew.asp", connectionString, clone, folder, context);
}

void WriteCancelPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Cancel.asp", connectionString, clone, folder, context);
}

void WriteDefaultPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Default.asp", connectionString, clone, folder, context);
}

void WriteDeletePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Delete.asp", connectionString, clone, folder, context);
}

void WriteEditPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Edit.asp", connectionString, clone, folder, context);
}

void WriteGotoPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Goto.asp", connectionString, clone, folder, context);
}

void WriteMoveFirstPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("MoveFirst.asp", connectionString, clone, folder, context);
}

void WriteMoveLastPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("MoveLast.asp", connectionString, clone, folder, context);
}

void WriteMoveNextPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("MoveNext.asp", connectionString, clone, folder, context);
}

void WriteMovePreviousPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("MovePrevious.asp", connectionString, clone, folder, context);
}

void WriteRefreshPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Refresh.asp", connectionString, clone, folder, context);
}

void WriteUpdatePage(const QString& connectionString, const Recordset& clone, const QString& folder,
                     const GenerationContext& context)
{
    writePage("Update.asp", connectionString, clone, folder, context);
}

} // namespace fq
