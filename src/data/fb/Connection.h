#pragma once

#include "data/fb/Client.h"

#include <ibase.h>
#include <memory>
#include <set>

namespace qir::fb {

class Transaction;

// The state an attachment shares with the transactions, statements and
// blobs made on it, so that they can tell whether the database handle they
// belong to is still attached. Internal to the binding.
struct Connection {
    explicit Connection(ClientPtr c) : client(std::move(c)) {}
    ~Connection();

    const Api& api() const { return client->api(); }
    bool attached() const { return handle != 0; }
    // Rolls back every live transaction, then detaches. The server refuses
    // to detach while a transaction is open.
    void detach();

    ClientPtr client;
    isc_db_handle handle = 0;
    unsigned short dialect = 3;
    std::set<Transaction*> liveTransactions;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// A transaction on one attachment; rolled back when destroyed uncommitted.
class Transaction {
public:
    // Snapshot: reads and writes as of its start, for work whose statements
    // must see one state of the database together.
    enum class Access { ReadWrite, ReadOnly, Snapshot };

    // Read committed, record version, waiting on locks: what every statement
    // of the program runs in (but a snapshot's).
    Transaction(ConnectionPtr connection, Access access = Access::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return handle_ != 0; }
    isc_tr_handle* handle() { return &handle_; }
    const ConnectionPtr& connection() const { return connection_; }

private:
    friend struct Connection;
    // Called by the connection when it detaches underneath the transaction.
    void abandon();

    ConnectionPtr connection_;
    isc_tr_handle handle_ = 0;
};

} // namespace qir::fb
