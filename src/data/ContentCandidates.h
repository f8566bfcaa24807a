#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace qir {

namespace fb {
class Attachment;
}

// What a content index tells the search: the entries that may hold a
// pattern. The search still sends its whole statement, restricted to these
// entries, so the server decides every condition as before; the index only
// has to be sure that it leaves no matching entry out.
class ContentCandidates {
public:
    virtual ~ContentCandidates() = default;

    // For the content condition UPPER(LOG) LIKE `pattern` (the pattern as
    // the server reads it): the IDs of a superset of the matching entries,
    // ascending and without repeats, or none when the plain statement is
    // the better way (no usable index, a pattern the index cannot narrow,
    // too many candidates to pay off). `log` is the log connection, through
    // which the index catches up with entries added or changed since it was
    // last brought up to date. Throws qir::Error when the log connection
    // fails; a faulty index file gives none.
    virtual std::optional<std::vector<double>> candidates(fb::Attachment& log,
                                                          const QString& pattern) = 0;
};

} // namespace qir
