#pragma once

#include "sql/Statements.h"

#include <QPalette>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

namespace fq {

// Colours a statement's keywords, strings, quoted names, comments and
// numbers as the scanner reads them, in the reading of the connection's
// database (Connection::sqlReading). A string or comment may run over several lines:
// the whole text is scanned once for each change, and a line is coloured
// from the tokens that cross it. The colours come from the palette, so
// they read on a light desktop and a dark one alike.
class SqlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SqlHighlighter(QTextDocument* document, SqlReading reading, const QPalette& palette);
    ~SqlHighlighter() override;

    void setReading(SqlReading reading);
    void setPalette(const QPalette& palette);
    // What a token of the kind is drawn with; a word only when it is a keyword.
    QTextCharFormat formatFor(SqlTokenKind kind) const;
    static bool isKeyword(const QString& word);

protected:
    void highlightBlock(const QString& text) override;

private:
    const std::vector<SqlToken>& tokens();

    SqlReading reading_;
    QPalette palette_;
    QString scannedText_;
    std::vector<SqlToken> tokens_;
    bool scanned_ = false;
    QMetaObject::Connection contentsChanged_;
};

} // namespace fq
