/*
 * Opens and closes a connection component's single attachment, building the connect parameters
 * from its named parameter list at every open, after BeforeConnect has had its chance to change
 * them.
 */
#include "data/SqlConnection.h"

#include "core/Error.h"
#include "data/fb/Client.h"

namespace qir {

SqlConnection::~SqlConnection() {
    Close();
}

void SqlConnection::Open() {
    if (Connected())
        return;
    // Drops an attachment that is held but no longer connected, so Open always starts from
    // nothing.
    attachment_.reset();
    if (BeforeConnect)
        BeforeConnect(*this);
    fb::ConnectParams p;
    p.database = Params.value(QStringLiteral("Database"));
    p.user = Params.value(QStringLiteral("User_Name"));
    p.password = Params.value(QStringLiteral("Password"));
    // The designed lists carry the role "RoleName", which no server defines:
    // the server then connects without a role.
    p.role = Params.value(QStringLiteral("RoleName"));
    p.charset = Params.value(QStringLiteral("ServerCharSet"));
    const QString dialect = Params.value(QStringLiteral("SQLDialect"));
    // An empty SQLDialect gives 3; non-numeric text gives 0 through toInt.
    p.dialect = dialect.isEmpty() ? 3 : dialect.toInt();
    p.throughLocalServer = ThroughLocalServer;
    // When loading the client or attaching throws, attachment_ stays empty, so Connected() stays
    // false.
    attachment_ = std::make_unique<fb::Attachment>(fb::Client::load(VendorLib), p);
}

void SqlConnection::Close() {
    attachment_.reset();
}

fb::Attachment& SqlConnection::attachment() {
    // The message carries the connection's name in front.
    if (!Connected())
        throw Error(name_ + QStringLiteral(": Connection is not open"));
    return *attachment_;
}

} // namespace qir
