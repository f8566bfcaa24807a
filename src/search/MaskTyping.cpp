#include "search/MaskTyping.h"

namespace qir::search {
namespace {

bool isDigitPosition(const QString& mask, qsizetype i) {
    return mask.at(i) == QLatin1Char('9');
}

// The first digit position at or after `from`, or the end of the mask.
qsizetype nextDigitPosition(const QString& mask, qsizetype from) {
    while (from < mask.size() && !isDigitPosition(mask, from))
        ++from;
    return from;
}

} // namespace

QString typeIntoMask(const QString& mask, const QString& keys) {
    QString text = mask;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDigitPosition(mask, i))
            text[i] = QLatin1Char(' ');
    }

    qsizetype cursor = nextDigitPosition(mask, 0);
    for (const QChar key : keys) {
        if (cursor >= mask.size())
            break; // the field is full
        if (key.isDigit()) {
            text[cursor] = key;
            cursor = nextDigitPosition(mask, cursor + 1);
            continue;
        }
        const qsizetype separator = mask.indexOf(key, cursor);
        if (separator < 0 || isDigitPosition(mask, separator))
            continue; // not a separator of what is left of the mask
        // The cursor was just carried past this separator by the digit
        // before it: typing the separator as well must not skip a field.
        const bool justPassed = cursor > 0 && mask.at(cursor - 1) == key;
        if (!justPassed)
            cursor = nextDigitPosition(mask, separator + 1);
    }
    return text;
}

} // namespace qir::search
