#include "codegen/GenerationPreview.h"

#include "common/Encoding.h"

#include <dtl/dtl.hpp>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sstream>
#include <string>

namespace fq {

namespace {

// The lines of a generated file, as text; the CR of each CR LF goes.
std::vector<std::string> linesOf(const QByteArray& bytes)
{
    std::vector<std::string> lines;
    QString text = fromWindows1252(bytes);
    text.replace("\r\n", "\n");
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.isEmpty() && bytes.isEmpty())
        return lines;
    for (const QString& line : text.split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

// The stamp line's kind (its fixed start), or nothing for another line. The
// longer start comes first: "<!-- Formquill Version" also starts "<!-- Formquill ".
std::string stampKind(const std::string& line)
{
    static const char* const starts[] = {"<!-- Formquill Version ", "<!-- Formquill ", "''Formquill "};
    for (const char* start : starts) {
        if (line.starts_with(start) && (start[0] == '\'' || line.ends_with("-->")))
            return start;
    }
    return {};
}

// Each stamp line on disk takes the text of the planned file's stamp of its
// kind, so a new time alone is no difference.
void alignStamps(std::vector<std::string>& onDisk, const std::vector<std::string>& planned)
{
    for (std::string& line : onDisk) {
        const std::string kind = stampKind(line);
        if (kind.empty())
            continue;
        for (const std::string& plannedLine : planned) {
            if (stampKind(plannedLine) == kind) {
                line = plannedLine;
                break;
            }
        }
    }
}

QString unifiedDiff(const QString& fromName, const QString& toName, const std::vector<std::string>& from,
                    const std::vector<std::string>& to)
{
    std::ostringstream out;
    out << "--- " << fromName.toStdString() << "\n+++ " << toName.toStdString() << "\n";
    if (from.empty()) {
        // dtl numbers a hunk against an empty file from 1; diff's form is 0,0.
        out << "@@ -0,0 +1," << to.size() << " @@\n";
        for (const std::string& line : to)
            out << "+" << line << "\n";
        return QString::fromStdString(out.str());
    }
    dtl::Diff<std::string, std::vector<std::string>> diff(from, to);
    diff.compose();
    diff.composeUnifiedHunks();
    diff.printUnifiedFormat(out);
    return QString::fromStdString(out.str());
}

} // namespace

PlannedComparison compareWithDisk(const GeneratedFile& file)
{
    PlannedComparison comparison{file, PlannedStatus::New, {}};
    const std::vector<std::string> planned = linesOf(file.bytes);
    if (!QFileInfo::exists(file.path)) {
        comparison.diff = unifiedDiff("/dev/null", file.path, {}, planned);
        return comparison;
    }
    QFile disk(file.path);
    if (!disk.open(QIODevice::ReadOnly)) {
        comparison.status = PlannedStatus::Changed;
        comparison.diff = "Cannot read " + file.path + ": " + disk.errorString() + "\n";
        return comparison;
    }
    const QByteArray old = disk.readAll();
    std::vector<std::string> onDisk = linesOf(old);
    alignStamps(onDisk, planned);
    // Lines alike but not the bytes: the line ends or the last line's end differ.
    const bool sameEnds = old.endsWith("\r\n") == file.bytes.endsWith("\r\n")
                       && old.count("\r\n") == file.bytes.count("\r\n");
    if (onDisk == planned && sameEnds) {
        comparison.status = PlannedStatus::Unchanged;
        return comparison;
    }
    comparison.status = PlannedStatus::Changed;
    comparison.diff = onDisk == planned
                          ? "--- " + file.path + "\n+++ " + file.path + " (generated)\nLine ends differ.\n"
                          : unifiedDiff(file.path, file.path + " (generated)", onDisk, planned);
    return comparison;
}

std::vector<PlannedComparison> compareWithDisk(const std::vector<GeneratedFile>& files)
{
    std::vector<PlannedComparison> comparisons;
    comparisons.reserve(files.size());
    for (const GeneratedFile& file : files)
        comparisons.push_back(compareWithDisk(file));
    return comparisons;
}

QString statusWord(PlannedStatus status)
{
    switch (status) {
    case PlannedStatus::New:
        return "new";
    case PlannedStatus::Unchanged:
        return "unchanged";
    case PlannedStatus::Changed:
        return "changed";
    }
    return {};
}

bool anyChange(const std::vector<PlannedComparison>& comparisons)
{
    for (const PlannedComparison& comparison : comparisons) {
        if (comparison.status != PlannedStatus::Unchanged)
            return true;
    }
    return false;
}

bool changesAFileOnDisk(const std::vector<PlannedComparison>& comparisons)
{
    for (const PlannedComparison& comparison : comparisons) {
        if (comparison.status == PlannedStatus::Changed)
            return true;
    }
    return false;
}

} // namespace fq
