/*
 * Turns report values into text, either plainly in regional conventions or through a memo display
 * format of kind text, numeric, date-time or boolean. formatValue picks the path by the format's
 * kind. Numbers pass through toNumber and then a picture or printf-style formatter, both of which
 * place separators through withSeparators. Date-time values pass through toDateTime and then
 * formatDateTime. Any helper that cannot apply a format throws the internal FormatFailure, which
 * toDateTime and formatValue catch; formatValue then falls back to plainText. Every day number
 * counts from kEpoch.
 */
#include "report/text/ValueFormat.h"

#include "core/Windows1252.h"
#include "report/template/VariantKinds.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace qir::report {
namespace {

// Day 0 of date-time values held as numbers: 30 December 1899.
const QDate kEpoch(1899, 12, 30);

// Internal signal that a value or format string cannot be used; it never leaves this file, as
// toDateTime and formatValue catch it.
struct FormatFailure : std::runtime_error {
    FormatFailure() : std::runtime_error("format") {}
};

// Reduces a value to a double: numeric variants as they are, dates and times as days since kEpoch
// with the time as a fraction of a day, anything else parsed from its trimmed text. For example, 2
// January 1900 at 12:00 gives 3.5.
double toNumber(const QVariant& v) {
    if (isNumericVariant(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True counts as -1 and false as 0.
        return v.toBool() ? -1 : 0;
    case QMetaType::QDate:
        return static_cast<double>(kEpoch.daysTo(v.toDate()));
    case QMetaType::QTime:
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return kEpoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default: {
        bool ok = false;
        QString s = v.toString().trimmed();
        double d = s.toDouble(&ok);
        // Text such as "3,75" fails the first parse; the retry reads the comma as a decimal point
        // and gives 3.75.
        if (!ok) {
            s.replace(QLatin1Char(','), QLatin1Char('.'));
            d = s.toDouble(&ok);
        }
        // Unparseable text aborts the formatting, so the caller falls back to plain text.
        if (!ok)
            throw FormatFailure();
        return d;
    }
    }
}

// Splits a plain number such as "-1234567.8" into sign, integer and fraction, groups the integer
// digits by three from the right and puts the given decimal separator in place of the point; with
// ',' and '.' it gives "-1.234.567,8".
QString withSeparators(QString digits, QChar decimal, QChar thousand, bool grouping) {
    QString sign;
    if (digits.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    // A null thousand separator turns grouping off. Inserting from the right end leftwards keeps
    // each earlier index valid: "1234567" gets a separator at 4, then at 1.
    if (grouping && !thousand.isNull()) {
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, thousand);
    }
    return sign + integer + (dot < 0 ? QString() : QString(decimal) + fraction);
}

// A number picture: 0 a required digit, # an optional one, "." the decimal
// point, "," thousands grouping; up to three sections positive;negative;zero.
QString formatPicture(double v, const QString& picture, QChar decimal, QChar thousand) {
    // An empty section falls back to the first one; the negative section is used only for values
    // below zero and the zero section only for exactly zero.
    const QStringList sections = picture.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool negativeSection = false;
    if (v == 0 && sections.size() > 2 && !sections[2].isEmpty())
        section = sections[2];
    else if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        // negativeSection drops the minus sign later, since that section's own literals show the
        // sign: "0;(0)" formats -3 as "(3)".
        negativeSection = true;
    }
    // The picture body runs from the first to the last digit or separator character; whatever lies
    // before or after it is copied as a literal prefix and suffix.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') ||
            c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return section; // only literals
    const QString prefix = section.left(first);
    const QString suffix = section.mid(last + 1);
    const QString body = section.mid(first, last - first + 1);
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    // Every 0 or # after the point is a decimal place, but only the 0s must show: "0.0#" allows
    // two decimals and keeps at least one.
    const int maxDecimals =
        static_cast<int>(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDecimals = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));

    // Worked example, "#,##0.00" with 1234.5: intPart is "#,##0", two decimals are required, one
    // integer digit is required and grouping is on. digits is "1234.50", which prints as
    // "1.234,50" with Brazilian separators.
    double magnitude = negativeSection ? std::abs(v) : v;
    QString digits = QString::number(std::abs(magnitude), 'f', maxDecimals);
    // Optional decimals are trimmed as trailing zeros: "0.##" prints 2.50 as "2.5", and prints
    // 2.00 as "2" once the bare point goes too.
    if (maxDecimals > minDecimals) {
        while (digits.contains(QLatin1Char('.')) && digits.endsWith(QLatin1Char('0')) &&
               digits.size() - digits.indexOf(QLatin1Char('.')) - 1 > minDecimals)
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    qsizetype intLen = digits.indexOf(QLatin1Char('.'));
    if (intLen < 0)
        intLen = digits.size();
    // A lone leading zero is dropped when the integer part has no 0, so "#.##" prints 0.5 as ",5"
    // with a comma decimal.
    if (intLen == 1 && digits.startsWith(QLatin1Char('0')) && minInt == 0) {
        digits.remove(0, 1);
        intLen = 0;
    }
    // Pads with zeros up to the count of required integer digits: "000" prints 7 as "007".
    if (intLen < minInt)
        digits.prepend(QString(minInt - intLen, QLatin1Char('0')));
    // A minus sign shows only when a nonzero digit survives rounding, so "0.00" prints -0.001 as
    // "0,00", not "-0,00".
    const bool negative =
        magnitude < 0 && digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return prefix + (negative ? QStringLiteral("-") : QString()) +
           withSeparators(digits, decimal, thousand, grouping) + suffix;
}

// One printf-style conversion: %[-][width][.precision](d|u|x|e|f|g|n|m).
QString formatPrintf(double v, const QString& format, QChar decimal, QChar thousand) {
    // The pattern captures the literal text before and after a single conversion; a second % on
    // either side makes the whole format unusable.
    static const QRegularExpression spec(
        QStringLiteral("^(.*?)%(-?)(\\d*)(?:\\.(\\d+))?([dDuUxXeEfFgGnNmM])(.*)$"));
    const auto m = spec.match(format);
    if (!m.hasMatch() || m.captured(1).contains(QLatin1Char('%')) ||
        m.captured(6).contains(QLatin1Char('%')))
        throw FormatFailure();
    const bool leftAlign = !m.captured(2).isEmpty();
    const int width = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const bool hasPrecision = m.capturedLength(4) > 0;
    const int precision = hasPrecision ? m.captured(4).toInt() : -1;
    const QChar type = m.captured(5).at(0).toLower();
    QString text;
    switch (type.unicode()) {
    case 'd':
    case 'u': {
        // Integer conversions accept only whole values; "%d" with 2.5 throws, and the caller shows
        // plain text.
        if (v != std::trunc(v))
            throw FormatFailure();
        text = QString::number(static_cast<long long>(v));
        // Precision pads the digits with zeros after any minus sign: "%.5d" with -42 gives
        // "-00042".
        if (precision > 0 && text.size() < precision)
            text =
                text.startsWith(QLatin1Char('-'))
                    ? QStringLiteral("-") + text.mid(1).rightJustified(precision, QLatin1Char('0'))
                    : text.rightJustified(precision, QLatin1Char('0'));
        break;
    }
    case 'x':
        if (v != std::trunc(v))
            throw FormatFailure();
        text = QString::number(static_cast<long long>(v), 16).toUpper();
        break;
    case 'e':
        // Without a precision, e and g use 15 significant digits, and f, n and m use two decimals.
        text = QString::number(v, 'E', hasPrecision ? precision : 15);
        text.replace(QLatin1Char('.'), decimal);
        break;
    case 'f':
        text = withSeparators(QString::number(v, 'f', hasPrecision ? precision : 2), decimal,
                              thousand, false);
        break;
    case 'g':
        text = QString::number(v, 'g', hasPrecision ? precision : 15)
                   .replace(QLatin1Char('e'), QLatin1Char('E'));
        text.replace(QLatin1Char('.'), decimal);
        break;
    // n and m group thousands: "%n" with 1234.5 gives "1.234,50" with Brazilian separators.
    case 'n':
    case 'm':
        text = withSeparators(QString::number(v, 'f', hasPrecision ? precision : 2), decimal,
                              thousand, true);
        break;
    }
    // Width pads with spaces, on the right when the minus flag is given: "%-6d" with 42 gives "42"
    // followed by four spaces.
    if (text.size() < width)
        text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
    return m.captured(1) + text + m.captured(6);
}

} // namespace

// The member defaults are the Brazilian conventions, so one default-built instance serves every
// caller.
const RegionalSettings& RegionalSettings::brazilian() {
    static const RegionalSettings settings;
    return settings;
}

// Date, time and date-time values convert directly, and a time alone lands on kEpoch. Any other
// value becomes a day number: its whole part counts days from kEpoch and its fraction is the time,
// so 2.25 is 1 January 1900 at 06:00. ok is set false only when the value cannot be read as a
// number.
QDateTime toDateTime(const QVariant& value, bool* ok) {
    *ok = true;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(kEpoch, value.toTime());
    case QMetaType::QDateTime:
        return value.toDateTime();
    default:
        break;
    }
    try {
        const double d = toNumber(value);
        // Flooring rather than truncating keeps the fraction positive for negative numbers: -0.5
        // is 29 December 1899 at 12:00.
        const double days = std::floor(d);
        const qint64 ms = std::llround((d - days) * 86400000.0);
        return QDateTime(kEpoch.addDays(static_cast<qint64>(days)),
                         QTime(0, 0).addMSecs(static_cast<int>(ms)));
    } catch (const FormatFailure&) {
        *ok = false;
        return {};
    }
}

// Walks the format in runs of one letter in any case and emits each run's field; characters it
// does not know are copied as they are.
QString formatDateTime(const QString& format, const QDateTime& value,
                       const RegionalSettings& regional) {
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    // afterHour tells whether the latest field was hours, so that m or mm next means minutes.
    // Separators, literals and z leave it unchanged, so "hh:mm" prints minutes while "dd/mm"
    // prints the month.
    bool afterHour = false;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < n && format.at(i + run).toLower() == lower)
            ++run;
        // A quoted part is copied without its quotes; an unclosed quote takes the rest of the
        // format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        switch (lower.unicode()) {
        case 'd':
            // A run longer than four consumes only four letters, so "ddddd" prints the full day
            // name and then the day number.
            if (run >= 4) {
                out += QLocale(QLocale::Portuguese, QLocale::Brazil).dayName(d.dayOfWeek());
                run = 4;
            } else if (run == 3) {
                out += QLocale(QLocale::Portuguese, QLocale::Brazil)
                           .dayName(d.dayOfWeek(), QLocale::ShortFormat);
            } else {
                out += run == 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'))
                                : QString::number(d.day());
            }
            afterHour = false;
            break;
        case 'm':
            // Only runs of one or two count as minutes, so "hh:mmm" prints a short month name.
            if (afterHour && run <= 2) {
                out += run == 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'))
                                : QString::number(t.minute());
            } else if (run >= 4) {
                out += QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.month());
                run = 4;
            } else if (run == 3) {
                out += QLocale(QLocale::Portuguese, QLocale::Brazil)
                           .monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += run == 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'))
                                : QString::number(d.month());
            }
            afterHour = false;
            break;
        case 'y':
            // One or two y's print the year's last two digits; three or more print a four-digit
            // year and consume the whole run.
            out += run >= 3 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'))
                            : QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'));
            run = run >= 3 ? run : run;
            afterHour = false;
            break;
        case 'h':
            // h, n and s consume at most two letters each, so "hhh" is a padded hour followed by
            // an unpadded one.
            run = std::min<qsizetype>(run, 2);
            out += run == 2 ? QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0'))
                            : QString::number(t.hour());
            afterHour = true;
            break;
        case 'n':
            run = std::min<qsizetype>(run, 2);
            out += run == 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'))
                            : QString::number(t.minute());
            afterHour = false;
            break;
        case 's':
            run = std::min<qsizetype>(run, 2);
            out += run == 2 ? QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0'))
                            : QString::number(t.second());
            afterHour = false;
            break;
        case 'z':
            // Three or more z's print three padded millisecond digits and consume three letters; a
            // shorter run prints them unpadded and consumes one letter.
            out += run >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(t.msec());
            run = run >= 3 ? std::min<qsizetype>(run, 3) : 1;
            break;
        case '/':
            // Each "/" or ":" becomes the regional separator, one per character of the run.
            out += QString(run, regional.dateSeparator);
            break;
        case ':':
            out += QString(run, regional.timeSeparator);
            break;
        default:
            out += format.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

// Null or invalid values give an empty text. Doubles print with up to 15 significant digits, an
// upper-case exponent and the regional decimal separator; other numeric types fall to toString as
// whole digits.
QString plainText(const QVariant& value, const RegionalSettings& regional) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        QString s = QString::number(d, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E'));
        s.replace(QLatin1Char('.'), regional.decimalSeparator);
        return s;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return formatDateTime(regional.shortDateFormat, QDateTime(value.toDate(), QTime(0, 0)),
                              regional);
    case QMetaType::QTime:
        // A time alone is formatted with kEpoch's date, which the long time format does not show.
        return formatDateTime(regional.longTimeFormat,
                              QDateTime(QDate(1899, 12, 30), value.toTime()), regional);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString s = formatDateTime(regional.shortDateFormat, dt, regional);
        // A time of exactly midnight is left out, so such a date-time prints as the short date
        // alone.
        if (dt.time() != QTime(0, 0))
            s += QLatin1Char(' ') + formatDateTime(regional.longTimeFormat, dt, regional);
        return s;
    }
    case QMetaType::QByteArray:
        // Byte arrays are decoded as Windows-1252.
        return cp1252::toUnicode(value.toByteArray());
    default:
        return value.toString();
    }
}

// Separators given in the format override the regional ones, and only their first character
// counts; an empty one takes the region's.
QString formatValue(const QVariant& value, const TbndDisplayFormat& format,
                    const RegionalSettings& regional) {
    if (!value.isValid() || value.isNull())
        return {};
    const QChar decimal = format.decimalSeparator.isEmpty() ? regional.decimalSeparator
                                                            : format.decimalSeparator.at(0);
    const QChar thousand = format.thousandSeparator.isEmpty() ? regional.thousandSeparator
                                                              : format.thousandSeparator.at(0);
    try {
        switch (format.kind) {
        case DisplayKind::Text:
            return plainText(value, regional);
        case DisplayKind::Numeric: {
            const double v = toNumber(value);
            const QString& f = format.formatStr;
            // A format that contains # or starts with 0 is a picture; an empty one gives the plain
            // text of the double; anything else must be a printf conversion.
            if (f.contains(QLatin1Char('#')) || f.startsWith(QLatin1Char('0')))
                return formatPicture(v, f, decimal, thousand);
            if (f.isEmpty())
                return plainText(v, regional);
            return formatPrintf(v, f, decimal, thousand);
        }
        case DisplayKind::DateTime: {
            bool ok = false;
            const QDateTime dt = toDateTime(value, &ok);
            // A value that is neither a date nor a number prints as plain text.
            if (!ok)
                return plainText(value, regional);
            return formatDateTime(format.formatStr, dt, regional);
        }
        case DisplayKind::Boolean: {
            // The format holds the false and true texts: "No,Yes" gives "Yes" for true and "No"
            // for false. Without a comma the whole format is the false text, and true prints
            // empty.
            const qsizetype comma = format.formatStr.indexOf(QLatin1Char(','));
            const QString falseText = comma < 0 ? format.formatStr : format.formatStr.left(comma);
            const QString trueText = comma < 0 ? QString() : format.formatStr.mid(comma + 1);
            // A string counts as true only when it reads "True" in any case. Other non-bool values
            // are true when their number is nonzero, and text that is not a number falls back to
            // plain text.
            bool isTrue = false;
            if (value.typeId() == QMetaType::Bool)
                isTrue = value.toBool();
            else if (value.typeId() == QMetaType::QString)
                isTrue = value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            else
                isTrue = toNumber(value) != 0;
            return isTrue ? trueText : falseText;
        }
        }
    } catch (const FormatFailure&) {
    }
    // Reached after a FormatFailure from any branch, and for a kind not handled above.
    return plainText(value, regional);
}

} // namespace qir::report
