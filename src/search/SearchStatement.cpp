#include "search/SearchStatement.h"

#include "search/DateTimeReading.h"
#include "search/FilterFields.h"
#include "search/SqlText.h"

namespace qir::search {

bool isBlankDate(const QString& text) {
    return trimBlanks(text) == QLatin1String("/  /");
}
bool isBlankTime(const QString& text) {
    return trimBlanks(text) == QLatin1String(":");
}
bool isBlankText(const QString& text) {
    return trimBlanks(text).isEmpty();
}

namespace {

bool isBlank(const FilterFieldRow& row, const QString& text) {
    switch (row.kind) {
    case FilterKind::Date:
        return isBlankDate(text);
    case FilterKind::Time:
        return isBlankTime(text);
    case FilterKind::Text:
        break;
    }
    return isBlankText(text);
}

} // namespace

bool nothingGiven(const FilterTexts& f) {
    for (const FilterFieldRow& row : filterFields()) {
        if (!isBlank(row, f.*row.text))
            return false;
    }
    return true;
}

QString statementDate(QDate date) {
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString statementTime(QTime time, const QString& seconds) {
    return QStringLiteral("%1:%2")
               .arg(time.hour(), 2, 10, QLatin1Char('0'))
               .arg(time.minute(), 2, 10, QLatin1Char('0')) +
           seconds;
}

QString recordCountText(qint64 count) {
    return QStringLiteral("-> %1 registro(s) encontrado(s)").arg(count);
}

namespace {

// "(" + left side and operator + " " + literal + ")". Plain concatenation:
// user text must never pass through a formatting template.
QString condition(const QString& leftSide, const QString& literal) {
    return QLatin1Char('(') + leftSide + QLatin1Char(' ') + literal + QLatin1Char(')');
}

QString leftSide(const FilterFieldRow& row) {
    const QString column = QLatin1String(row.column);
    switch (row.rule) {
    case StatementRule::AtLeast:
        return column + QStringLiteral(" >=");
    case StatementRule::AtMost:
        return column + QStringLiteral(" <=");
    case StatementRule::Equals:
        return column + QStringLiteral(" =");
    case StatementRule::EqualsUpper:
        return QStringLiteral("UPPER(") + column + QStringLiteral(") =");
    case StatementRule::ContainsUpper:
        break;
    }
    return QStringLiteral("UPPER(") + column + QStringLiteral(") LIKE");
}

// The literal the statement compares with, or none when a date or time does
// not read. Dates and times are read whole, blanks included: the reader
// itself allows blanks where the regional rules do. The text rules trim the
// outer blanks; "%" and "_" typed by the user stay wildcards.
std::optional<QString> literal(const FilterFieldRow& row, const QString& text, QDate today) {
    switch (row.kind) {
    case FilterKind::Date: {
        const std::optional<QDate> date = readDate(text, today.year());
        if (!date)
            return std::nullopt;
        return quoteLiteral(statementDate(*date));
    }
    case FilterKind::Time: {
        const std::optional<QTime> time = readTime(text);
        if (!time)
            return std::nullopt;
        // A start time counts from its minute's first second, an end time to
        // its last.
        const QString seconds =
            row.rule == StatementRule::AtMost ? QStringLiteral(":59") : QStringLiteral(":00");
        return quoteLiteral(statementTime(*time, seconds));
    }
    case FilterKind::Text:
        break;
    }
    const QString given = trimBlanks(text);
    switch (row.rule) {
    case StatementRule::EqualsUpper:
        return upperAscii(quoteLiteral(given));
    case StatementRule::ContainsUpper:
        return quoteLiteral(QLatin1Char('%') + upperAscii(given) + QLatin1Char('%'));
    default:
        return quoteLiteral(given);
    }
}

} // namespace

SearchOutcome buildSearch(const FilterTexts& f, QDate today) {
    if (nothingGiven(f))
        return Refusal{kNothingGivenMessage, std::nullopt};

    // In the statement's order, which is FilterField's; the first date or
    // time that does not read refuses the search.
    QStringList conditions;
    for (std::size_t i = 0; i < filterFields().size(); ++i) {
        const FilterFieldRow& row = filterFieldRow(static_cast<FilterField>(i));
        const QString& text = f.*row.text;
        if (isBlank(row, text))
            continue;
        const std::optional<QString> value = literal(row, text, today);
        if (!value)
            return Refusal{*row.invalidMessage, row.field};
        conditions << condition(leftSide(row), *value);
    }

    Search search;
    search.statement = QStringLiteral("SELECT * FROM LOG WHERE ") +
                       conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ID");
    search.conditions = std::move(conditions);
    return search;
}

} // namespace qir::search
