#pragma once

#include "core/Error.h"

#include <ibase.h>

namespace qir::fb {

struct Api;

// A failure reported by the client library or the server. The message is the
// client's own text (every line of its status vector, joined with "\n").
class DatabaseError : public Error {
public:
    DatabaseError(const QString& message, long sqlCode, long gdsCode)
        : Error(message), sqlCode_(sqlCode), gdsCode_(gdsCode) {}

    long sqlCode() const noexcept { return sqlCode_; }
    // The first error code of the status vector (isc_... numbers).
    long gdsCode() const noexcept { return gdsCode_; }
    // True when the attachment the call went through is gone (server
    // stopped or killed, network down, attachment ended by an
    // administrator): nothing more can be done through it, and a new
    // connect is the only way on.
    bool isConnectionLost() const noexcept {
        switch (gdsCode_) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_bad_db_handle:
            return true;
        default:
            return false;
        }
    }

private:
    long sqlCode_;
    long gdsCode_;
};

// A connect that met its time limit: the server took the connection and
// never answered. Another attempt (another account, another wire) would only
// wait as long again, so callers that try alternatives give up on this one.
class ServerTimeout final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The status vector of one call, turned into a DatabaseError when it failed.
class Status {
public:
    ISC_STATUS* get() { return vector_; }
    const ISC_STATUS* vector() const { return vector_; }
    bool failed() const { return vector_[0] == 1 && vector_[1] != 0; }
    ISC_STATUS code() const { return failed() ? vector_[1] : 0; }

    // Throws DatabaseError when the last call failed.
    void check(const Api& api) const {
        if (failed())
            raise(api);
    }
    [[noreturn]] void raise(const Api& api) const;
    QString text(const Api& api) const;

private:
    ISC_STATUS vector_[ISC_STATUS_LENGTH] = {};
};

} // namespace qir::fb
