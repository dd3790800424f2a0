#pragma once

#include "data/rows/Recordset.h"

#include <QString>

#include <vector>

namespace fq {

struct GeneratorKind;

// The connection string, the record source and each field's name come from
// the data source and may hold any character. Each is written in the form
// the place it stands in needs, so that the generated code reads it back
// exactly. A value without the characters a form changes is written as it
// is.

// Inside a double-quoted Visual Basic or VBScript string (every line of a
// form file, every line inside <% %>): a '"' is doubled, and a line break
// leaves the string and joins the next line's text to it, as
// " & vbCrLf & " for CR LF, " & vbCr & " for a lone CR and " & vbLf & " for
// a lone LF.
QString inVbString(const QString& value);

// Inside a double-quoted HTML attribute value: a '"' is &quot;.
QString inHtmlAttribute(const QString& value);

// Inside a URL's query: '%', '&', '+', '#' and '"' as %25, %26, %2B, %23 and
// %22, so the page that reads the query gets the value back whole; every
// other character, a blank too, as it is.
QString inUrlQuery(const QString& value);

// The forms a template can ask for: the value's own key gives it as it is
// (HTML text and comments), and the key followed by a form's suffix gives it
// in that form. A suffix names the places from the innermost out:
// "InUrlInAttributeInVb" is a URL's query inside an HTML attribute inside a
// VBScript string.
struct ValueForm {
    const char* suffix;
    QString (*write)(const QString& value);
};
const std::vector<ValueForm>& valueForms();

// What a generator's files are: form files, or ASP pages, whose script
// blocks a "<%" or "%>" in a value would open or end.
enum class GeneratedCode { VisualBasicForm, AspPages };

// Raises, naming the generator and the value, when a value has no form
// that its places could hold: a line break in a field's name (a name stands
// where no string can be joined, such as a form's property line), or for
// ASP pages a "<%" or "%>" in any value. Generators call it before they
// render anything.
void requireValuesHaveForms(const GeneratorKind& kind, GeneratedCode code, const QString& connectionString,
                            const Recordset& recordset);

} // namespace fq
