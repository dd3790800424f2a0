#include "codegen/AspBlankForm.h"

#include "codegen/Templates.h"

#include <QFileInfo>

namespace fq {

void BuildASPBlankForm(const QString& connectionString, const Recordset& clone,
                       const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(htmlStampLine(context)));
    writeTemplate(target, "asp-blank-form/default.htm.mustache", values, context);

    // The page's folder: the path less its last component ("." for a bare name).
    WriteSavePage(connectionString, clone.clone(), QFileInfo(target).path(), context);
}

void WriteSavePage(const QString& connectionString, const Recordset& recordset,
                   const QString& folder, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, recordset);
    TemplateValues values = recordSourceValues(connectionString, recordset);
    values.set("stamp", templateText(htmlStampLine(context)));
    writeTemplate(pathInFolder(folder, "save.asp"), "asp-blank-form/save.asp.mustache", values, context);
}

} // namespace fq
