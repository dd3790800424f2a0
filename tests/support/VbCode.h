#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace fqtest {

// Reads generated lines as Visual Basic and VBScript read them, as far as
// their strings go: '"' opens a string, '""' inside it is one quote, '"'
// closes it; outside a string an apostrophe, or Rem as a statement's first
// word, starts a comment that runs to the line's end.

inline bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// Why line would not read as code, or nothing: a string left open at the
// line's end, or a word straight after a string's closing quote (as in
// "select * from "Name"", where the string ends before Name).
inline std::optional<QString> vbLineProblem(const QString& line)
{
    bool statementStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == '"') {
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= line.size())
                    return "a string is left open: " + line;
                if (line[j] == '"') {
                    if (j + 1 < line.size() && line[j + 1] == '"') {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j + 1 < line.size() && isWordChar(line[j + 1]))
                return "a word follows a string's closing quote: " + line;
            i = j;
            statementStart = false;
        } else if (c == '\'') {
            return std::nullopt;
        } else if (statementStart && line.mid(i, 3).compare("rem", Qt::CaseInsensitive) == 0
                   && (i + 3 == line.size() || !isWordChar(line[i + 3]))) {
            return std::nullopt;
        } else if (c == ':') {
            statementStart = true;
        } else if (c != ' ' && c != '\t') {
            statementStart = false;
        }
    }
    return std::nullopt;
}

// The lines of a generated file that are code: every line of a form file,
// and of a page the lines inside <% %> (a block's lines, each cut at the
// block's marks).
inline QStringList vbCodeLines(const QString& fileName, const QString& text)
{
    static const QRegularExpression lineBreak("\r\n|\r|\n");
    if (fileName.endsWith(".frm", Qt::CaseInsensitive))
        return text.split(lineBreak);
    QStringList lines;
    if (!fileName.endsWith(".asp", Qt::CaseInsensitive))
        return lines;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf("<%", from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf("%>", open + 2);
        const qsizetype end = close < 0 ? text.size() : close;
        lines << text.mid(open + 2, end - open - 2).split(lineBreak);
        if (close < 0)
            break;
        from = close + 2;
    }
    return lines;
}

// Every string expression in a line of code, evaluated: string literals
// joined by & with each other and with vbCrLf, vbCr and vbLf. Comments
// aside.
inline QStringList vbStringValues(const QString& line)
{
    QStringList values;
    qsizetype i = 0;
    // A literal at i (a '"'), its value; i is left after it.
    const auto literal = [&line, &i]() {
        QString value;
        for (++i; i < line.size(); ++i) {
            if (line[i] == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    value += '"';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            value += line[i];
        }
        return value;
    };
    static const QRegularExpression joined(R"re(\G\s*&\s*(?:(vbCrLf|vbCr|vbLf)(?!\w)|(")))re");
    while (i < line.size()) {
        if (line[i] == '\'')
            break;
        if (line[i] != '"') {
            ++i;
            continue;
        }
        QString value = literal();
        for (QRegularExpressionMatch m = joined.match(line, i); m.hasMatch(); m = joined.match(line, i)) {
            if (m.capturedStart(2) >= 0) {
                i = m.capturedStart(2);
                value += literal();
                continue;
            }
            const QString constant = m.captured(1);
            value += constant == "vbCrLf" ? "\r\n" : constant == "vbCr" ? "\r" : "\n";
            i = m.capturedEnd(1);
        }
        values << value;
    }
    return values;
}

} // namespace fqtest
