#include "codegen/GeneratedFile.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/Version.h"

namespace fq {

GeneratedFile::GeneratedFile(const QString& path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error("Cannot write " + path + ": " + file_.errorString());
}

void GeneratedFile::line(const QString& text)
{
    // Inputs are checked before a generator writes; this catches the rest.
    const auto bytes = toWindows1252(text);
    if (!bytes)
        requireWindows1252(text, "The line \"" + text + "\"");  // raises, naming the character
    const QByteArray out = *bytes + "\r\n";
    if (file_.write(out) != out.size())
        throw Error("Cannot write " + path_ + ": " + file_.errorString());
}

void GeneratedFile::close()
{
    file_.close();
    if (file_.error() != QFileDevice::NoError)
        throw Error("Cannot write " + path_ + ": " + file_.errorString());
}

QString pathInFolder(const QString& folder, const QString& fileName)
{
    return folder + "/" + fileName;
}

QString htmlStampLine(const GenerationContext& context)
{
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
