#include "codegen/VbEditForm.h"

#include "codegen/Templates.h"
#include "codegen/ValueForms.h"
#include "common/Error.h"

namespace fq {

namespace {

// Top of field row i, in twips.
QString fieldRowTop(int i)
{
    return QString::number(480 * i + 240);
}

// Top is a 16-bit number in the form file, so the 69th field's row (Top 32880)
// cannot be laid out. The field count is known before anything is rendered,
// so a form that cannot be laid out never touches the file.
void requireFieldRowsFit(int fieldCount)
{
    if (fieldCount > EditFormMaxFields) {
        throw Error("An edit form holds at most " + QString::number(EditFormMaxFields)
                    + " fields; this record source has " + QString::number(fieldCount) + ".");
    }
}

// Each field's row: the field, its row's top, and its edit box's longest
// text (the field's defined size).
TemplateList fieldRows(const Recordset& recordset)
{
    TemplateList rows;
    for (int i = 0; i < recordset.fieldCount(); ++i) {
        TemplateValues row = fieldValues(recordset, i);
        row.set("top", templateText(fieldRowTop(i)));
        row.set("maxLength", templateNumber(recordset.field(i).definedSize));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

std::vector<GeneratedFile> ExportVisualBasicEditForm(const GeneratorKind& kind, const QString& connectionString,
                                                     const Recordset& clone, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    requireValuesHaveForms(kind, GeneratedCode::VisualBasicForm, connectionString, clone);
    requireFieldRowsFit(clone.fieldCount());
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("fields", fieldRows(clone));
    values.set("stamp", templateText(formStampLine(context)));
    return {renderFile(kind.fileName, kind.templatePath(kind.fileName), values, context)};
}

} // namespace fq
