/*
 * Holds the log database's fixed values: its accounts, the entry insert and the grants. It also
 * creates a new log in four steps: create the file, run the schema script, apply the grants, and
 * drop the file again if the script or grants fail.
 */
#include "data/LogDatabase.h"

#include "data/LogSchema.h"
#include "data/ScriptRunner.h"
#include "data/fb/DatabaseError.h"

namespace qir {

const std::vector<DatabaseAccount>& logDatabaseAccounts() {
    // A function-local static, built once on the first call. Its order is the probe order the data
    // module relies on: index 0 first, index 2 last and unprobed.
    static const std::vector<DatabaseAccount> accounts = {
        {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")},
        {QStringLiteral("KVTQIR"), QStringLiteral("trovel")},
        {QStringLiteral("KVTQIR75"), QStringLiteral("2031@kfw4$")},
    };
    return accounts;
}

const DatabaseAccount& logServiceAccount() {
    // Index 1 of the list, so reordering the accounts changes which one this returns.
    return logDatabaseAccounts()[1];
}

QString logInsertStatement() {
    return QStringLiteral("INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) \r\n"
                          "VALUES (:USUARIO, :ACAO, :TABELA, :LOG, :MODULO)");
}

QStringList logDatabaseGrants(const QString& owner) {
    QStringList grants;
    for (const DatabaseAccount& a : logDatabaseAccounts()) {
        // Skips the owner, compared without case, and SYSDBA. With owner SYSDBA, the other two
        // accounts get five grants each and the three trigger grants follow: 13 in all. With the
        // second account as owner, the result is 8.
        if (a.user.compare(owner, Qt::CaseInsensitive) == 0 || a.user == QLatin1String("SYSDBA"))
            continue;
        grants << QStringLiteral("GRANT SELECT ON LOG TO USER %1").arg(a.user)
               << QStringLiteral("GRANT SELECT ON USERS TO USER %1").arg(a.user)
               << QStringLiteral("GRANT SELECT ON TABLES TO USER %1").arg(a.user)
               << QStringLiteral("GRANT SELECT, INSERT ON ACAO TO USER %1").arg(a.user)
               << QStringLiteral("GRANT INSERT ON LOG TO USER %1").arg(a.user);
    }
    grants << QStringLiteral("GRANT USAGE ON GENERATOR GEN_LOG TO TRIGGER TBI_LOG")
           << QStringLiteral("GRANT SELECT, INSERT ON USERS TO TRIGGER TBI_LOG_USERS")
           << QStringLiteral("GRANT SELECT, INSERT ON TABLES TO TRIGGER TBI_LOG_TABLES");
    return grants;
}

std::unique_ptr<fb::Attachment> createLogDatabase(fb::ClientPtr client, const QString& database,
                                                  const DatabaseAccount& account, int pageSize) {
    fb::ConnectParams params;
    params.database = database;
    params.user = account.user;
    params.password = account.password;
    std::unique_ptr<fb::Attachment> attachment;
    try {
        attachment = fb::Attachment::createDatabase(std::move(client), params, pageSize);
    } catch (const fb::DatabaseError& e) {
        // The server opens the new file exclusively: an existing one is left
        // as it was and the create fails with "File exists".
        if (e.message().contains(QLatin1String("File exists")))
            throw fb::DatabaseError(
                QStringLiteral("The log database already exists and was left untouched: %1")
                    .arg(database),
                e.sqlCode(), e.gdsCode());
        throw;
    }
    try {
        runScript(*attachment, QString::fromLatin1(logSchemaScript()));
        for (const QString& grant : logDatabaseGrants(account.user))
            attachment->execute(grant);
    } catch (...) {
        // A half-made log would be taken for a real one by the next create.
        try {
            // An Error from the drop is swallowed, so the original failure is the one rethrown.
            attachment->dropDatabase();
        } catch (const Error&) {
        }
        throw;
    }
    return attachment;
}

} // namespace qir
