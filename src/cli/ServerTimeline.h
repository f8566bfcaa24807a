#pragma once

#include "timeline/Timeline.h"

#include <QString>
#include <optional>

namespace qir {
class TdmLog;
}

namespace qir::cli {

// The timeline of the entries `statement` (a search statement) finds,
// counted by the server (GROUP BY) instead of loading the rows: in `period`,
// or the one the viewer picks for the span of their dates. A content search
// goes through the content index of `dm` as the search itself would (its
// candidates counted a list at a time). A search on dates and times alone
// is summed from the entry counts when the log keeps them
// (index/EntryCounts.h). `dm` is connected. Throws qir::Error
// when the server fails.
timeline::Timeline serverTimeline(TdmLog& dm, const QString& statement,
                                  std::optional<timeline::Period> period);

} // namespace qir::cli
