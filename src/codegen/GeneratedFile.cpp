#include "codegen/GeneratedFile.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/Version.h"

namespace fq {

GeneratedFile::GeneratedFile(const QString& path, const GenerationContext& context)
    : path_(path), run_(context.files)
{
    if (!run_ || !run_->inMemory_)
        file_ = std::make_unique<PartialFile>(path);
}

GeneratedFile::~GeneratedFile()
{
    if (!file_)
        return;
    // Not closed: a failure is on its way out.
    if (run_) {
        run_->leftUnfinished(*file_);
    } else if (file_->bytesWritten() == 0) {
        file_->discard();
    }
}

void GeneratedFile::line(const QString& text)
{
    // Inputs are checked before a generator writes; this catches the rest.
    const auto bytes = toWindows1252(text);
    if (!bytes)
        requireWindows1252(text, "The line \"" + text + "\"");  // raises, naming the character
    raw(*bytes + "\r\n");
}

void GeneratedFile::raw(const QByteArray& bytes)
{
    if (closed_)
        throw Error("Cannot write " + path_ + ": the file is already closed.");
    if (file_)
        file_->write(bytes);
    else
        kept_ += bytes;
}

void GeneratedFile::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (!file_) {
        run_->planned_.push_back({path_, std::move(kept_)});
        return;
    }
    std::unique_ptr<PartialFile> file = std::move(file_);
    if (run_) {
        file->finish();
        run_->add(std::move(file));
    } else {
        file->commit();
    }
}

GeneratedFiles::~GeneratedFiles()
{
    for (const auto& file : complete_)
        file->discard();
}

void GeneratedFiles::add(std::unique_ptr<PartialFile> file) { complete_.push_back(std::move(file)); }

void GeneratedFiles::leftUnfinished(PartialFile& file)
{
    if (unfinished_ == Unfinished::KeepPartial && file.bytesWritten() > 0) {
        keptPartial_ = file.partialPath();
        return;
    }
    file.discard();
}

void GeneratedFiles::commit()
{
    // Every file is complete and synced beside its target; only renames are
    // left, which do not fail for want of space.
    while (!complete_.empty()) {
        complete_.front()->commit();
        complete_.erase(complete_.begin());
    }
}

void writePlannedFiles(const std::vector<PlannedFile>& files)
{
    GeneratedFiles run(GeneratedFiles::Unfinished::Discard);
    GenerationContext context;
    context.files = &run;
    for (const PlannedFile& planned : files) {
        GeneratedFile file(planned.path, context);
        file.raw(planned.bytes);
        file.close();
    }
    run.commit();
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
