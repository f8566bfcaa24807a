#pragma once

#include "resultset/FieldValue.h"

#include <QString>
#include <array>
#include <vector>

namespace qir::rs {
class ResultSet;
}

// The columns of a whole-result export and of a copied row, and how a value
// reads in them: dates and times in the grid's forms, texts decoded from
// Windows-1252.
namespace qir::resultexport {

inline constexpr std::array<const char*, 7> kExportColumns{"DATA",   "HORA",   "USUARIO", "ACAO",
                                                           "TABELA", "MODULO", "LOG"};

// The result set's column numbers of kExportColumns, in that order. Throws
// the set's "Field 'X' not found" when one is missing.
std::vector<int> exportColumnIndexes(const rs::ResultSet& set);

// "dd/mm/yyyy", "hh:mm:ss", the decoded text, or "" for null.
QString cellText(const rs::FieldValue& value);

class LogTextReader;

// The seven values of the row with record number `recNo`, its log text read
// through `texts` (a reader of the set's log column).
std::vector<rs::FieldValue> rowCells(rs::ResultSet& set, const std::vector<int>& columns, int recNo,
                                     LogTextReader& texts);

} // namespace qir::resultexport
