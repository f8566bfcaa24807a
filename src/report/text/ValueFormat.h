#pragma once

#include "report/template/TemplateObjects.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Values as text: the regional settings of the viewer's users and the memo
// display formats.
namespace qir::report {

// The platform's regional settings as the report uses them. The viewer runs
// with the Brazilian ones; tests may pass others.
struct RegionalSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    static const RegionalSettings& brazilian();
};

// The value's plain text: numbers and dates in the regional conventions,
// whole numbers as plain digits, null as an empty text.
QString plainText(const QVariant& value, const RegionalSettings& regional);

// FormatStr of fkDateTime: d dd m mm (minutes after h) yy yyyy h hh n nn s ss
// z zzz, "/" and ":" as the regional separators, quoted parts literal.
QString formatDateTime(const QString& format, const QDateTime& value,
                       const RegionalSettings& regional);

// A display format applied to a value; a null value gives an empty text and
// a format that cannot be applied gives the plain text.
QString formatValue(const QVariant& value, const TbndDisplayFormat& format,
                    const RegionalSettings& regional);

// Converts dates, times and numbers held as text to a date-time.
QDateTime toDateTime(const QVariant& value, bool* ok);

} // namespace qir::report
