// User administration through the server's service manager.
#include "data/fb/ServiceManager.h"

#include "data/fb/Attachment.h"
#include "data/fb/DatabaseError.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// Loads the client library by name and attaches to the local service manager unless another
// service is given. The constructor does the attaching, so wrong credentials or an unreachable
// service throw DatabaseError right here; FailuresCarryTheClientsText relies on this.
std::unique_ptr<fb::ServiceManager>
servicesAs(const QString& user, const QString& password,
           const QString& service = QStringLiteral("localhost:service_mgr")) {
    return std::make_unique<fb::ServiceManager>(fb::Client::load(QStringLiteral("gds32.dll")),
                                                service, user, password);
}

// A user no other run uses, deleted at the end whatever happens.
class PrivateUser {
public:
    // The name joins the process id with a random number below 100000, so parallel runs seldom
    // meet. Constructing it only picks the name and adds no user to the server.
    PrivateUser()
        : name_(QStringLiteral("QIRT_%1_%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::global()->generate() % 100000)) {}
    // Deletes the user through an administrator account. The DatabaseError raised when the user
    // never existed is swallowed, so the destructor never throws, even while a failed test
    // unwinds.
    ~PrivateUser() {
        try {
            servicesAs(QStringLiteral("ZLDEBXO2"), QStringLiteral("lofd"))->deleteUser(name_);
        } catch (const fb::DatabaseError&) {
            // Never added.
        }
    }
    const QString& name() const { return name_; }

private:
    QString name_;
};

TEST(ServiceManager, ListsTheServersUsers) {
    // Every named account must be present. On failure, the message prints the server's whole list
    // joined by commas.
    const QStringList names =
        servicesAs(QStringLiteral("ZLDEBXO2"), QStringLiteral("lofd"))->userNames();
    for (const char* user : {"SYSDBA", "KVTQIR", "KVTQIR75", "ZLDEBXO2", "QIRTESTADM"})
        EXPECT_TRUE(names.contains(QLatin1String(user)))
            << user << " in " << names.join(',').toStdString();
}

TEST(ServiceManager, AddsAUserWhoCanThenLogIn) {
    // The destructor removes this user even when an expectation below fails.
    PrivateUser user;
    auto services = servicesAs(QStringLiteral("ZLDEBXO2"), QStringLiteral("lofd"));
    // The user is absent before addUser and listed after it, so the listing reflects the change at
    // once.
    EXPECT_FALSE(services->userNames().contains(user.name()));
    services->addUser(user.name(), QStringLiteral("s3cr3t@9"));
    EXPECT_TRUE(services->userNames().contains(user.name()));

    fb::ConnectParams p;
    p.database = QStringLiteral("localhost/3050:/var/lib/qirlog/qirlog-admin.fdb");
    p.user = user.name();
    p.password = QStringLiteral("s3cr3t@9");
    // The new account can open a connection with the password it was given; success is read from
    // isConnected.
    EXPECT_TRUE(fb::Attachment(fb::Client::load(), p).isConnected());

    // Adding it again is refused with the server's text.
    try {
        services->addUser(user.name(), QStringLiteral("other"));
        // Reached only if the second addUser returned instead of throwing.
        ADD_FAILURE() << "added twice";
    } catch (const fb::DatabaseError& e) {
        // The refusal's message must contain the duplicate user's name.
        EXPECT_TRUE(e.message().contains(user.name())) << e.what();
    }
    services->detach();
    // After detach, isAttached reports false.
    EXPECT_FALSE(services->isAttached());
}

TEST(ServiceManager, FailuresCarryTheClientsText) {
    // Each case expects the client's exact message, line break included, for a bad password and
    // for a port with no server.
    struct Case {
        const char* what;
        QString service, user, password, text;
    } cases[] = {
        {"wrong password", QStringLiteral("localhost:service_mgr"), QStringLiteral("ZLDEBXO2"),
         QStringLiteral("nope"),
         QStringLiteral("Your user name and password are not defined. Ask your database "
                        "administrator to set up a Firebird login.")},
        {"no server", QStringLiteral("localhost/3999:service_mgr"), QStringLiteral("ZLDEBXO2"),
         QStringLiteral("lofd"),
         QStringLiteral("Unable to complete network request to host \"localhost\".\nFailed to "
                        "establish a connection.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            servicesAs(c.user, c.password, c.service);
            ADD_FAILURE() << "attached";
        } catch (const fb::DatabaseError& e) {
            // The whole message is compared, not a prefix, so any change in the client's wording
            // shows up here.
            EXPECT_EQ(e.message(), c.text);
        }
    }
    // An account without administrator rights may not add users.
    PrivateUser user;
    auto plain = servicesAs(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
    // This account can attach, but addUser is refused with a DatabaseError. The PrivateUser
    // cleanup then finds no such user and swallows that error.
    EXPECT_THROW(plain->addUser(user.name(), QStringLiteral("x")), fb::DatabaseError);
}

} // namespace
} // namespace qir::test
