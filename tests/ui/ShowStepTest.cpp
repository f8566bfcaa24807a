// The show step: the log connection, the three lists, the seeding of ACAO.
#include "MainWindowFixture.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "ui/PictureButton.h"
#include "ui/WaitWindow.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>

namespace {

using qir::test::MainWindowFixture;
using qir::test::TestLogDatabase;

QStringList itemsOf(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

QStringList column(const TestLogDatabase& db, const QString& select) {
    auto attachment = db.connect();
    auto cursor = qir::fb::PreparedStatement::open(attachment->prepare(select));
    QStringList values;
    while (cursor->fetch())
        values << cursor->text(0);
    return values;
}

const QStringList kStandardActions = {
    QStringLiteral("INCLUIU"),  QStringLiteral("ALTEROU"), QStringLiteral("EXCLUIU"),
    QStringLiteral("EXECUTOU"), QStringLiteral("ENTROU"),  QStringLiteral("SAIU"),
    QStringLiteral("SQL"),      QStringLiteral("ERRO"),    QStringLiteral("MSG")};

// Each test gets a fresh database: the show step writes to it.
class ShowStepTest : public MainWindowFixture {
protected:
    void SetUp() override {
        db = std::make_unique<TestLogDatabase>();
        qir::setInstallationDir(db->installationDir());
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        db.reset();
    }
    std::unique_ptr<TestLogDatabase> db;
};

TEST_F(ShowStepTest, FreshDatabaseGetsTheNineActions) {
    auto& w = createShown();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(itemsOf(w.cbAcao), column(*db, QStringLiteral("SELECT ACAO FROM ACAO")));
    QStringList sorted = itemsOf(w.cbAcao);
    QStringList expected = kStandardActions;
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(w.cbTabelas->count(), 0);
    EXPECT_EQ(w.cbUsers->count(), 0);
    EXPECT_TRUE(w.cbAcao->currentText().isEmpty());

    // A second start finds them and inserts nothing.
    window.reset();
    dataModule.reset();
    auto& again = createShown();
    EXPECT_EQ(again.cbAcao->count(), 9);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT COUNT(*) FROM ACAO")),
              QStringList{QStringLiteral("9")});
}

TEST_F(ShowStepTest, ExistingActionsAreListedAsTheyAre) {
    db->connect()->execute(QStringLiteral("INSERT INTO ACAO (ACAO) VALUES ('SQL')"));
    auto& w = createShown();
    EXPECT_EQ(itemsOf(w.cbAcao), QStringList{QStringLiteral("SQL")});
    EXPECT_EQ(column(*db, QStringLiteral("SELECT COUNT(*) FROM ACAO")),
              QStringList{QStringLiteral("1")});
}

TEST_F(ShowStepTest, UsersAndTablesInTheirOrder) {
    // Users come from "ENTROU" entries, tables from every entry naming one.
    db->insertEntry(QByteArray("zeca"), QByteArray("ENTROU"), QByteArray("PESSOAS"),
                    QByteArray("a"), QByteArray("M"));
    db->insertEntry(QByteArray("Ana"), QByteArray("ENTROU"), QByteArray("CONTAS"), QByteArray("b"),
                    QByteArray("M"));
    db->insertEntry(QByteArray("Jos\xE9"), QByteArray("ENTROU"), std::nullopt, QByteArray("c"),
                    QByteArray("M"));
    db->insertEntry(QByteArray("bruno"), QByteArray("INCLUIU"), QByteArray("D'AGUA"),
                    QByteArray("d"), QByteArray("M"));
    auto& w = createShown();
    // The three who logged in, in alphabetical order, "bruno" (who did not)
    // left out.
    EXPECT_EQ(itemsOf(w.cbUsers),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("José"), QStringLiteral("zeca")}));
    EXPECT_EQ(itemsOf(w.cbTabelas), (QStringList{QStringLiteral("CONTAS"), QStringLiteral("D'AGUA"),
                                                 QStringLiteral("PESSOAS")}));
    // Filling a list leaves its text empty.
    for (QComboBox* list : {w.cbUsers, w.cbAcao, w.cbTabelas})
        EXPECT_TRUE(list->currentText().isEmpty()) << list->objectName().toStdString();

    // Enter and Down in a list move on; an empty text stays empty on Enter.
    w.cbUsers->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(w.cbUsers->currentText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w.cbAcao);
}

TEST_F(ShowStepTest, UnreachableServerIsReportedOnceAndTheWindowStaysUsable) {
    db->writeQirIniWithPort(QStringLiteral("3999"));
    auto& w = createShown();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("AuditelQir Quintara"));
    EXPECT_EQ(dialogs.messages[0].icon, qir::MessageIcon::Error);
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QLatin1Char('.')) ||
                dialogs.messages[0].text.back().unicode() <= u'.');
    EXPECT_EQ(w.cbAcao->count(), 0);
    EXPECT_EQ(w.cbUsers->count(), 0);
    EXPECT_EQ(w.cbTabelas->count(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.startRefused());
    // The user can still type and search: the fields' checks still answer.
    w.BitBtn1->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Informe algum parâmetro para a pesquisa!"));
}

// A server that takes the connection and never answers: the wait window is
// up while the connects wait, each connect gives up when its time runs out,
// and the failure is reported once.
TEST_F(ShowStepTest, ASilentServerGetsTheWaitWindowAndABoundedConnect) {
    QTcpServer silent; // listens, never accepts: the kernel completes the connects
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    db->writeQirIniWithPort(QString::number(silent.serverPort()));
    qputenv("QIRLOG_CONNECT_TIMEOUT", "1");
    const auto restore = qScopeGuard([] { qunsetenv("QIRLOG_CONNECT_TIMEOUT"); });

    QString shownWhileConnecting;
    QTimer::singleShot(0, [&] {
        if (qir::ui::frmaguarde && qir::ui::frmaguarde->isVisible())
            shownWhileConnecting = qir::ui::frmaguarde->LMens->text();
    });
    QElapsedTimer timer;
    timer.start();
    auto& w = createShown();
    EXPECT_EQ(shownWhileConnecting, QStringLiteral("Conectando"));
    // Two probes and the real connect, one second each: not the client's
    // three minutes apiece.
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("did not answer within 1 s")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(qir::ui::frmaguarde, nullptr);
    EXPECT_TRUE(w.isVisible());
}

} // namespace
