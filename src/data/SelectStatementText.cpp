/*
 * Reads the table after FROM and the ORDER BY column names out of a SELECT's text. topLevelTokens
 * scans the text once and keeps only tokens outside parentheses, passing over literals and
 * comments and putting bare words in capitals. readSelectStatement then searches that token list,
 * and nameAt turns a word or quoted name into a bare name by dropping any qualifier.
 */
#include "data/SelectStatementText.h"

#include <vector>

namespace qir {
namespace {

// Comma is its own kind because it separates ORDER BY items; Other stands for literals and any
// other punctuation and carries empty text.
struct Token {
    enum Kind { Word, QuotedName, Comma, Other } kind;
    QString text; // a word in capitals, a quoted name without its quotes
};

// The dot counts as part of a word, so a qualified name such as L.ID stays one token and nameAt
// splits it later.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('.');
}

// The tokens outside parentheses.
std::vector<Token> topLevelTokens(const QString& sql) {
    std::vector<Token> tokens;
    // Counts open parentheses; tokens are kept only at depth 0, so subqueries and function
    // arguments leave nothing in the list.
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) { // literal, '' inside
            // A doubled quote is stepped over as one escaped quote; a literal that never closes
            // runs to the end of the text.
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\''))
                        ++i;
                    else
                        break;
                }
            }
            // Steps past the closing quote, or past the end when the literal is unterminated,
            // which ends the outer loop.
            ++i;
            if (depth == 0)
                tokens.push_back({Token::Other, {}});
        } else if (c == QLatin1Char('"')) { // quoted name, "" inside
            QString name;
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('"')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('"'))
                        ++i;
                    else
                        break;
                }
                // For a doubled quote, i already points at the second one, so exactly one quote
                // character goes into the name.
                name += sql[i];
            }
            ++i;
            if (depth == 0)
                tokens.push_back({Token::QuotedName, name});
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment stops at the newline, which the next pass skips as space.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            // A stray closing parenthesis cannot push the depth below zero, so the tokens after it
            // still count as top level.
            depth = depth > 0 ? depth - 1 : 0;
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            if (depth == 0)
                tokens.push_back({Token::Word, sql.mid(start, i - start).toUpper()});
        } else {
            ++i;
            if (depth == 0)
                tokens.push_back({c == QLatin1Char(',') ? Token::Comma : Token::Other, {}});
        }
    }
    return tokens;
}

bool isWord(const std::vector<Token>& t, std::size_t i, const char* word) {
    return i < t.size() && t[i].kind == Token::Word && t[i].text == QLatin1String(word);
}

// A name token, dropping a qualifier ("L.ID" gives ID; L."ID" is a word
// "L." then a quoted name).
QString nameAt(const std::vector<Token>& t, std::size_t& i) {
    if (i >= t.size())
        return {};
    if (t[i].kind == Token::QuotedName)
        return t[i].text;
    if (t[i].kind != Token::Word)
        return {};
    QString word = t[i].text;
    // Example: L."ID" gives the word "L." and then the quoted name ID; this returns ID and
    // advances i, so the caller does not read the quoted name again.
    if (word.endsWith(QLatin1Char('.')) && i + 1 < t.size() && t[i + 1].kind == Token::QuotedName)
        return t[++i].text;
    const qsizetype dot = word.lastIndexOf(QLatin1Char('.'));
    // "L.ID" gives ID; a word without a dot is returned whole, already in capitals.
    return dot < 0 ? word : word.mid(dot + 1);
}

} // namespace

SelectStatementText readSelectStatement(const QString& sql) {
    const std::vector<Token> t = topLevelTokens(sql);
    SelectStatementText result;

    for (std::size_t i = 0; i < t.size(); ++i) {
        // Only the first top-level FROM counts; a FROM followed by something that is not a name
        // leaves the table empty.
        if (isWord(t, i, "FROM")) {
            std::size_t at = i + 1;
            result.table = nameAt(t, at);
            break;
        }
    }

    std::size_t orderAt = t.size();
    // The loop runs to the end, so the last top-level ORDER BY wins; without one, orderAt stays at
    // the end and the list stays empty.
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (isWord(t, i, "ORDER") && isWord(t, i + 1, "BY"))
            orderAt = i + 2;
    }
    bool itemStart = true;
    for (std::size_t i = orderAt; i < t.size(); ++i) {
        if (isWord(t, i, "ROWS") || isWord(t, i, "FOR") || isWord(t, i, "PLAN") ||
            isWord(t, i, "UNION"))
            break;
        if (t[i].kind == Token::Comma) {
            itemStart = true;
            continue;
        }
        // Only the first token of each item is taken. Example: "ORDER BY A DESC, 2" gives A and
        // then "2", a word token because digits are word characters.
        if (!itemStart)
            continue; // ASC, DESC, NULLS FIRST, COLLATE ...
        itemStart = false;
        // nameAt may move i past a quoted name after a qualifier; the loop's ++i then continues
        // after it.
        const QString name = nameAt(t, i);
        if (!name.isEmpty())
            result.orderBy << name;
    }
    return result;
}

} // namespace qir
