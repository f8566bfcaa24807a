#pragma once

#include "data/fb/Client.h"

#include <QStringList>

namespace qir::fb {

// An attachment to the server's service manager, for user administration.
// Attached in the constructor, detached in the destructor.
class ServiceManager {
public:
    // `service` is "host:service_mgr" (over TCP) or "service_mgr" (the
    // local server). An empty role asks for none; an account mapped to the
    // administrators' role gets it without asking. Throws DatabaseError
    // with the client's text. With `throughLocalServer`, "service_mgr"
    // reaches the server running on this machine rather than the security
    // database in-process.
    ServiceManager(ClientPtr client, const QString& service, const QString& user,
                   const QString& password, const QString& role = {},
                   bool throughLocalServer = false);
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    bool isAttached() const { return handle_ != 0; }
    void detach();

    // The names of every user the server knows (upper case, as stored).
    QStringList userNames();
    // Fails with the server's text when the user exists or the account may
    // not add users.
    void addUser(const QString& name, const QString& password);
    void deleteUser(const QString& name);

private:
    void start(const QByteArray& request);
    // Reads the service's output until it has finished, so that a failure
    // of the action reaches the caller.
    QByteArray query(char item);

    ClientPtr client_;
    isc_svc_handle handle_ = 0;
};

} // namespace qir::fb
