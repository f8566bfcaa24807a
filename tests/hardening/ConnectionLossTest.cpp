// The log connection lost under the data module: the failing action reports
// the client's error, the result set stays closed, and the next action
// connects again (probe included) instead of failing until a restart.
#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "data/fb/Attachment.h"
#include "data/fb/DatabaseError.h"
#include "resultset/DataPacketXml.h"
#include "support/TestLogDatabase.h"

#include <gtest/gtest.h>

namespace qir::test {
namespace {

constexpr int kLogColumn = 7;

class LostLogConnection : public ::testing::Test {
protected:
    TestLogDatabase db;
    std::unique_ptr<TdmLog> dm;
    int probes = 0;

    void SetUp() override {
        db.insertEntry(QByteArray("ANA"), QByteArray("ENTROU"), QByteArray("T"), QByteArray("um"),
                       QByteArray("M"));
        db.insertEntry(QByteArray("BIA"), QByteArray("SAIU"), QByteArray("T"), QByteArray("dois"),
                       QByteArray("M"));
        setInstallationDir(db.installationDir());
        dm = std::make_unique<TdmLog>();
        dm->probeObserver = [this](const QString&, bool) { ++probes; };
        dm->sqlPesq.setCommandText(QStringLiteral("SELECT * FROM LOG ORDER BY ID"));
    }
    void TearDown() override {
        dm.reset();
        setInstallationDir(QString());
    }

    // What an administrator (or a server restart) does to the viewer's
    // attachment: only attachments to this private database are listed, so
    // nobody else's connection is touched.
    void killOtherAttachments() {
        db.connect()->execute(QStringLiteral(
            "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
            "AND MON$SYSTEM_FLAG = 0"));
    }
};

TEST_F(LostLogConnection, TheSearchAfterTheLossFailsOnceThenConnectsAgain) {
    dm->cdsPesq.open();
    ASSERT_EQ(dm->cdsPesq.recordCount(), 2);
    dm->cdsPesq.close();
    killOtherAttachments();
    EXPECT_TRUE(dm->BDLog.Connected()); // nobody can tell before using it

    try {
        dm->cdsPesq.open();
        ADD_FAILURE() << "a search through a dead connection succeeded";
    } catch (const fb::DatabaseError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.gdsCode() << ' ' << e.message().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(dm->cdsPesq.isActive());
    EXPECT_FALSE(dm->BDLog.Connected());

    const int probesBefore = probes;
    dm->cdsPesq.open();
    EXPECT_GT(probes, probesBefore); // the before-connect step ran again
    EXPECT_TRUE(dm->BDLog.Connected());
    EXPECT_EQ(dm->cdsPesq.recordCount(), 2);
    EXPECT_EQ(std::get<QByteArray>(dm->cdsPesq.value(2, kLogColumn)), "dois");
}

TEST_F(LostLogConnection, ATextReadAfterTheLossStaysPendingThenIsFetchedAgain) {
    dm->cdsPesq.open();
    killOtherAttachments();
    EXPECT_THROW(dm->cdsPesq.value(1, kLogColumn), fb::DatabaseError);
    EXPECT_TRUE(dm->cdsPesq.isPending(1, kLogColumn));
    EXPECT_TRUE(dm->cdsPesq.isActive()); // the rows already read stay
    EXPECT_EQ(dm->cdsPesq.recordCount(), 2);

    EXPECT_EQ(std::get<QByteArray>(dm->cdsPesq.value(1, kLogColumn)), "um");
    EXPECT_EQ(std::get<QByteArray>(dm->cdsPesq.value(2, kLogColumn)), "dois");
    EXPECT_NO_THROW(rs::dataPacketXml(dm->cdsPesq));
}

TEST_F(LostLogConnection, RepeatedLossesNeverLeaveTheModuleStuck) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dm->cdsPesq.open();
        dm->cdsPesq.close();
        killOtherAttachments();
        EXPECT_THROW(dm->cdsPesq.open(), fb::DatabaseError);
        EXPECT_FALSE(dm->cdsPesq.isActive());
    }
    dm->cdsPesq.open();
    EXPECT_EQ(dm->cdsPesq.recordCount(), 2);
}

TEST_F(LostLogConnection, AnUnreachableServerFailsUntilQirIniPointsAtItAgain) {
    db.writeQirIniWithPort(QStringLiteral("1")); // nothing listens there
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_THROW(dm->cdsPesq.open(), Error);
        EXPECT_FALSE(dm->cdsPesq.isActive());
        EXPECT_FALSE(dm->BDLog.Connected());
    }
    db.writeQirIni(); // read afresh at every connect
    dm->cdsPesq.open();
    EXPECT_EQ(dm->cdsPesq.recordCount(), 2);
}

} // namespace
} // namespace qir::test
