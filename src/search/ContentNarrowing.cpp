#include "search/ContentNarrowing.h"

#include "search/StatementConditions.h"

namespace qir::search {
namespace {

const QLatin1String kContentHead("(UPPER(LOG) LIKE ");
// Ordered by the primary key, the server would walk its whole index in
// order and test every key against the list, which costs in proportion to
// the log (a third of a second at ten million entries); ordered by a value
// computed from it, the server fetches the listed entries through the index
// and sorts the few it keeps. The order is the same.
const QLatin1String kListedTail(" ORDER BY ID + 0");

} // namespace

std::optional<QString> contentPattern(const QString& statement) {
    const auto conditions = searchConditions(statement);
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
    QString narrowed = statement.left(statement.size() - kSearchTail.size());
    narrowed += QLatin1String(" AND (ID IN (");
    narrowed += ids.join(QLatin1Char(','));
    narrowed += QLatin1String("))");
    narrowed += kListedTail;
    return narrowed;
}

} // namespace qir::search
