#pragma once

#include "data/fb/Connection.h"

#include <QString>

namespace qir::fb {
class Attachment;
} // namespace qir::fb

// What the optional objects an administrator adds to the log database
// (the change record, the entry counts) share: finding them, and putting
// them in place or away all at once.
namespace qir::index {

bool tableExists(fb::Attachment& log, fb::Transaction& transaction, const char* table);

// Whether the trigger `name` on LOG exists and is active.
bool triggerActive(fb::Attachment& log, fb::Transaction& transaction, const char* name);

// Runs `statements` in one transaction of `access` (read committed unless
// a snapshot is asked for): all of them or none. Throws IndexError
// "<failure>: <the server's reason>".
void runTogether(fb::Attachment& log, const char* const* statements, int count,
                 const QString& failure, fb::Transaction::Access access);

template <int N>
void runTogether(fb::Attachment& log, const char* const (&statements)[N], const QString& failure,
                 fb::Transaction::Access access = fb::Transaction::Access::ReadWrite) {
    runTogether(log, statements, N, failure, access);
}

} // namespace qir::index
