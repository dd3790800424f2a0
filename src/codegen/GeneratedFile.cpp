/*
 * Builds the page paths and stamp lines the generators share, and checks a run's inputs for
 * characters outside Windows-1252.
 */
#include "codegen/GeneratedFile.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/Version.h"

namespace fq {

QString pathInFolder(const QString& folder, const QString& fileName)
{
    // The slash is added unconditionally: "site/" and "edit.asp" give "site//edit.asp".
    return folder + "/" + fileName;
}

QString htmlStampLine(const GenerationContext& context)
{
    // stampKind in GenerationPreview.cpp knows this line by its start and closing "-->"; change
    // either here alone and a new time makes the file count as changed.
    return "<!-- Formquill " + versionTriple() + " "
         + generationTimestamp(context.clock->now(), context.regional) + "-->";
}

QString versionedHtmlStampLine(const GenerationContext& context)
{
    return "<!-- Formquill Version " + versionTriple() + " "
         + generationTimestamp(context.clock->now(), context.regional) + "-->";
}

QString formStampLine(const GenerationContext& context)
{
    // With no "-->" to close it, stampKind matches this one by its start alone.
    return "''Formquill " + generationTimestamp(context.clock->now(), context.regional);
}

void requireWindows1252Inputs(const QString& connectionString, const Recordset& recordset)
{
    requireWindows1252(connectionString, "The connection string");
    requireWindows1252(recordset.source(), "The record source \"" + recordset.source() + "\"");
    for (const Field& field : recordset.fields())
        requireWindows1252(field.name, "The field name \"" + field.name + "\"");
}

} // namespace fq
