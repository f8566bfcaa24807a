#include "search/ContentNarrowing.h"

namespace qir::search {
namespace {

const QLatin1String kHead("SELECT * FROM LOG WHERE ");
const QLatin1String kTail(" ORDER BY ID");
const QLatin1String kContentHead("(UPPER(LOG) LIKE ");
// Ordered by the primary key, the server would walk its whole index in
// order and test every key against the list, which costs in proportion to
// the log (a third of a second at ten million entries); ordered by a value
// computed from it, the server fetches the listed entries through the index
// and sorts the few it keeps. The order is the same.
const QLatin1String kListedTail(" ORDER BY ID + 0");

// One condition of the where clause: its text outside literals and, for
// "(X LIKE '...')", the literal's value.
struct Condition {
    QString code;    // the condition with every literal written as ''
    QString literal; // the value of its last literal
};

// Splits a where clause into its top-level conditions "(...)" joined by
// " AND ". Literals are skipped as the server reads them ('' inside is one
// apostrophe), so nothing a user typed can pass for a parenthesis or a join.
std::optional<QList<Condition>> conditionsOf(QStringView where) {
    QList<Condition> conditions;
    qsizetype i = 0;
    while (true) {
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
                continue;
            }
            if (ch == QLatin1Char('('))
                ++depth;
            else if (ch == QLatin1Char(')'))
                --depth;
            c.code += ch;
            ++i;
        } while (depth > 0 && i < where.size());
        if (depth != 0)
            return std::nullopt;
        conditions << c;
        if (i == where.size())
            return conditions;
        if (!where.mid(i).startsWith(QLatin1String(" AND ")))
            return std::nullopt;
        i += 5;
    }
}

} // namespace

std::optional<QString> contentPattern(const QString& statement) {
    if (!statement.startsWith(kHead) || !statement.endsWith(kTail))
        return std::nullopt;
    const QStringView where =
        QStringView(statement).mid(kHead.size(), statement.size() - kHead.size() - kTail.size());
    const auto conditions = conditionsOf(where);
    if (!conditions)
        return std::nullopt;
    std::optional<QString> pattern;
    for (const Condition& c : *conditions) {
        if (c.code == kContentHead + QLatin1String("'')")) {
            if (pattern) // two content conditions: not a statement the search builds
                return std::nullopt;
            pattern = c.literal;
        }
    }
    return pattern;
}

QString withIdCondition(const QString& statement, const QStringList& ids) {
    QString narrowed = statement.left(statement.size() - kTail.size());
    narrowed += QLatin1String(" AND (ID IN (");
    narrowed += ids.join(QLatin1Char(','));
    narrowed += QLatin1String("))");
    narrowed += kListedTail;
    return narrowed;
}

} // namespace qir::search
