#pragma once

#include <QString>

namespace qir::rs {
class ResultSet;
}

namespace qir::ui {

// What a column title carries after its text for an order on several
// columns: " ▲1" (first key, ascending), " ▼2" (second key, descending). The
// plain order of a title click and the default order carry nothing, so the
// titles look as they always have.
QString sortMark(const rs::ResultSet* set, const QString& fieldName);

} // namespace qir::ui
