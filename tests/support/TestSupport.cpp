/*
 * Gives the tests a fixed clock and generation context, raw file reading and writing, and byte
 * comparison whose failures can be read line by line. A golden check given a folder first loads it
 * into a list of files, then goes through the same comparison as rendered files. That comparison
 * lists the golden folder, matches paths in both directions, describes mismatches with the line
 * diff and, on failure, copies the produced files into the build tree. Golden and produced folders
 * hang off source and build directories fixed at compile time, so the working directory doesn't
 * matter.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace fqtest {

const fq::FixedClock& fixedClock()
{
    // Built on the first call and kept until the program ends, so the pointer that fixedContext()
    // stores stays valid after the context is returned by value.
    static const fq::FixedClock clock(FixedNow);
    return clock;
}

fq::GenerationContext fixedContext()
{
    fq::GenerationContext context;
    context.clock = &fixedClock();
    context.regional = fq::RegionalSettings{};
    context.aspLibrariesFolder = QString(FORMQUILL_SOURCE_DIR) + "/resources/ASP Libraries";
    return context;
}

QByteArray readBytes(const QString& path)
{
    // Opened without the text flag, so CR LF reaches the comparisons unchanged. A file that can't
    // be opened gives the same empty result as an empty one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // The parent folder must already exist, since opening a file doesn't create it;
    // keptForReview() makes it first.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(bytes);
}

QByteArray crlfLines(const std::vector<QString>& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        // Latin-1 gives one byte per character, so expected text is limited to that range. An
        // empty list gives no bytes, not a lone CR LF.
        out += line.toLatin1();
        out += "\r\n";
    }
    return out;
}

namespace {

QString visible(const QByteArray& line)
{
    QString out;
    // Works on bytes, not decoded text: a two-byte UTF-8 letter shows as two characters. The
    // escaped CR makes a CR LF against LF mismatch visible, because splitting at LF leaves the CR
    // at the line's end.
    for (const char c : line) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += QLatin1Char(c);
    }
    return out;
}

} // namespace

namespace {

// Lines compared by position; a long run of differences is cut short, since
// the first few say what went wrong.
constexpr int ShownDifferences = 8;

std::string lineDiff(const QByteArray& expected, const QByteArray& actual)
{
    const QList<QByteArray> e = expected.split('\n');
    const QList<QByteArray> a = actual.split('\n');
    std::string out;
    int shown = 0;
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QByteArray el = i < e.size() ? e[i] : QByteArray("<no line>");
        const QByteArray al = i < a.size() ? a[i] : QByteArray("<no line>");
        if (el == al)
            continue;
        // Tested before counting, so exactly eight differences print without the notice and a
        // ninth triggers it.
        if (shown == ShownDifferences) {
            out += "  (more differences follow)\n";
            break;
        }
        ++shown;
        out += "line " + std::to_string(i + 1) + "\n  expected: [" + visible(el).toStdString()
             + "]\n  actual:   [" + visible(al).toStdString() + "]\n";
    }
    out += "(expected " + std::to_string(expected.size()) + " bytes, " + std::to_string(e.size() - 1)
         + " line feeds; got " + std::to_string(actual.size()) + " bytes, " + std::to_string(a.size() - 1)
         + " line feeds)";
    return out;
}

QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no guaranteed order; sorting keeps failure messages the same between
    // runs. A missing folder gives an empty list.
    files.sort();
    return files;
}

} // namespace

::testing::AssertionResult sameBytes(const QByteArray& expected, const QByteArray& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << lineDiff(expected, actual);
}

QString goldenFolder(const QString& generatorCase)
{
    return QString(FORMQUILL_SOURCE_DIR) + "/tests/golden/" + generatorCase;
}

QByteArray goldenBytes(const QString& generatorCase, const QString& file)
{
    return readBytes(goldenFolder(generatorCase) + "/" + file);
}

QString goldenActualFolder(const QString& generatorCase)
{
    return QString(FORMQUILL_BUILD_DIR) + "/golden-actual/" + generatorCase;
}

namespace {

// Copies what a case produced where goldenActualFolder says, replacing an
// earlier copy; the message's end names both folders.
std::string keptForReview(const QString& generatorCase, const std::vector<fq::GeneratedFile>& files)
{
    const QString golden = goldenFolder(generatorCase);
    const QString kept = goldenActualFolder(generatorCase);
    // Without this, files left from an earlier run would show up in the diff as extra ones.
    QDir(kept).removeRecursively();
    for (const fq::GeneratedFile& file : files) {
        const QString path = kept + "/" + file.path;
        // A file's path may include subfolders, which must exist before writeBytes() opens it.
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, file.bytes);
    }
    return "The files produced are in " + kept.toStdString() + "; to see every difference:\n  diff -ru "
         + golden.toStdString() + " " + kept.toStdString() + "\n";
}

} // namespace

::testing::AssertionResult matchesGolden(const QString& generatorCase, const std::vector<fq::GeneratedFile>& files,
                                         const QStringList& notCompared)
{
    const QString golden = goldenFolder(generatorCase);
    const QStringList expected = filesUnder(golden);
    std::vector<fq::GeneratedFile> compared;
    for (const fq::GeneratedFile& file : files) {
        // The exclusion applies to produced files only: a golden file with an excluded name would
        // be reported as not written.
        if (!notCompared.contains(file.path))
            compared.push_back(file);
    }
    // With no golden files and nothing produced, both loops below would find no fault and a
    // mistyped case name would pass.
    if (expected.isEmpty())
        return ::testing::AssertionFailure() << "no golden files in " << golden.toStdString();

    std::string failures;
    QStringList actual;
    for (const fq::GeneratedFile& file : compared)
        actual << file.path;
    for (const QString& name : expected) {
        const auto found = std::find_if(compared.begin(), compared.end(),
                                        [&](const fq::GeneratedFile& file) { return file.path == name; });
        if (found == compared.end()) {
            failures += "not written: " + name.toStdString() + "\n";
            continue;
        }
        const QByteArray want = readBytes(golden + "/" + name);
        if (want != found->bytes)
            failures += name.toStdString() + " differs from " + golden.toStdString() + "/" + name.toStdString()
                      + ":\n" + lineDiff(want, found->bytes) + "\n";
    }
    // The loop above starts from the golden names, so a file that only the generator wrote is
    // caught here.
    for (const QString& name : actual) {
        if (!expected.contains(name))
            failures += "written but not in the golden case: " + name.toStdString() + "\n";
    }
    if (failures.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << generatorCase.toStdString() << ":\n"
                                         << failures << keptForReview(generatorCase, compared);
}

::testing::AssertionResult matchesGolden(const QString& generatorCase, const QString& actualFolder,
                                         const QStringList& notCompared)
{
    std::vector<fq::GeneratedFile> files;
    // Names are relative to the folder, so they compare directly with the golden names.
    for (const QString& name : filesUnder(actualFolder))
        files.push_back({name, readBytes(actualFolder + "/" + name)});
    return matchesGolden(generatorCase, files, notCompared);
}

const fq::GeneratorKind& generatorKind(const QString& name)
{
    const fq::GeneratorKind* kind = fq::findGeneratorKind(name);
    // The exception is not an fq::Error, so failureOf() lets it through instead of taking it for
    // the failure under test.
    if (!kind)
        throw std::runtime_error("no generator " + name.toStdString());
    return *kind;
}

fq::Recordset fieldsRecordset(const std::vector<fq::Field>& fields, const QString& source)
{
    return fq::Recordset(fields, {}, source);
}

} // namespace fqtest
