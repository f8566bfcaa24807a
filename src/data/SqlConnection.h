#pragma once

#include "data/ConnectionParams.h"
#include "data/fb/Attachment.h"

#include <QString>
#include <functional>
#include <memory>

namespace qir {

// A database connection component: its settings (client library, parameter
// list) and, while open, one attachment. `BeforeConnect` runs every time the
// connection goes from closed to open and may change the settings; the
// connect then uses them as they are.
//
// Parameters read at connect: Database, User_Name, Password, RoleName,
// ServerCharSet, SQLDialect.
class SqlConnection {
public:
    explicit SqlConnection(QString name) : name_(std::move(name)) {}
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const QString& ConnectionName() const { return name_; }
    // Path of the client library; its Windows default names the platform's.
    QString VendorLib = QStringLiteral("fbclient.dll");
    QString DriverName = QStringLiteral("Firebird");
    QString LibraryName = QStringLiteral("dbxfb.dll");
    QString GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    bool LoginPrompt = false;
    // A database entry without a server names the local server's database,
    // reached through it rather than opened in-process.
    bool ThroughLocalServer = false;
    // Stays open when its last dataset closes.
    bool KeepConnection = true;
    ConnectionParams Params;
    std::function<void(SqlConnection& sender)> BeforeConnect;

    // Throws the client's error when the connect fails; the connection then
    // stays closed.
    void Open();
    void Close();
    bool Connected() const { return attachment_ && attachment_->isConnected(); }
    void setConnected(bool connected) { connected ? Open() : Close(); }

    // The open attachment; throws when the connection is closed.
    fb::Attachment& attachment();

private:
    QString name_;
    std::unique_ptr<fb::Attachment> attachment_;
};

} // namespace qir
