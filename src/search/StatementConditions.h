#pragma once

#include <QList>
#include <QString>
#include <optional>

// The conditions of a statement of the search's own shape, "SELECT * FROM
// LOG WHERE (c1) AND (c2) ... ORDER BY ID", read back for the work that
// answers some searches another way (the content index, the entry counts).
namespace qir::search {

inline const QLatin1String kSearchHead("SELECT * FROM LOG WHERE ");
inline const QLatin1String kSearchTail(" ORDER BY ID");

// One condition of the where clause: its text outside literals and, for
// "(X op '...')", the literal's value.
struct Condition {
    QString code;    // the condition with every literal written as ''
    QString literal; // the value of its last literal (apostrophes undoubled)
};

// The top-level conditions of `statement`, or none when it is not of the
// search's shape. Literals are skipped as the server reads them ('' inside
// is one apostrophe), so nothing a user typed can pass for a parenthesis or
// a join.
std::optional<QList<Condition>> searchConditions(const QString& statement);

// `statement` (of the search's shape) without its ORDER BY: the same rows
// in the order the server stores them; none for any other statement.
std::optional<QString> inStorageOrder(const QString& statement);

} // namespace qir::search
