#include "codegen/AspEditSite.h"

#include "codegen/Templates.h"
#include "codegen/ValueForms.h"

namespace fq {

const std::vector<SitePage>& aspEditSitePages()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SitePage> pages = {
        {"Addnew.asp", "WriteAddnewPage"},
        {"Cancel.asp", "WriteCancelPage"},
        {"Default.asp", "WriteDefaultPage"},
        {"Delete.asp", "WriteDeletePage"},
        {"Edit.asp", "WriteEditPage"},
        {"Goto.asp", "WriteGotoPage"},
        {"MoveFirst.asp", "WriteMoveFirstPage"},
        {"MoveLast.asp", "WriteMoveLastPage"},
        {"MoveNext.asp", "WriteMoveNextPage"},
        {"MovePrevious.asp", "WriteMovePreviousPage"},
        {"Refresh.asp", "WriteRefreshPage"},
        {"Update.asp", "WriteUpdatePage"},
    };
    return pages;
}

std::vector<GeneratedFile> BuildASPEditForm(const GeneratorKind& kind, const QString& connectionString,
                                            const Recordset& clone, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    requireValuesHaveForms(kind, GeneratedCode::AspPages, connectionString, clone);
    const TemplateValues values = recordSourceValues(connectionString, clone);
    std::vector<GeneratedFile> files;
    for (const SitePage& page : aspEditSitePages())
        files.push_back(renderFile(page.fileName, kind.templatePath(page.fileName), values, context));
    return files;
}

} // namespace fq
