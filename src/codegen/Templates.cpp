#include "codegen/Templates.h"

#include "codegen/ValueForms.h"
#include "codegen/WriteFiles.h"
#include "common/Encoding.h"
#include "common/Error.h"
#include "common/PartialFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <optional>

namespace fq {

namespace {

const QString BuiltInRoot = QStringLiteral(":/templates");
const QString BuiltInOrigin = QStringLiteral("built-in");

// Stands for an LF inside a value while the rendered text is split into
// lines. Private use, like LineEndMark, so no value holds it.
constexpr QChar ValueLineFeed(0xE001);

QString readUtf8(const QString& path, const QString& shownAs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error("Cannot read the template " + shownAs + ": " + file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw Error("The template " + shownAs + " is not UTF-8 text.");
    // Templates are kept with LF; one saved with CR LF means the same lines.
    text.replace("\r\n", "\n");
    return text;
}

// Ends every line handed to the renderer and is taken out of what it renders.
// A private-use character: no value holds it, since every value must be
// Windows-1252 text.
const std::string LineEndMark = "\xEE\x80\x80";

// The template as the renderer gets it, with Mustache's rule for standalone
// lines applied here: a line holding nothing but blanks and one section,
// inverted section, closing, comment or delimiter tag leaves only the tag,
// without its blanks and its line end. The renderer's own handling of such
// lines misses a section that renders nothing (it leaves an empty line) and
// drops any blank line a section renders, so every other line gets a mark
// before its LF that keeps the renderer from judging it.
//
// lineStarts receives where each template line starts in the result, so an
// error's offset can be given as a line of the template.
std::string withStandaloneLinesResolved(const std::string& source, std::vector<std::size_t>& lineStarts)
{
    std::string open = "{{", close = "}}";
    std::string out;
    out.reserve(source.size() + source.size() / 16);
    std::size_t start = 0;
    while (start < source.size()) {
        const std::size_t newline = source.find('\n', start);
        const std::size_t end = newline == std::string::npos ? source.size() : newline;
        const std::string line = source.substr(start, end - start);
        lineStarts.push_back(out.size());

        const std::size_t first = line.find_first_not_of(" \t");
        const std::size_t last = line.find_last_not_of(" \t");
        bool standalone = false;
        // A tag's opening and closing, apart: the sigil lies between them.
        if (first != std::string::npos && last + 1 - first > open.size() + close.size()
            && line.compare(first, open.size(), open) == 0
            && line.compare(last + 1 - close.size(), close.size(), close) == 0) {
            const char sigil = line[first + open.size()];
            const std::string tag = line.substr(first, last + 1 - first);
            // One tag: its opening is the line's only one.
            const bool single = tag.find(open, open.size()) == std::string::npos;
            standalone = single && (sigil == '#' || sigil == '^' || sigil == '/' || sigil == '!' || sigil == '=');
            if (standalone && sigil == '=') {
                // {{=<% %>=}}: the delimiters from here on. A malformed one is
                // left to the renderer, which reports it.
                const std::size_t innerStart = open.size() + 1;
                const std::size_t closeStart = tag.size() - close.size();
                standalone = false;
                if (closeStart > innerStart && tag[closeStart - 1] == '=') {
                    const QStringList parts = QString::fromStdString(tag.substr(innerStart, closeStart - 1 - innerStart))
                                                  .split(QRegularExpression("[ \t]+"), Qt::SkipEmptyParts);
                    if (parts.size() == 2) {
                        open = parts[0].toStdString();
                        close = parts[1].toStdString();
                        standalone = true;
                    }
                }
            }
        }
        if (standalone) {
            out += line.substr(first, last + 1 - first);
        } else {
            out += line;
            out += LineEndMark;
            if (newline != std::string::npos)
                out += '\n';
        }
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    return out;
}

// The template line of an offset into the renderer's text, counting from 1.
int lineAt(const std::vector<std::size_t>& lineStarts, std::size_t offset)
{
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return std::max(1, static_cast<int>(after - lineStarts.begin()));
}

// The first line holding a tag that names name, or 0.
int lineOfTag(const QString& text, const QString& name)
{
    const QRegularExpression tag("\\{\\{\\{?\\s*[#^/&>]?\\s*" + QRegularExpression::escape(name)
                                 + "\\s*\\}?\\}\\}");
    const QRegularExpressionMatch match = tag.match(text);
    if (!match.hasMatch())
        return 0;
    return 1 + static_cast<int>(text.left(match.capturedStart()).count('\n'));
}

// Looks names up as Mustache does, and remembers the first one that nothing
// in scope holds: Mustache itself renders such a name as nothing, which would
// let a misspelt name through as silently missing output.
class StrictContext : public kainjow::mustache::context<std::string> {
public:
    explicit StrictContext(const TemplateValues* values) : context(values) {}

    const TemplateValues* get(const std::string& name) const override
    {
        const TemplateValues* value = context::get(name);
        if (!value && unknown.empty())
            unknown = name;
        return value;
    }

    const TemplateValues* get_partial(const std::string& name) const override
    {
        if (unknown.empty())
            unknown = name;
        return nullptr;
    }

    mutable std::string unknown;
};

[[noreturn]] void templateError(const TemplateSet::Template& tmpl, int line, const QString& problem)
{
    const QString where = tmpl.overridden ? tmpl.origin : "built-in " + tmpl.relativePath;
    throw Error("The template " + where + (line > 0 ? ", line " + QString::number(line) : QString())
                + ": " + problem + ". Nothing was written.");
}

// The parser's message, "Unclosed section \"x\" at 12", in words, with the
// offset as a line.
[[noreturn]] void syntaxError(const TemplateSet::Template& tmpl, const std::vector<std::size_t>& lineStarts,
                              const std::string& message)
{
    static const QRegularExpression shape(R"(^(.*) at (\d+)$)");
    const QRegularExpressionMatch match = shape.match(QString::fromStdString(message));
    if (!match.hasMatch())
        templateError(tmpl, 0, QString::fromStdString(message));
    QString problem = match.captured(1);
    if (!problem.isEmpty())
        problem[0] = problem[0].toLower();
    templateError(tmpl, lineAt(lineStarts, match.captured(2).toULongLong()), problem);
}

// Sections nest no deeper than this: the parser keeps each section's text,
// so its memory grows with the depth times the template's length, and no
// generator's template needs more than a few.
constexpr int MaxSectionDepth = 200;

// The most text one rendering may give. The renderer's output is counted as
// it comes, so a template that would render gigabytes (sections nested over
// the fields) stops here, not when the memory runs out.
constexpr std::size_t MaxRenderedBytes = 256 * 1024 * 1024;

// Follows every tag of the renderer's text as the renderer reads it: blanks
// trimmed inside the delimiters ({{ #fields}} opens a section), "{{{" with
// its "}}}", and each delimiter change ({{=<% %>=}}) from where it stands.
// tag(start, end, sigil) is called with the tag's first and past-last
// offsets and '#', '^' or '/' for sections, 0 for any other tag. Stops at a
// tag the renderer refuses (unclosed, a malformed delimiter change), which
// its parser reports.
template <typename Visit>
void forEachTag(const std::string& text, const Visit& tag)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::string open = "{{", close = "}}";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find(open, pos);
        if (at == std::string::npos)
            return;
        std::size_t inner = at + open.size();
        const bool braces = open == "{{" && close == "}}";
        const bool triple = braces && inner < text.size() && text[inner] == '{';
        const std::string ending = triple ? std::string("}}}") : close;
        if (triple)
            ++inner;
        const std::size_t closing = text.find(ending, inner);
        if (closing == std::string::npos)
            return;
        std::size_t first = inner, last = closing;
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        const std::size_t end = closing + ending.size();
        char sigil = 0;
        if (first < last && text[first] == '=') {
            // "=<% %>=": two delimiters parted by spaces, neither holding a
            // blank or "=".
            if (last - first < 5 || text[last - 1] != '=')
                return;
            std::size_t from = first + 1, to = last - 1;
            while (from < to && blank(text[from]))
                ++from;
            while (to > from && blank(text[to - 1]))
                --to;
            const std::string inside = text.substr(from, to - from);
            const std::size_t space = inside.find(' ');
            if (space == std::string::npos)
                return;
            const std::string newOpen = inside.substr(0, space);
            const std::string newClose = inside.substr(inside.find_first_not_of(' ', space));
            const auto valid = [&](const std::string& d) {
                return std::none_of(d.begin(), d.end(), [&](char c) { return c == '=' || blank(c); });
            };
            if (!valid(newOpen) || !valid(newClose))
                return;
            open = newOpen;
            close = newClose;
        } else if (!triple && first < last && (text[first] == '#' || text[first] == '^' || text[first] == '/')) {
            sigil = text[first];
        }
        tag(at, end, sigil);
        pos = end;
    }
}

// Ends every tag in the renderer's text: the renderer hands out its text a
// line at a time, and a line of nested sections could otherwise grow in its
// memory without end before the first piece could be counted. A private-use
// character and a CR, which ends the renderer's line; both are taken out of
// what it renders.
const std::string TagEndMark = "\xEE\x80\x82";
const std::string TagEndLine = TagEndMark + "\r";

QString overridePath(const QString& folder, const QString& relativePath)
{
    return QDir(folder).filePath(relativePath);
}

} // namespace

TemplateSet::TemplateSet(QString overrideFolder) : folder_(std::move(overrideFolder))
{
    if (!folder_.isEmpty() && !QFileInfo(folder_).isDir())
        throw Error("The template folder " + folder_ + " does not exist.");
}

TemplateSet::Template TemplateSet::load(const QString& relativePath) const
{
    Template tmpl;
    tmpl.relativePath = relativePath;
    if (!folder_.isEmpty()) {
        const QString path = overridePath(folder_, relativePath);
        const QFileInfo info(path);
        // Whatever stands at an override's name is meant as one: anything but
        // a readable file there is an error, not a quiet fall back to the
        // built-in template (a pipe would not even be read to its end).
        if (info.exists() || info.isSymLink()) {
            if (info.isSymLink() && !info.exists())
                throw Error("The template " + path + " is a link to " + info.symLinkTarget() + ", which does not exist.");
            if (info.isDir())
                throw Error("The template " + path + " is a folder, not a file.");
            if (!info.isFile())
                throw Error("The template " + path + " is not a regular file.");
            tmpl.text = readUtf8(path, path);
            tmpl.origin = path;
            tmpl.overridden = true;
            return tmpl;
        }
    }
    const QString builtIn = BuiltInRoot + "/" + relativePath;
    if (!QFileInfo(builtIn).isFile())
        throw Error("There is no template " + relativePath + ".");
    tmpl.text = readUtf8(builtIn, relativePath);
    tmpl.origin = BuiltInOrigin;
    return tmpl;
}

std::vector<TemplateSet::Template> TemplateSet::inEffect() const
{
    std::vector<Template> templates;
    for (const QString& path : builtInPaths())
        templates.push_back(load(path));
    return templates;
}

QStringList TemplateSet::strayOverrides() const
{
    QStringList stray;
    if (folder_.isEmpty())
        return stray;
    const QStringList known = builtInPaths();
    // Absolute: relativeFilePath leaves a relative path as it is.
    const QDir root(QFileInfo(folder_).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.endsWith(".mustache") && !known.contains(relative))
            stray << relative;
    }
    stray.sort();
    return stray;
}

QStringList TemplateSet::builtInPaths()
{
    QStringList paths;
    const QDir root(BuiltInRoot);
    QDirIterator it(BuiltInRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    paths.sort();
    return paths;
}

namespace {

// The renderer's text with TagEndLine after every tag, and lineStarts moved
// with it. Raises when sections nest past MaxSectionDepth.
std::string withTagEnds(const TemplateSet::Template& tmpl, const std::string& source,
                        std::vector<std::size_t>& lineStarts)
{
    std::string out;
    out.reserve(source.size() + source.size() / 8);
    std::vector<std::size_t> tagEnds;
    std::size_t copied = 0;
    int depth = 0;
    forEachTag(source, [&](std::size_t at, std::size_t end, char sigil) {
        if (sigil == '#' || sigil == '^') {
            if (++depth > MaxSectionDepth)
                templateError(tmpl, lineAt(lineStarts, at),
                              "sections nest more than " + QString::number(MaxSectionDepth) + " deep");
        } else if (sigil == '/') {
            depth = std::max(0, depth - 1);
        }
        out.append(source, copied, end - copied);
        out += TagEndLine;
        copied = end;
        tagEnds.push_back(end);
    });
    out.append(source, copied, std::string::npos);
    // A line starting where a tag ends starts past its mark.
    std::size_t marks = 0;
    for (std::size_t& start : lineStarts) {
        while (marks < tagEnds.size() && tagEnds[marks] <= start)
            ++marks;
        start += marks * TagEndLine.size();
    }
    return out;
}

// Takes the renderer's pieces with their marks out, and stops the rendering
// once they pass MaxRenderedBytes.
class RenderedText {
public:
    explicit RenderedText(const TemplateSet::Template& tmpl) : tmpl_(tmpl) {}

    // The renderer's stream: it writes each piece with <<.
    RenderedText& operator<<(const std::string& piece)
    {
        add(piece);
        return *this;
    }

    std::string take() { return std::move(text_); }

private:
    void add(const std::string& piece)
    {
        std::size_t from = 0;
        // The CR of a tag's mark comes as a piece of its own, as the renderer
        // ends its line there (or with an LF of the template after it).
        if (afterTagEnd_ && !piece.empty() && piece[0] == '\r')
            from = 1;
        afterTagEnd_ = piece.size() >= TagEndMark.size()
            && piece.compare(piece.size() - TagEndMark.size(), TagEndMark.size(), TagEndMark) == 0;
        while (from < piece.size()) {
            const std::size_t mark = piece.find('\xEE', from);
            const std::size_t to = mark == std::string::npos ? piece.size() : mark;
            append(piece, from, to - from);
            if (mark == std::string::npos)
                break;
            if (piece.compare(mark, LineEndMark.size(), LineEndMark) == 0
                || piece.compare(mark, TagEndMark.size(), TagEndMark) == 0) {
                from = mark + LineEndMark.size();
            } else {
                append(piece, mark, 1);
                from = mark + 1;
            }
        }
    }

    void append(const std::string& piece, std::size_t from, std::size_t count)
    {
        if (text_.size() + count > MaxRenderedBytes) {
            templateError(tmpl_, 0,
                          "the text it renders passes " + QString::number(MaxRenderedBytes / (1024 * 1024))
                              + " MiB, the most one template may give");
        }
        // Grown by doubling, but never past the limit: the text takes no
        // more memory than it may hold.
        if (text_.size() + count > text_.capacity())
            text_.reserve(std::min(MaxRenderedBytes, std::max(2 * text_.capacity(), text_.size() + count)));
        text_.append(piece, from, count);
    }

    const TemplateSet::Template& tmpl_;
    bool afterTagEnd_ = false;
    std::string text_;
};

// The rendered text, UTF-8, with each LF of a value still as ValueLineFeed.
std::string renderMarked(const QString& relativePath, const TemplateValues& values, const GenerationContext& context)
{
    const TemplateSet::Template tmpl = TemplateSet(context.templateFolder).load(relativePath);
    std::vector<std::size_t> lineStarts;
    const std::string source =
        withTagEnds(tmpl, withStandaloneLinesResolved(tmpl.text.toStdString(), lineStarts), lineStarts);
    kainjow::mustache::mustache parsed(source);
    if (!parsed.is_valid())
        syntaxError(tmpl, lineStarts, parsed.error_message());
    // The output is program text, not HTML: values go in as they are.
    parsed.set_custom_escape([](const std::string& text) { return text; });
    StrictContext scope(&values);
    RenderedText rendered(tmpl);
    parsed.render(scope, rendered);
    if (!scope.unknown.empty()) {
        const QString name = QString::fromStdString(scope.unknown);
        templateError(tmpl, lineOfTag(tmpl.text, name), "unknown name \"" + name + "\"");
    }
    if (!parsed.is_valid())
        templateError(tmpl, 0, QString::fromStdString(parsed.error_message()));
    return rendered.take();
}

} // namespace

QString renderTemplate(const QString& relativePath, const TemplateValues& values,
                       const GenerationContext& context)
{
    return QString::fromStdString(renderMarked(relativePath, values, context)).replace(ValueLineFeed, QChar('\n'));
}

GeneratedFile renderFile(const QString& path, const QString& relativePath, const TemplateValues& values,
                         const GenerationContext& context)
{
    const std::string text = renderMarked(relativePath, values, context);
    // Every LF ends a line with CR LF; text after the last LF, if any, is
    // written without one, as the template has it. A line at a time, so the
    // text is held once more at most, as its bytes.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(text.size() + text.size() / 32));
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string::npos ? text.size() : newline;
        const QString line = QString::fromUtf8(text.data() + start, static_cast<qsizetype>(end - start))
                                 .replace(ValueLineFeed, QChar('\n'));
        const std::optional<QByteArray> encoded = toWindows1252(line);
        if (!encoded) {
            requireWindows1252(line, "The line \"" + line + "\" from the template " + relativePath
                                         + " (nothing was written)");
        }
        bytes += *encoded;
        if (newline == std::string::npos)
            break;
        bytes += "\r\n";
        start = newline + 1;
    }
    return {path, bytes};
}

TemplateValues templateText(const QString& text)
{
    return TemplateValues(QString(text).replace(QChar('\n'), ValueLineFeed).toStdString());
}

void setValueAndForms(TemplateValues& values, const std::string& key, const QString& value)
{
    values.set(key, templateText(value));
    for (const ValueForm& form : valueForms())
        values.set(key + form.suffix, templateText(form.write(value)));
}

TemplateValues fieldValues(const Recordset& recordset, int index)
{
    const Field& field = recordset.field(index);
    TemplateValues values;
    values.set("index", templateNumber(index));
    setValueAndForms(values, "name", field.name);
    values.set("typeCode", templateNumber(field.type));
    values.set("definedSize", templateNumber(field.definedSize));
    return values;
}

TemplateValues recordSourceValues(const QString& connectionString, const Recordset& recordset)
{
    TemplateValues values;
    setValueAndForms(values, "connectionString", connectionString);
    setValueAndForms(values, "recordSource", recordset.source());
    TemplateList fields;
    for (int i = 0; i < recordset.fieldCount(); ++i)
        fields.push_back(fieldValues(recordset, i));
    values.set("fields", fields);
    return values;
}

QStringList exportBuiltInTemplates(const QString& folder)
{
    QStringList kept;
    std::vector<GeneratedFile> files;
    for (const QString& relative : TemplateSet::builtInPaths()) {
        const QString target = overridePath(folder, relative);
        // A link, even one to nothing, is the user's too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            kept << target;
            continue;
        }
        QFile source(BuiltInRoot + "/" + relative);
        if (!source.open(QIODevice::ReadOnly))
            throw Error("Cannot read the template " + relative + ": " + source.errorString());
        files.push_back({target, source.readAll()});
    }
    // The folders made here go again when the templates do not come.
    QStringList made;
    try {
        for (const GeneratedFile& file : files) {
            const QString parent = QFileInfo(file.path).path();
            if (QFileInfo(parent).isDir())
                continue;
            made << makeFolders(parent);
        }
        // All of them or none.
        writeFiles(files);
    } catch (const Error& error) {
        QStringList left;
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            if (!QDir().rmdir(*it))
                left << *it;
        }
        QString description = error.description();
        if (!description.endsWith('.'))
            description += '.';
        throw Error(description + " No template was written"
                    + (left.isEmpty() ? QString(".") : "; the empty folders " + left.join(", ") + " are left."));
    }
    return kept;
}

} // namespace fq
