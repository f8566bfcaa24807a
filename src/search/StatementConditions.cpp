/*
 * Reads back the conditions of a statement of the search's shape: searchConditions() checks the
 * fixed head and tail and hands the middle to conditionsOf(), which walks it character by
 * character; inStorageOrder() runs that same check before cutting off the ORDER BY.
 */
#include "search/StatementConditions.h"

namespace qir::search {
namespace {

// Splits a where clause into its top-level conditions "(...)" joined by
// " AND ". Literals are skipped as the server reads them ('' inside is one
// apostrophe), so nothing a user typed can pass for a parenthesis or a join.
std::optional<QList<Condition>> conditionsOf(QStringView where) {
    QList<Condition> conditions;
    qsizetype i = 0;
    while (true) {
        // Every condition must open with "(": an empty where clause, or text after " AND " that
        // does not start a condition, is refused.
        if (i >= where.size() || where.at(i) != QLatin1Char('('))
            return std::nullopt;
        Condition c;
        int depth = 0;
        do {
            const QChar ch = where.at(i);
            if (ch == QLatin1Char('\'')) {
                QString value;
                ++i;
                while (true) {
                    if (i >= where.size())
                        return std::nullopt; // unterminated literal
                    if (where.at(i) == QLatin1Char('\'')) {
                        // A doubled apostrophe is one apostrophe of the value and does not end the
                        // literal: 'D''Avila' gives D'Avila.
                        if (i + 1 < where.size() && where.at(i + 1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += where.at(i++);
                }
                c.code += QLatin1String("''");
                c.literal = value;
                // The continue goes to the loop's test, so after a literal the scan still stops at
                // the end of the text.
                continue;
            }
            if (ch == QLatin1Char('('))
                ++depth;
            else if (ch == QLatin1Char(')'))
                --depth;
            c.code += ch;
            ++i;
        } while (depth > 0 && i < where.size());
        // Text that ends before the condition closes, such as "(DATA >= '01/02/2016'", is refused
        // here.
        if (depth != 0)
            return std::nullopt;
        conditions << c;
        if (i == where.size())
            return conditions;
        // Conditions must be joined by exactly " AND ": "(A) OR (B)" or "(A)AND (B)" gives none.
        if (!where.mid(i).startsWith(QLatin1String(" AND ")))
            return std::nullopt;
        i += 5;
    }
}

} // namespace

std::optional<QList<Condition>> searchConditions(const QString& statement) {
    if (!statement.startsWith(kSearchHead) || !statement.endsWith(kSearchTail))
        return std::nullopt;
    return conditionsOf(QStringView(statement).mid(
        kSearchHead.size(), statement.size() - kSearchHead.size() - kSearchTail.size()));
}

std::optional<QString> inStorageOrder(const QString& statement) {
    if (!searchConditions(statement))
        return std::nullopt;
    return statement.left(statement.size() - kSearchTail.size());
}

} // namespace qir::search
