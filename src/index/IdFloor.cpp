/*
 * Moves the ID floor in three steps: it raises maxId, then promotes a pending floor whose
 * transaction the horizon has reached, then starts a new pending floor from the run's maxId.
 */
#include "index/IdFloor.h"

#include <algorithm>

namespace qir::index {

bool advanceIdFloor(ContentIndexFile::Meta& meta, qint64 horizon, qint64 nextTransaction,
                    std::optional<double> maxIdRead) {
    const ContentIndexFile::Meta before = meta;
    if (maxIdRead)
        meta.maxId = meta.maxId ? std::max(*meta.maxId, *maxIdRead) : *maxIdRead;
    // For example, with pendingNext 100, pendingMaxId 500 and horizon 120, idFloor becomes 500 and
    // the pending slot empties. The last step can then refill it with a higher maxId, such as 700,
    // at nextTransaction.
    if (meta.pendingNext > 0 && meta.pendingNext <= horizon) {
        meta.idFloor =
            meta.idFloor ? std::max(*meta.idFloor, meta.pendingMaxId) : meta.pendingMaxId;
        meta.pendingNext = 0;
    }
    // A pending floor no higher than the floor gains nothing: a fresh one
    // takes its place.
    if (meta.pendingNext > 0 && meta.idFloor && meta.pendingMaxId <= *meta.idFloor)
        meta.pendingNext = 0;
    if (meta.pendingNext == 0 && meta.maxId && (!meta.idFloor || *meta.maxId > *meta.idFloor)) {
        meta.pendingNext = nextTransaction;
        meta.pendingMaxId = *meta.maxId;
    }
    return meta.idFloor != before.idFloor || meta.maxId != before.maxId ||
           meta.pendingNext != before.pendingNext || meta.pendingMaxId != before.pendingMaxId;
}

} // namespace qir::index
