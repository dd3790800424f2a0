#include "codegen/VbLookupForm.h"

#include "codegen/Templates.h"
#include "codegen/ValueForms.h"

namespace fq {

namespace {

// Each field, and its column header's number, which counts from 1.
TemplateList columnHeaders(const Recordset& recordset)
{
    TemplateList columns;
    for (int i = 0; i < recordset.fieldCount(); ++i) {
        TemplateValues column = fieldValues(recordset, i);
        column.set("column", templateNumber(i + 1));
        columns.push_back(column);
    }
    return columns;
}

// Field 0 is a list item's text; every further field becomes one of its
// sub-items, at the field's own index.
TemplateList subItems(const Recordset& recordset)
{
    TemplateList items;
    for (int i = 1; i < recordset.fieldCount(); ++i)
        items.push_back(fieldValues(recordset, i));
    return items;
}

} // namespace

std::vector<GeneratedFile> ExportVisualBasicLookupForm(const GeneratorKind& kind, const QString& connectionString,
                                                       const Recordset& clone, const GenerationContext& context)
{
    requireWindows1252Inputs(connectionString, clone);
    requireValuesHaveForms(kind, GeneratedCode::VisualBasicForm, connectionString, clone);
    TemplateValues values = recordSourceValues(connectionString, clone);
    values.set("fieldCount", templateNumber(clone.fieldCount()));
    values.set("fields", columnHeaders(clone));
    values.set("subItems", subItems(clone));
    values.set("stamp", templateText(formStampLine(context)));
    return {renderFile(kind.fileName, kind.templatePath(kind.fileName), values, context)};
}

} // namespace fq
