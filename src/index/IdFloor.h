#pragma once

#include "index/ContentIndexFile.h"

#include <optional>

namespace qir::index {

// The ID floor lets a search find the entries added since the index was
// brought up to date through the log's primary key, instead of reading the
// record version of every entry.
//
// The log's IDs come from a generator that only counts up, and a
// transaction takes its IDs while it runs. So once every transaction still
// to be caught up with (those numbered from the horizon on) started after
// some read of the log, each ID they wrote is above every ID that read saw.
// An indexing run remembers the highest ID it saw and the number the next
// transaction would get after it began reading (the pending floor); a later
// run whose horizon has passed that number makes it the floor.
//
// Moves `meta`'s floor and pending floor on after a run whose horizon is
// `horizon` (the log's oldest active transaction, read before the run's
// read), which began reading before transaction number `nextTransaction`
// was started and saw IDs up to `maxIdRead`. Returns whether it changed
// anything.
bool advanceIdFloor(ContentIndexFile::Meta& meta, qint64 horizon, qint64 nextTransaction,
                    std::optional<double> maxIdRead);

} // namespace qir::index
