/*
 * Reads and writes whole blobs through the client's blob calls in a transaction the caller
 * supplies. BlobHandle ties the transaction to one open blob handle: readBlob opens the blob, then
 * appends segments until end of data, and writeBlob creates a blob, then sends it in slices of at
 * most kSegment bytes. Each ends with close(); any throw before that leaves the handle set, and
 * the destructor cancels it.
 */
#include "data/fb/Blob.h"

#include "data/fb/DatabaseError.h"

#include <algorithm>

namespace qir::fb {
namespace {

// An open blob; closed (or, after a failed write, cancelled) on every path.
class BlobHandle {
public:
    explicit BlobHandle(Transaction& transaction) : transaction_(transaction) {}
    // A nonzero handle here means close() was not reached. The blob is cancelled, and its status
    // is dropped so the destructor never throws.
    ~BlobHandle() {
        if (handle_ != 0) {
            Status status;
            api().cancel_blob(status.get(), &handle_);
        }
    }
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    const Api& api() const { return transaction_.connection()->api(); }
    isc_db_handle* database() { return &transaction_.connection()->handle; }
    isc_tr_handle* transaction() { return transaction_.handle(); }
    isc_blob_handle* get() { return &handle_; }

    void close() {
        Status status;
        api().close_blob(status.get(), &handle_);
        status.check(api());
        // Cleared only after the check passes: a failed close keeps the handle, and the destructor
        // then cancels it.
        handle_ = 0;
    }

private:
    Transaction& transaction_;
    isc_blob_handle handle_ = 0;
};

// The largest segment the call takes (its length is an unsigned short).
constexpr unsigned short kSegment = 65535 - 1;

} // namespace

QByteArray readBlob(Transaction& transaction, const BlobId& id) {
    // An empty id opens nothing and yields an empty array.
    if (id.isEmpty())
        return {};
    BlobHandle blob(transaction);
    const Api& api = blob.api();
    ISC_QUAD quad = id.quad;
    Status status;
    api.open_blob2(status.get(), blob.database(), blob.transaction(), blob.get(), &quad, 0,
                   nullptr);
    status.check(api);

    QByteArray out;
    char buffer[kSegment];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc =
            api.get_segment(status.get(), blob.get(), &got, sizeof buffer, buffer);
        // isc_segment: the segment went on beyond the buffer, more follows.
        if (rc == 0 || status.code() == isc_segment) {
            out.append(buffer, got);
            continue;
        }
        // End of data ends the loop. Any other code throws here, leaving the open blob for the
        // destructor to cancel.
        if (status.code() == isc_segstr_eof)
            break;
        status.check(api);
    }
    blob.close();
    return out;
}

BlobId writeBlob(Transaction& transaction, QByteArrayView bytes) {
    BlobHandle blob(transaction);
    const Api& api = blob.api();
    BlobId id;
    Status status;
    api.create_blob2(status.get(), blob.database(), blob.transaction(), blob.get(), &id.quad, 0,
                     nullptr);
    status.check(api);
    // For 150000 bytes the loop sends 65534, 65534 and 18932. Empty input sends nothing but still
    // creates a blob and returns its id.
    for (qsizetype done = 0; done < bytes.size();) {
        const auto n =
            static_cast<unsigned short>(std::min<qsizetype>(kSegment, bytes.size() - done));
        api.put_segment(status.get(), blob.get(), n, bytes.data() + done);
        status.check(api);
        done += n;
    }
    blob.close();
    return id;
}

} // namespace qir::fb
