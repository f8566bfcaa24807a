#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The search statement seen by a content index: its content pattern, and
// the same statement restricted to a list of entry numbers. Only statements
// of the search's own shape qualify, "SELECT * FROM LOG WHERE (c1) AND (c2)
// ... ORDER BY ID": one more condition joined with AND then narrows the
// result and changes nothing else.
namespace qir::search {

// The pattern of the content condition "(UPPER(LOG) LIKE '<pattern>')" as
// the server reads it (apostrophes undoubled), or none when the statement
// has no content condition or is not of the search's shape.
std::optional<QString> contentPattern(const QString& statement);

// `statement` (of the search's shape) with "(ID IN (<ids>))" joined to its
// conditions: the rows of `statement` whose ID is listed, in the same order
// (which the narrowed statement asks for as "ORDER BY ID + 0").
QString withIdCondition(const QString& statement, const QStringList& ids);

// Bytes withIdCondition() adds beyond the ids themselves and their commas.
inline constexpr int kIdConditionOverhead = 19;

} // namespace qir::search
