/*
 * Keeps a database attachment together with the set of its transactions that are still open. Each
 * Transaction starts in its constructor with one of three parameter blocks, registers itself in
 * the connection's set, and leaves that set on commit, rollback, abandon or destruction. Detaching
 * first abandons every registered transaction, then detaches.
 */
#include "data/fb/Connection.h"

#include "data/fb/DatabaseError.h"

#include <string_view>

namespace qir::fb {

// Errors from detaching are swallowed so the destructor never throws.
Connection::~Connection() {
    if (attached()) {
        try {
            detach();
        } catch (const DatabaseError&) {
            // The server may be gone already; the handle is released anyway.
        }
    }
}

void Connection::detach() {
    // Copy: abandon() erases from the set.
    const auto live = liveTransactions;
    // abandon() drops rollback errors, so every transaction is handled even when the server is
    // gone.
    for (Transaction* t : live)
        t->abandon();
    Status status;
    api().detach_database(status.get(), &handle);
    // A failed detach (the server went away) still leaves nothing to detach.
    handle = 0;
    status.check(api());
}

namespace {

// Read committed with record version reads the last committed row instead of waiting on
// uncommitted ones. "Wait" blocks on lock conflicts. The snapshot block asks for concurrency
// isolation instead.
const char kReadWriteTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                              isc_tpb_rec_version, isc_tpb_wait};
const char kReadOnlyTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_wait};
const char kSnapshotTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};

// One entry of isc_start_multiple's vector (the client's TEB layout).
struct TransactionExistenceBlock {
    isc_db_handle* database;
    int tpbLength;
    const char* tpb;
};

} // namespace

Transaction::Transaction(ConnectionPtr connection, Access access)
    : connection_(std::move(connection)) {
    const std::string_view tpb =
        access == Access::ReadWrite  ? std::string_view(kReadWriteTpb, sizeof kReadWriteTpb)
        : access == Access::ReadOnly ? std::string_view(kReadOnlyTpb, sizeof kReadOnlyTpb)
                                     : std::string_view(kSnapshotTpb, sizeof kSnapshotTpb);
    TransactionExistenceBlock teb{&connection_->handle, int(tpb.size()), tpb.data()};
    Status status;
    connection_->api().start_multiple(status.get(), &handle_, 1, &teb);
    status.check(connection_->api());
    // Registered only once the start has succeeded; a throw before this leaves nothing in the set.
    connection_->liveTransactions.insert(this);
}

Transaction::~Transaction() {
    if (active()) {
        Status status;
        connection_->api().rollback_transaction(status.get(), &handle_);
        handle_ = 0;
    }
    connection_->liveTransactions.erase(this);
}

void Transaction::commit() {
    Status status;
    connection_->api().commit_transaction(status.get(), &handle_);
    // When the commit fails, the handle and registration stay, so the destructor or detach() rolls
    // it back later.
    status.check(connection_->api());
    handle_ = 0;
    connection_->liveTransactions.erase(this);
}

void Transaction::rollback() {
    if (!active())
        return;
    Status status;
    connection_->api().rollback_transaction(status.get(), &handle_);
    // The handle is cleared and unregistered before the check, so a failed rollback still ends the
    // transaction here.
    handle_ = 0;
    connection_->liveTransactions.erase(this);
    status.check(connection_->api());
}

void Transaction::abandon() {
    Status status;
    connection_->api().rollback_transaction(status.get(), &handle_);
    handle_ = 0;
    connection_->liveTransactions.erase(this);
}

} // namespace qir::fb
