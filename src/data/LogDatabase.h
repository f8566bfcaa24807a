#pragma once

#include "data/fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace qir {

// A database account the log is reached with.
struct DatabaseAccount {
    QString user;
    QString password;
};

// The accounts of an installation, in the order the data module probes
// them: the server's administrator, the suite's service account, and the
// suite's older account.
const std::vector<DatabaseAccount>& logDatabaseAccounts();

// The suite's service account among them: the one the connection dialog
// makes sure of and tests with.
const DatabaseAccount& logServiceAccount();

// The log database's file name inside the folder that code "B" names.
inline constexpr const char* kLogDatabaseFile = "SYSTEM.DAT";

// The statement that inserts one entry, as the suite's modules write it; the
// triggers supply ID, DATA and HORA.
QString logInsertStatement();

// What the schema script leaves out: the server refuses every account but
// the owner without grants. The viewer reads the four tables and fills
// ACAO; the suite's modules insert into LOG; the triggers keep USERS and
// TABLES and draw numbers from GEN_LOG. `owner` gets no grants (it has all).
QStringList logDatabaseGrants(const QString& owner);

// Creates the log database `database` (dialect 3, `pageSize` bytes per
// page), runs the schema script and the grants, and returns an attachment
// to it with the WIN1252 character set. The server refuses a file that
// exists; that refusal is reported as "The log database already exists".
std::unique_ptr<fb::Attachment> createLogDatabase(fb::ClientPtr client, const QString& database,
                                                  const DatabaseAccount& account,
                                                  int pageSize = 8192);

} // namespace qir
