#include "codegen/AspSpreadsheet.h"
#include "codegen/Templates.h"

namespace fq {

namespace {

const QString EditTemplate = QStringLiteral("asp-spreadsheet-site/edit.asp.mustache");

// What edit.asp shows: the record source's values, "columns" (one per field
// and the action column), and for each field besides its index and name its
// "maxLength", its "size" as the regional figure, and which control it gets:
// a yes/no field a pair of radio buttons, long wide text a text area, any
// other type a text input. "page" is off when the script is rendered alone.
TemplateValues editPageValues(const QString& connectionString, const Recordset& clone,
                              const GenerationContext& context, bool page)
{
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("stamp", templateText(versionedHtmlStampLine(context)));
    values.set("page", templateFlag(page));
    values.set("columns", templateNumber(clone.fieldCount() + 1));
    TemplateList fields;
    for (int i = 0; i < clone.fieldCount(); ++i) {
        const Field& field = clone.field(i);
        TemplateValues value = fieldValues(clone, i);
        value.set("maxLength", templateNumber(field.definedSize));
        value.set("size", templateText(sheetSizeFigure(field.definedSize, context.regional)));
        value.set("radioButtons", templateFlag(field.type == adBoolean));
        value.set("textArea", templateFlag(field.type == adLongVarWChar));
        value.set("textInput", templateFlag(field.type != adBoolean && field.type != adLongVarWChar));
        fields.push_back(value);
    }
    values.set("fields", fields);
    return values;
}

} // namespace

void WriteSheetEditPage(const QString& connectionString, const Recordset& clone, const QString& folder,
                        const GenerationContext& context)
{
    writeTemplate(pathInFolder(folder, "edit.asp"), EditTemplate,
                  editPageValues(connectionString, clone, context, true), context);
}

void WriteSheetEditScript(GeneratedFile& out, const Recordset& clone)
{
    const GenerationContext builtIn;
    const QString script = renderTemplate(EditTemplate, editPageValues({}, clone, builtIn, false), builtIn);
    // Every LF ends a line; the text ends with one.
    QStringList lines = script.split('\n');
    lines.removeLast();
    for (const QString& line : lines)
        out.line(line);
}

} // namespace fq
