/*
 * Rewrites SQL that has named parameters into the positional form, scanning the text once. Quoted
 * strings, quoted identifiers and comments are copied whole. Each ":name" outside them becomes
 * "?", and its upper-cased name is appended to names in order. positionsOf then maps a name back
 * to every position it holds.
 */
#include "data/fb/NamedParameters.h"

namespace qir::fb {

QList<int> PositionalSql::positionsOf(const QString& name) const {
    QList<int> out;
    // The scan is linear and returns an empty list for a name the statement never uses.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            out << i;
    }
    return out;
}

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

PositionalSql toPositional(const QString& sql) {
    PositionalSql out;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < n) {
                // A doubled quote is an escaped quote, so in 'it''s' the scan goes on past the
                // pair. An unterminated quote runs to the end of the text.
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.sql += sql.mid(start, i - start);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unterminated block comment takes the rest of the text.
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            // The newline itself is not consumed here; the next pass copies it through the default
            // branch.
            const qsizetype stop = end < 0 ? n : end;
            out.sql += sql.mid(i, stop - i);
            i = stop;
            continue;
        }
        // A colon not followed by a name character, as in "::" or ": ", is copied unchanged.
        if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            // For "a = :id and b = :Id" the result is "a = ? and b = ?" with names ID, ID.
            out.names << sql.mid(i + 1, end - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = end;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

} // namespace qir::fb
