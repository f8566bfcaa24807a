#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qir::fb {
class Attachment;
}

namespace qir::index {

class ContentIndexFile;
struct LogState;

// What one indexing run did.
struct IndexRun {
    qint64 read = 0;             // entries read from the log
    qint64 added = 0;            // entries whose text went into the index
    qint64 rechecked = 0;        // entries now always candidates (text changed)
    qint64 entries = 0;          // indexed entries afterwards
    qint64 bytes = 0;            // bytes of the texts added
    std::optional<double> maxId; // the highest ID read
    // Whether finding what was written read the record version of every
    // entry (an update without the ID floor or the change record).
    bool readEveryEntry = false;
};

// Told the number of entries read so far, now and then.
using IndexProgress = std::function<void(qint64 read)>;

// Indexes every entry of `log` into a new index that replaces `fileName`.
// The new index is written beside it and put in place only when complete:
// an interrupted or failed build leaves the previous index as it was.
IndexRun buildContentIndex(fb::Attachment& log, const QString& fileName,
                           const IndexProgress& progress = {});

// Adds the entries written since `index` was last brought up to date, in
// one transaction (another writer is waited for at most `busyMsecs`). The
// index must be of the database `log` is attached to; `state` is the log's,
// read by readLogState() before this call. When nothing was written since,
// the file is left untouched.
IndexRun updateContentIndex(fb::Attachment& log, ContentIndexFile& index, const LogState& state,
                            int busyMsecs, const IndexProgress& progress = {});

// The IDs of the entries written (added or changed) since `horizon` (with
// the index's ID floor, if any; see EntriesWrittenSince.h), without their
// texts: what an index that cannot be written lacks. `readEveryEntry`, when
// given, tells whether that took reading every entry's record version.
std::vector<double> entriesWrittenSince(fb::Attachment& log, qint64 horizon,
                                        std::optional<double> idFloor,
                                        bool* readEveryEntry = nullptr);

} // namespace qir::index
