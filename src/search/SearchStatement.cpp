#include "search/SearchStatement.h"

#include "search/DateTimeReading.h"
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

bool nothingGiven(const FilterTexts& f) {
    return isBlankDate(f.startDate) && isBlankDate(f.endDate) && isBlankTime(f.startTime) &&
           isBlankTime(f.endTime) && isBlankText(f.action) && isBlankText(f.table) &&
           isBlankText(f.user) && isBlankText(f.content);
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
QString condition(const char* leftSide, const QString& literal) {
    return QLatin1Char('(') + QLatin1String(leftSide) + QLatin1Char(' ') + literal +
           QLatin1Char(')');
}

} // namespace

SearchOutcome buildSearch(const FilterTexts& f, QDate today) {
    if (nothingGiven(f))
        return Refusal{kNothingGivenMessage, std::nullopt};

    QStringList conditions;

    // Dates and times are read whole, blanks included: the reader itself
    // allows blanks where the regional rules do.
    struct DateFilter {
        const QString& text;
        const char* leftSide;
        const QString& message;
        FilterField field;
    };
    for (const DateFilter& d :
         {DateFilter{f.startDate, "DATA >=", kInvalidStartDateMessage, FilterField::StartDate},
          DateFilter{f.endDate, "DATA <=", kInvalidEndDateMessage, FilterField::EndDate}}) {
        if (isBlankDate(d.text))
            continue;
        const std::optional<QDate> date = readDate(d.text, today.year());
        if (!date)
            return Refusal{d.message, d.field};
        conditions << condition(d.leftSide, quoteLiteral(statementDate(*date)));
    }

    struct TimeFilter {
        const QString& text;
        const char* leftSide;
        const char* seconds;
        const QString& message;
        FilterField field;
    };
    for (const TimeFilter& t :
         {TimeFilter{f.startTime, "HORA >=", ":00", kInvalidStartTimeMessage,
                     FilterField::StartTime},
          TimeFilter{f.endTime, "HORA <=", ":59", kInvalidEndTimeMessage, FilterField::EndTime}}) {
        if (isBlankTime(t.text))
            continue;
        const std::optional<QTime> time = readTime(t.text);
        if (!time)
            return Refusal{t.message, t.field};
        conditions << condition(t.leftSide,
                                quoteLiteral(statementTime(*time, QLatin1String(t.seconds))));
    }

    // The action is compared as typed; user and table in upper case on both
    // sides; the content anywhere in the upper-cased log text. "%" and "_"
    // typed by the user stay wildcards.
    if (!isBlankText(f.action))
        conditions << condition("ACAO =", quoteLiteral(trimBlanks(f.action)));
    if (!isBlankText(f.user))
        conditions << condition("UPPER(USUARIO) =", upperAscii(quoteLiteral(trimBlanks(f.user))));
    if (!isBlankText(f.table))
        conditions << condition("UPPER(TABELA) =", upperAscii(quoteLiteral(trimBlanks(f.table))));
    if (!isBlankText(f.content))
        conditions << condition(
            "UPPER(LOG) LIKE",
            quoteLiteral(QLatin1Char('%') + upperAscii(trimBlanks(f.content)) + QLatin1Char('%')));

    Search search;
    search.statement = QStringLiteral("SELECT * FROM LOG WHERE ") +
                       conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ID");
    search.conditions = std::move(conditions);
    return search;
}

} // namespace qir::search
