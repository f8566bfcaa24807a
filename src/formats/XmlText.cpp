/*
 * Escapes a UTF-16 text into UTF-8 XML or HTML text by the caller's XmlTextRules. appendXmlText
 * walks the code units once and keeps a waiting run of characters that pass unchanged. It appends
 * that run in one piece only when a character needs other output, and then an entity, a <br>, a
 * spreadsheet escape or nothing goes in the character's place. The local helpers recognise and
 * write the `_xHHHH_` form that spreadsheets decode.
 */
#include "formats/XmlText.h"

#include "formats/ByteAppend.h"

#include <QChar>

namespace qir::exports {
namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Writes exactly four uppercase hex digits, high nibble first: 0x1F gives "001F", so every escape
// is `_x`, four digits, then `_`.
void appendHex4(std::string& out, char16_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xf];
}

// `_xHHHH_` at `i`: what a spreadsheet reads as an escaped character.
bool startsSpreadsheetEscape(QStringView text, qsizetype i) {
    // Needs the seven code units `_xHHHH_` starting at `i`, so `i + 6` must lie inside the text.
    // The caller has already seen `_` at `i`, and hex digits of either case count.
    return i + 6 < text.size() && text[i + 1] == QLatin1Char('x') && isHexDigit(text[i + 2]) &&
           isHexDigit(text[i + 3]) && isHexDigit(text[i + 4]) && isHexDigit(text[i + 5]) &&
           text[i + 6] == QLatin1Char('_');
}

} // namespace

bool appendXmlText(std::string& out, QStringView text, const XmlTextRules& rules) {
    using Unfit = XmlTextRules::Unfit;
    bool valid = true;
    qsizetype plain = 0; // start of the run not yet appended
    // Appends the waiting run [plain, upTo) and moves its start to `next`, skipping what lies
    // between. For "a&b": at i=1, flush(1, 2) appends "a", "&amp;" follows, and the final flush(3,
    // 3) appends "b".
    const auto flush = [&](qsizetype upTo, qsizetype next) {
        if (upTo > plain)
            appendUtf8(out, text.sliced(plain, upTo - plain));
        plain = next;
    };
    // A character XML cannot carry at `i`, `length` code units long.
    const auto unfit = [&](qsizetype i, char16_t c, bool refused) {
        switch (rules.unfit) {
        // Nothing is flushed, so the character simply stays in the waiting run.
        case Unfit::Kept:
            return;
        case Unfit::LeftOut:
            flush(i, i + 1);
            // Only LeftOut can clear `valid`, and a dropped control keeps it true, so the result
            // turns false only after a refused character.
            valid = valid && !refused;
            return;
        case Unfit::SpreadsheetEscape:
            if (QChar::isSurrogate(c))
                return; // as UTF-8 writes it
            flush(i, i + 1);
            out += "_x";
            appendHex4(out, c);
            out += '_';
            return;
        }
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // Most characters below the surrogates pass here without reaching the switch. Everything
        // else falls through to be sorted, including tab, line feed and the non-surrogate
        // characters from U+D800 up.
        if (c >= 0x20 && c < 0xd800 && c != '&' && c != '<' && c != '>' && c != '"' && c != ' ' &&
            c != '_')
            continue;
        switch (c) {
        case '&':
            flush(i, i + 1);
            out += "&amp;";
            break;
        case '<':
            flush(i, i + 1);
            out += "&lt;";
            break;
        case '>':
            flush(i, i + 1);
            out += "&gt;";
            break;
        case '"':
            if (rules.quotes) {
                flush(i, i + 1);
                out += "&quot;";
            }
            break;
        case '\n':
            if (rules.htmlSpacing) {
                flush(i, i + 1);
                out += "<br>";
            }
            break;
        case '\t':
            break;
        case ' ':
            if (rules.htmlSpacing && i + 1 < n && text[i + 1] == QLatin1Char(' ')) {
                // Both spaces are consumed. With three spaces, "a   b" becomes "a&nbsp;  b", and
                // the odd third space stays plain.
                flush(i, i + 2);
                out += "&nbsp; ";
                ++i;
            }
            break;
        case '_':
            if (rules.unfit == Unfit::SpreadsheetEscape && startsSpreadsheetEscape(text, i)) {
                flush(i, i + 1);
                // Only the underscore is replaced, so "_x0041_" becomes "_x005F_x0041_", which a
                // reader decodes back to the literal text.
                out += "_x005F_";
            }
            break;
        default:
            // Carriage return and the other controls but tab and line feed land here. They are not
            // refused, so LeftOut still returns true.
            if (c < 0x20) {
                unfit(i, c, false);
            } else if (c == 0xfffe || c == 0xffff) {
                unfit(i, c, true);
            } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                       QChar::isLowSurrogate(text[i + 1].unicode())) {
                // A well-formed pair stays as one character. A lone half, or a low half that comes
                // first, goes to the next branch.
                ++i; // a pair: one character
            } else if (QChar::isSurrogate(c)) {
                unfit(i, c, true);
            }
            break;
        }
    }
    // Appends the last waiting run.
    flush(n, n);
    return valid;
}

} // namespace qir::exports
