/*
 * Makes sure the service account exists on a server through its user-administration service. One
 * service attachment lists the users; only when the name is missing is a second one opened to add
 * it, and the result tells the caller which happened.
 */
#include "data/ServiceAccount.h"

#include "data/fb/Client.h"
#include "data/fb/ServiceManager.h"

namespace qir {

// A function-local static: built on the first call, and the same object is returned on every call.
const DatabaseAccount& usersAdministratorAccount() {
    static const DatabaseAccount account{QStringLiteral("ZLDEBXO2"), QStringLiteral("lofd")};
    return account;
}

// True at the first character above 0x20; empty text, or text of spaces and control characters
// only, gives false, so serviceName falls back to the local service.
bool namesAServer(const QString& servidor) {
    for (const QChar c : servidor) {
        // Blanks in the sense of the platform's trimming.
        if (c.unicode() > 0x20)
            return true;
    }
    return false;
}

QString serviceName(const QString& servidor) {
    return namesAServer(servidor) ? servidor + QStringLiteral(":service_mgr")
                                  : QStringLiteral("service_mgr");
}

bool ensureServiceAccount(const QString& servidor, const ServiceAccountCheck& check) {
    const fb::ClientPtr client = fb::Client::load(check.clientLibrary);
    bool found = false;
    {
        // The last argument is true exactly when the server text names no server.
        fb::ServiceManager services(client, serviceName(servidor), check.adminUser,
                                    check.adminPassword, {}, !namesAServer(servidor));
        for (const QString& name : services.userNames()) {
            if (name == check.accountUser) {
                found = true;
                break;
            }
        }
        // The listing attachment is detached at the end of its scope, before the adding one is
        // opened.
        services.detach();
    }
    // The match is exact and case-sensitive; a found name adds nothing and returns false.
    if (found)
        return false;
    fb::ServiceManager services(client, serviceName(servidor), check.adminUser, check.adminPassword,
                                {}, !namesAServer(servidor));
    services.addUser(check.accountUser, check.accountPassword);
    services.detach();
    return true;
}

} // namespace qir
