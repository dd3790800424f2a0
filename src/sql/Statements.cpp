#include "sql/Statements.h"

#include <QRegularExpression>
#include <QStringList>

namespace fq {

QString firstWord(const QString& statement)
{
    const qsizetype blank = statement.indexOf(' ');
    return (blank < 0 ? statement : statement.left(blank)).toLower();
}

bool isActionStatement(const QString& statement)
{
    const QString word = firstWord(statement);
    return word == "insert" || word == "delete" || word == "update";
}

bool isTransactionStatement(const QString& statement)
{
    // "commit;" is as common in a script as "commit".
    auto bareWord = [](const QString& text) {
        QString word = firstWord(text);
        while (word.endsWith(';'))
            word.chop(1);
        return word;
    };
    const QString word = bareWord(statement);
    if (word == "begin" || word == "commit" || word == "rollback" || word == "end" || word == "savepoint"
        || word == "release")
        return true;
    // "start" alone names nothing; only "start transaction" opens one.
    return word == "start" && bareWord(stripBlanks(statement.mid(firstWord(statement).size()))) == "transaction";
}

QString leadingKeyword(const QString& statement)
{
    qsizetype i = 0;
    const qsizetype n = statement.size();
    for (;;) {
        while (i < n && (statement[i].isSpace() || statement[i] == '('))
            ++i;
        if (QStringView(statement).mid(i, 2) == u"--") {
            i = statement.indexOf('\n', i);
        } else if (QStringView(statement).mid(i, 2) == u"/*") {
            i = statement.indexOf("*/", i + 2);
            if (i >= 0)
                i += 2;
        } else {
            break;
        }
        if (i < 0)
            return {};
    }
    qsizetype end = i;
    while (end < n && statement[end].isLetter())
        ++end;
    return statement.mid(i, end - i);
}

bool keywordNamesAChange(const QString& statement)
{
    static const QStringList changing = {
        "insert", "update", "delete", "merge", "upsert", "replace", "drop", "create", "alter",
        "truncate", "rename", "grant", "revoke", "comment", "copy", "vacuum", "reindex", "cluster",
        "refresh", "lock", "begin", "commit", "rollback", "end", "savepoint", "release", "start",
        "set", "reset", "discard", "do", "load", "import", "attach", "detach", "pragma"};
    return changing.contains(leadingKeyword(statement).toLower());
}

bool runsOnOwnConnection(const QString& statement)
{
    return isActionStatement(statement) || isTransactionStatement(statement);
}

QString tableNameIn(const QString& statement)
{
    static const QRegularExpression from(R"re(\bfrom\s+(\[([^\]]*)\]|"([^"]*)"|`([^`]*)`|([^\s;,()]+)))re",
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(statement);
    for (int group = 2; group <= 5; ++group) {
        if (match.hasCaptured(group))
            return match.captured(group);
    }
    return {};
}

QString stripBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace fq
