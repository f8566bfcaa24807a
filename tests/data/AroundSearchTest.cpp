// "Entries around this one" in the data module, against the real server:
// the entry's moment read from the log, and the refusals the window and
// qirlog-cli show.
#include "core/Error.h"
#include "core/InstallationDir.h"
#include "data/Dados_Log.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DayNumber.h"
#include "search/AroundStatement.h"
#include "support/TestLogDatabase.h"

#include <gtest/gtest.h>

namespace qir::test {
namespace {

class AroundSearchTest : public ::testing::Test {
protected:
    AroundSearchTest() {
        setInstallationDir(db.installationDir());
        db.insertEntry(QByteArray("ana"), QByteArray("INCLUIU"), QByteArray("CLIENTES"),
                       QByteArray("nota"), QByteArray("FATURA"));
        db.insertEntry(QByteArray("bia"), QByteArray("ALTEROU"), QByteArray("CLIENTES"),
                       QByteArray("nota"), QByteArray("FATURA"));
        // The second entry's date is lost, as an old import may have left it.
        db.connect()->execute(QStringLiteral("UPDATE LOG SET DATA = NULL WHERE ID = 2"));
    }
    ~AroundSearchTest() override { setInstallationDir({}); }

    TestLogDatabase db;
    TdmLog dm;
};

TEST_F(AroundSearchTest, ReadsTheEntrysMomentAndSearchesAroundIt) {
    const AroundSearch around = dm.aroundSearch(1, 7);
    // The trigger stamped the entry with the server's date and time.
    const std::unique_ptr<fb::Attachment> log = db.connect();
    const auto stamp = log->openCursor(QStringLiteral("SELECT DATA, HORA FROM LOG WHERE ID = 1"));
    ASSERT_TRUE(stamp->fetch());
    EXPECT_EQ(around.date, fb::toQDate(stamp->dayNumber(0)));
    EXPECT_EQ(around.time, fb::toQTime(stamp->msecs(1)));
    EXPECT_TRUE(around.date.isValid() && around.time.isValid());
    EXPECT_EQ(around.statement, search::aroundStatement(around.date, around.time, 7));
    EXPECT_TRUE(dm.BDLog.Connected()); // opened by the call
}

TEST_F(AroundSearchTest, AMissingEntryOrMomentIsRefusedWithItsId) {
    const struct {
        double id;
        const char* message;
    } cases[] = {{99, "No log entry has ID 99"}, {2, "Log entry 2 has no date and time"}};
    for (const auto& c : cases) {
        try {
            dm.aroundSearch(c.id, 5);
            ADD_FAILURE() << "entry " << c.id << " was searched around";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
}

} // namespace
} // namespace qir::test
