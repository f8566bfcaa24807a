#pragma once

#include "resultset/FieldValue.h"

namespace qir::rs {
class ResultSet;
}

namespace qir::resultexport {

// The one place where an export reads a row's log text: a text already
// loaded is taken from the set, a pending one is fetched from the server
// without being kept, so that reading every row costs no memory beyond the
// set's own.
rs::FieldValue readLogText(rs::ResultSet& set, int recNo, int column);

} // namespace qir::resultexport
