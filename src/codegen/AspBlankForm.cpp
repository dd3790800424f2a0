#include "codegen/AspBlankForm.h"

#include "codegen/Templates.h"
#include "codegen/ValueForms.h"

namespace fq {

std::vector<GeneratedFile> BuildASPBlankForm(const GeneratorKind& kind, const QString& connectionString,
                                             const Recordset& clone, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    requireValuesHaveForms(kind, GeneratedCode::AspPages, connectionString, clone);
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(htmlStampLine(context)));
    // Both pages show the same values; save.asp, known as WriteSavePage, comes second.
    return {renderFile(kind.fileName, kind.templatePath(kind.fileName), values, context),
            renderFile("save.asp", kind.templatePath("save.asp"), values, context)};
}

} // namespace fq
