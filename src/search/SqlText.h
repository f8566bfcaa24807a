#pragma once

#include <QString>

// Turning user text into statement text. The quoting here is the only thing
// that stands between what the user types and the server, so every literal
// of the search goes through quoteLiteral().
namespace qir::search {

// Removes leading and trailing blanks and control characters (every code up
// to and including the space); blanks inside stay.
QString trimBlanks(const QString& text);

// 'text' with every apostrophe doubled: D'Avila gives 'D''Avila'.
QString quoteLiteral(const QString& text);

// Raises only the 26 letters a-z; accented letters, digits and everything
// else stay as they are ("joão" gives "JOãO").
QString upperAscii(const QString& text);

} // namespace qir::search
