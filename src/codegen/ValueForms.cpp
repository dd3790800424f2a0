#include "codegen/ValueForms.h"

#include "codegen/Generators.h"
#include "common/Error.h"

namespace fq {

QString inVbString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            out += "\" & vbCrLf & \"";
            ++i;
        } else if (c == '\r') {
            out += "\" & vbCr & \"";
        } else if (c == '\n') {
            out += "\" & vbLf & \"";
        } else {
            out += c;
        }
    }
    return out;
}

QString inHtmlAttribute(const QString& value) { return QString(value).replace('"', "&quot;"); }

QString inUrlQuery(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '%':
            out += "%25";
            break;
        case '&':
            out += "%26";
            break;
        case '+':
            out += "%2B";
            break;
        case '#':
            out += "%23";
            break;
        case '"':
            out += "%22";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const std::vector<ValueForm>& valueForms()
{
    static const std::vector<ValueForm> forms = {
        {"InVb", [](const QString& v) { return inVbString(v); }},
        {"InAttribute", [](const QString& v) { return inHtmlAttribute(v); }},
        {"InAttributeInVb", [](const QString& v) { return inVbString(inHtmlAttribute(v)); }},
        {"InUrlInVb", [](const QString& v) { return inVbString(inUrlQuery(v)); }},
        {"InUrlInAttribute", [](const QString& v) { return inHtmlAttribute(inUrlQuery(v)); }},
        {"InUrlInAttributeInVb", [](const QString& v) { return inVbString(inHtmlAttribute(inUrlQuery(v))); }},
    };
    return forms;
}

namespace {

// A value as a message shows it: on one line, since the error log keeps a
// record's description on one.
QString shown(const QString& value) { return "\"" + QString(value).replace('\r', "\\r").replace('\n', "\\n") + "\""; }

// The script-block mark in value, or an empty text.
QString scriptMarkIn(const QString& value)
{
    if (value.contains("<%"))
        return "<%";
    if (value.contains("%>"))
        return "%>";
    return {};
}

[[noreturn]] void refuse(const GeneratorKind& kind, const QString& what, const QString& why)
{
    throw Error(kind.name + " cannot write " + what + ": " + why + ". Nothing was written.");
}

void requireNoScriptMark(const GeneratorKind& kind, const QString& what, const QString& value)
{
    const QString mark = scriptMarkIn(value);
    if (mark.isEmpty())
        return;
    refuse(kind, what,
           "it holds \"" + mark + "\", which would " + (mark == "<%" ? "open" : "end")
               + " a script block of the pages, and no form of it keeps them whole");
}

} // namespace

void requireValuesHaveForms(const GeneratorKind& kind, GeneratedCode code, const QString& connectionString,
                            const Recordset& recordset)
{
    for (const Field& field : recordset.fields()) {
        if (field.name.contains('\r') || field.name.contains('\n'))
            refuse(kind, "the field name " + shown(field.name),
                   "it holds a line break, which no line of the generated code can hold");
    }
    if (code != GeneratedCode::AspPages)
        return;
    // A name is told first: a source naming it holds its mark too.
    for (const Field& field : recordset.fields())
        requireNoScriptMark(kind, "the field name " + shown(field.name), field.name);
    requireNoScriptMark(kind, "the record source " + shown(recordset.source()), recordset.source());
    // The connection string is not shown: it may hold a password.
    requireNoScriptMark(kind, "the connection string", connectionString);
}

} // namespace fq
