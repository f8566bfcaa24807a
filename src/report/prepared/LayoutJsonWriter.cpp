/*
 * Writes pieces of JSON text into a byte buffer: indentation of four spaces per level, quoted and
 * escaped strings, and numbers. `appendString` passes non-ASCII text through as UTF-8 and escapes
 * quotes, backslashes and control characters. `appendNumber` writes whole values as integers and
 * other finite values in their shortest round-trip form.
 */
#include "report/prepared/LayoutJsonWriter.h"

#include <QLocale>
#include <cmath>

namespace qir::report::json {
namespace {

char hexDigit(unsigned value) {
    // Expects 0 to 15 and gives lowercase hex digits, so 11 gives 'b'.
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendUnicodeEscape(QByteArray& out, char16_t unit) {
    out += "\\u";
    for (const int shift : {12, 8, 4, 0})
        out += hexDigit((unit >> shift) & 0xf);
}

} // namespace

void appendIndent(QByteArray& out, int level) {
    out.append(4 * level, ' ');
}

void appendString(QByteArray& out, QStringView text) {
    out += '"';
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u >= 0x80) {
            // A valid surrogate pair is converted as one code point, and both units are consumed.
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                out += QStringView(s + i, 2).toUtf8();
                ++i;
            } else if (QChar::isSurrogate(u)) {
                appendUnicodeEscape(out, u); // no UTF-8 for a lone half
            } else {
                out += QStringView(s + i, 1).toUtf8();
            }
            continue;
        }
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hexDigit(u >> 4);
                out += hexDigit(u & 0xf);
            } else {
                out += static_cast<char>(u);
            }
        }
    }
    out += '"';
}

void appendNumber(QByteArray& out, double value) {
    // A whole number is kept as an integer by the document, and written so.
    constexpr double kInt64Limit = 9223372036854775808.0;
    // Values below 2^63 in magnitude keep the cast to qint64 in range. For example, 3.0 writes
    // "3", while 1e19 falls through to the 'g' form.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < kInt64Limit) {
        out += QByteArray::number(static_cast<qint64>(value));
        return;
    }
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Shortest form means the fewest digits that still read back as the same double, so 2.5 writes
    // "2.5".
    out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace qir::report::json
