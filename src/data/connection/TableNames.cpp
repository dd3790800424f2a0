/*
 * Translates between catalog rows, the names shown in a table list and the identifiers put into
 * SQL. Rows become CatalogTable entries, which listedName shows bare or with their schema.
 * identifierForListed goes the other way, looking a shown name up in the same catalog before
 * splitting it, and quotedIdentifier decides for each part whether it needs quotes.
 */
#include "data/connection/TableNames.h"

#include "data/connection/Connection.h"

#include <QRegularExpression>

namespace fq {

QString quotedIdentifier(const QString& part, const IdentifierRules& rules)
{
    static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_]*$");
    // Under Lowered, orders can stay bare, but Orders must be quoted, since the database would
    // read it as orders.
    const bool keptAsIs = rules.unquoted == UnquotedNames::KeptAsWritten
                       || (rules.unquoted == UnquotedNames::Lowered && part == part.toLower())
                       || (rules.unquoted == UnquotedNames::Uppered && part == part.toUpper());
    if (!rules.quoteEvery && keptAsIs && plain.match(part).hasMatch() && !rules.reserved.contains(part.toUpper()))
        return part;
    const QString q = rules.quote.trimmed().isEmpty() ? QString("\"") : rules.quote.trimmed();
    QString escaped = part;
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    escaped.replace(q, q + q);
    return q + escaped + q;
}

std::vector<CatalogTable> catalogFromRows(const std::vector<QStringList>& rows)
{
    std::vector<CatalogTable> tables;
    tables.reserve(rows.size());
    // Each row must hold at least four columns, as they are read by index without a check.
    for (const QStringList& row : rows)
        tables.push_back({row[0], row[1], row[2], row[3] == "1"});
    return tables;
}

QString listedName(const CatalogTable& table)
{
    return table.own ? table.name : table.schema + "." + table.name;
}

std::vector<TableInfo> listedTables(const std::vector<CatalogTable>& catalog)
{
    std::vector<TableInfo> tables;
    tables.reserve(catalog.size());
    for (const CatalogTable& table : catalog)
        tables.push_back({listedName(table), table.type});
    return tables;
}

QString identifierForListed(const QString& listed, const std::vector<CatalogTable>& catalog,
                            const IdentifierRules& rules)
{
    for (const CatalogTable& table : catalog) {
        if (table.own && table.name == listed)
            return quotedIdentifier(table.name, rules);
    }
    // Names may hold dots themselves, so every split is tried: a.b.c is looked up as a with b.c,
    // then as a.b with c.
    for (qsizetype dot = listed.indexOf('.'); dot >= 0; dot = listed.indexOf('.', dot + 1)) {
        const QString schema = listed.left(dot);
        const QString name = listed.mid(dot + 1);
        for (const CatalogTable& table : catalog) {
            if (table.schema == schema && table.name == name)
                return quotedIdentifier(schema, rules) + "." + quotedIdentifier(name, rules);
        }
    }
    const qsizetype dot = listed.indexOf('.');
    // With nothing before or after the dot, as in ".x" or "x.", there is no schema and table to
    // part, so the whole name is quoted as one.
    if (dot > 0 && dot + 1 < listed.size())
        return quotedIdentifier(listed.left(dot), rules) + "." + quotedIdentifier(listed.mid(dot + 1), rules);
    return quotedIdentifier(listed, rules);
}

} // namespace fq
