#pragma once

#include "codegen/GeneratedFile.h"

#include <kainjow/mustache.hpp>

#include <QString>
#include <QStringList>

#include <vector>

namespace fq {

// The values a template renders: objects, lists, texts and flags.
using TemplateValues = kainjow::mustache::data;
using TemplateList = kainjow::mustache::list;

// Where the templates come from: the program's own, built in as resources
// under :/templates, each overridden by a file of the same relative path in
// the user's template folder. A template the folder does not hold comes from
// the program.
class TemplateSet {
public:
    // An empty folder: the built-in templates alone. A folder given that is
    // not one raises, so a misspelt --templates never passes unnoticed.
    explicit TemplateSet(QString overrideFolder = {});

    struct Template {
        QString relativePath;  // vb-edit-form/Form1.frm.mustache
        QString text;          // line ends as LF
        QString origin;        // the override's path, or "built-in"
        bool overridden = false;
    };

    Template load(const QString& relativePath) const;

    // Every template in effect, in the order of builtInPaths().
    std::vector<Template> inEffect() const;

    // Files in the override folder that no built-in template has: they
    // override nothing, most likely a misspelt name.
    QStringList strayOverrides() const;

    const QString& overrideFolder() const { return folder_; }

    // Every built-in template's relative path, sorted.
    static QStringList builtInPaths();

private:
    QString folder_;
};

// Renders a template with the values. Raises, naming the template's file and
// line, when the template is broken (an unclosed or unopened section, an
// unclosed tag) or names a value the generator does not give. Nothing is
// written by a render, so a broken template touches no file.
QString renderTemplate(const QString& relativePath, const TemplateValues& values,
                       const GenerationContext& context);

// Renders the template whole into the file at path: each LF becomes CR LF
// and the text Windows-1252. A failure to render or to encode raises.
GeneratedFile renderFile(const QString& path, const QString& relativePath, const TemplateValues& values,
                         const GenerationContext& context);

// Writes the built-in templates under folder as a starting point for
// overrides. A file already there is the user's and is left as it is; the
// paths kept are returned.
QStringList exportBuiltInTemplates(const QString& folder);

// A value from the data source under key, as it is, and under key + each
// suffix of valueForms() in that form: "name", "nameInVb",
// "nameInUrlInAttribute", ...
void setValueAndForms(TemplateValues& values, const std::string& key, const QString& value);

// One field as every template sees it: "index" (from 0), "name" with its
// forms (setValueAndForms), "typeCode" (the field's type number) and
// "definedSize". Generators add their own.
TemplateValues fieldValues(const Recordset& recordset, int index);

// What most templates show: "connectionString" and "recordSource", each
// with its forms, and "fields", each field's fieldValues.
TemplateValues recordSourceValues(const QString& connectionString, const Recordset& recordset);

// A number as a template value.
inline TemplateValues templateNumber(long long n) { return TemplateValues(std::to_string(n)); }
// A text as a template value. A line break inside it (a field name may hold
// one) is the value's own, not a line of the template: it is written as it
// is, where a template's line end becomes CR LF.
TemplateValues templateText(const QString& text);
// A flag as a template value: a section shown or hidden.
inline TemplateValues templateFlag(bool on) { return TemplateValues(on); }

} // namespace fq
