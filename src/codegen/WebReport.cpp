/*
 * Fills a single page template with the record source's values and a stamp line, after checking
 * the inputs.
 */
#include "codegen/WebReport.h"

#include "codegen/Templates.h"
#include "codegen/ValueForms.h"

namespace fq {

std::vector<GeneratedFile> BuildWebReport(const GeneratorKind& kind, const QString& connectionString,
                                          const Recordset& clone, const GenerationContext& context)
{
    // Neither check returns anything used here, so only an exception stops the rendering below.
    requireWindows1252Inputs(connectionString, clone);
    requireValuesHaveForms(kind, GeneratedCode::AspPages, connectionString, clone);
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(htmlStampLine(context)));
    // The kind's one file name both selects the template and names the result.
    return {renderFile(kind.fileName, kind.templatePath(kind.fileName), values, context)};
}

} // namespace fq
