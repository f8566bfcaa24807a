/*
 * Three text routines the statement builder applies to user input: trimming outer blanks, quoting
 * a literal and raising ASCII letters.
 */
#include "search/SqlText.h"

namespace qir::search {

QString trimBlanks(const QString& text) {
    const auto isBlank = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString quoteLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        out += c;
        // Doubling each apostrophe keeps the text inside one literal: O'Neil becomes 'O''Neil'.
        if (c == QLatin1Char('\''))
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString upperAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        // Only code points a-z change, each moved by the same offset.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return out;
}

} // namespace qir::search
