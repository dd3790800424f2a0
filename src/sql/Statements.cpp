#include "sql/Statements.h"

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
