#include "codegen/WebReport.h"

#include "codegen/Templates.h"

namespace fq {

void BuildWebReport(const QString& connectionString, const Recordset& clone,
                    const QString& target, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(htmlStampLine(context)));
    writeTemplate(target, "web-report/Report.asp.mustache", values, context);
}

} // namespace fq
