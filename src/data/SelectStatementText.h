#pragma once

#include <QString>
#include <QStringList>

namespace qir {

// What the result set's provider needs to know of a SELECT's text, read the
// way the server reads it: string literals, quoted names, comments and
// anything inside parentheses are passed over, so that a search for the
// words "ORDER BY" inside a log text cannot be taken for the clause.
//
// Names come back as the server stores them: an unquoted name in capitals,
// a quoted one exactly as written.
struct SelectStatementText {
    // The table named right after the statement's own FROM; empty when none.
    QString table;
    // The ORDER BY list of the statement itself: each item's column name or,
    // for an item given by position, its number as text ("1"). Direction and
    // other modifiers are dropped.
    QStringList orderBy;
};

SelectStatementText readSelectStatement(const QString& sql);

} // namespace qir
