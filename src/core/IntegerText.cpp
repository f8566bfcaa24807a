/*
 * Parses text to int by hand: leading spaces only (not tabs), an optional sign, an optional '$' or
 * '0x' hexadecimal prefix, then digits to the very end. Digits accumulate in 64 bits. Any other
 * character, no digits, or a value past the range throws ConvertError, so " 12 " with a trailing
 * space fails.
 */
#include "core/IntegerText.h"

#include <limits>

namespace qir {

int textToInt(const QString& text) {
    const auto fail = [&]() -> int {
        throw ConvertError(QStringLiteral("''%1'' is not a valid integer value").arg(text));
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing left after sign or prefix, as in "-" or "0x", fails.
    if (i == n)
        return fail();
    qint64 value = 0;
    // 2147483647, or 2147483648 when negative so that "-2147483648" is accepted.
    const qint64 limit = static_cast<qint64>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0)
            return fail();
        value = value * base + d;
        // Hexadecimal may use the full 32 bits, as the platform allows.
        if (value > (base == 16 ? qint64(0xFFFFFFFF) : limit))
            return fail();
    }
    if (base == 16 && !negative)
        return static_cast<int>(static_cast<quint32>(value));
    return static_cast<int>(negative ? -value : value);
}

} // namespace qir
