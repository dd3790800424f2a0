#include "app/controls/SqlHighlighter.h"

#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace fq {

namespace {

// The words most statements are made of, in the databases this program
// reaches; a name that happens to be one is coloured too, as editors do.
const QSet<QString>& keywords()
{
    // clang-format off
    static const QSet<QString> words = {
        "add", "all", "alter", "and", "as", "asc", "attach", "autoincrement", "begin", "between", "by",
        "cascade", "case", "check", "collate", "column", "commit", "constraint", "create", "cross",
        "database", "default", "delete", "desc", "distinct", "do", "drop", "else", "end", "except",
        "exists", "explain", "foreign", "from", "full", "function", "grant", "group", "having", "if", "in",
        "index", "inner", "insert", "intersect", "into", "is", "join", "key", "language", "left", "like",
        "limit", "not", "null", "offset", "on", "or", "order", "outer", "pragma", "primary", "procedure",
        "references", "release", "rename", "replace", "returning", "returns", "revoke", "right", "rollback",
        "savepoint", "schema", "select", "set", "table", "then", "to", "top", "transaction", "trigger",
        "truncate", "union", "unique", "update", "using", "vacuum", "values", "view", "when", "where",
        "with"};
    // clang-format on
    return words;
}

// A colour of the hue that stands apart from the base the text is drawn
// on: dark on a light base, light on a dark one.
QColor readableHue(int hue, const QPalette& palette)
{
    const bool darkBase = palette.color(QPalette::Base).lightness() < 128;
    return QColor::fromHsl(hue, 200, darkBase ? 175 : 85);
}

// Whether a comment the server runs ("/*!") is open at position.
bool inRunCommentAt(const QString& text, const std::vector<SqlToken>& tokens, qsizetype position)
{
    bool open = false;
    for (const SqlToken& token : tokens) {
        if (token.begin >= position)
            break;
        if (token.kind != SqlTokenKind::Comment)
            continue;
        const QStringView comment = QStringView(text).mid(token.begin, token.end - token.begin);
        if (comment.startsWith(u"/*!") || comment.startsWith(u"/*M!"))
            open = true;
        else if (open && comment == u"*/")
            open = false;
    }
    return open;
}

} // namespace

SqlHighlighter::SqlHighlighter(QTextDocument* document, SqlReading reading, const QPalette& palette)
    : QSyntaxHighlighter(static_cast<QObject*>(document)), reading_(reading), palette_(palette)
{
    // Connected before the highlighter's own, so a change is scanned anew
    // before its lines are coloured. (The document's revision does not
    // serve: setPlainText keeps it.)
    contentsChanged_ = connect(document, &QTextDocument::contentsChange, this, [this] { scanned_ = false; });
    setDocument(document);
}

// The base class lets go of the document as it goes, which changes its
// contents: by then this part is gone, so it hears nothing of it.
SqlHighlighter::~SqlHighlighter() { disconnect(contentsChanged_); }

void SqlHighlighter::setReading(SqlReading reading)
{
    reading_ = reading;
    scanned_ = false;
    rehighlight();
}

void SqlHighlighter::setPalette(const QPalette& palette)
{
    palette_ = palette;
    rehighlight();
}

bool SqlHighlighter::isKeyword(const QString& word) { return keywords().contains(word.toLower()); }

QTextCharFormat SqlHighlighter::formatFor(SqlTokenKind kind) const
{
    QTextCharFormat format;
    switch (kind) {
    case SqlTokenKind::Word:
        format.setForeground(readableHue(220, palette_));
        format.setFontWeight(QFont::Bold);
        break;
    case SqlTokenKind::String:
        format.setForeground(readableHue(0, palette_));
        break;
    case SqlTokenKind::QuotedName:
        format.setForeground(readableHue(290, palette_));
        break;
    case SqlTokenKind::Number:
        format.setForeground(readableHue(30, palette_));
        break;
    case SqlTokenKind::Comment:
        format.setForeground(readableHue(120, palette_));
        format.setFontItalic(true);
        break;
    case SqlTokenKind::Other:
        break;
    }
    return format;
}

const std::vector<SqlToken>& SqlHighlighter::tokens()
{
    if (!scanned_) {
        // One character a block's end, as block positions count it.
        scannedText_ = document()->toPlainText();
        tokens_ = sqlTokens(scannedText_, reading_);
        scanned_ = true;
    }
    return tokens_;
}

void SqlHighlighter::highlightBlock(const QString& text)
{
    const std::vector<SqlToken>& all = tokens();
    const qsizetype begin = currentBlock().position();
    const qsizetype end = begin + text.size();
    auto first = std::lower_bound(all.begin(), all.end(), begin,
                                  [](const SqlToken& token, qsizetype at) { return token.end <= at; });
    int state = 0;
    for (auto token = first; token != all.end() && token->begin < end; ++token) {
        if (token->kind == SqlTokenKind::Other)
            continue;
        if (token->kind == SqlTokenKind::Word && !isKeyword(scannedText_.mid(token->begin, token->end - token->begin)))
            continue;
        const qsizetype from = std::max(token->begin, begin);
        const qsizetype to = std::min(token->end, end);
        setFormat(int(from - begin), int(to - from), formatFor(token->kind));
        if (token->end > end) {
            // The line ends inside it: what the next lines are depends on how
            // it opened (with the character before, for E'...') and what it
            // holds so far; a change to either must reach them.
            const qsizetype opened = std::max<qsizetype>(0, token->begin - 1);
            state = int(qHash(QStringView(scannedText_).mid(opened, end - opened)) & 0x1fffffff) * 2 + 2;
        }
    }
    if (reading_.dialect == SqlDialect::MariaDB && inRunCommentAt(scannedText_, all, end))
        state += 1;
    setCurrentBlockState(state);
}

} // namespace fq
