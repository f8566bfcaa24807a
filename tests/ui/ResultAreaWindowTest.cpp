// The result area and the configuration dialog inside the main window: a
// search fills the grid and the detail pane through dsLog, and a first run
// without qir.ini goes through the real configuration dialog.
#include "MainWindowFixture.h"
#include "resultset/ResultSet.h"
#include "ui/DetailPane.h"
#include "ui/ResultPanel.h"
#include "ui/config/FrmConfig_Conexao.h"
#include "ui/grid/LogGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace qir::test {
namespace {

// No members of its own: it uses MainWindowFixture's window, database and recorded dialogs as they
// are.
class ResultAreaWindowTest : public MainWindowFixture {};

TEST_F(ResultAreaWindowTest, ASearchFillsTheGridAndTheDetailPaneAndTheButtonsMoveThem) {
    // The table name carries this process's id, so the search by table finds only the two rows
    // inserted here.
    const QByteArray table = "GRIDWIN_" + QByteArray::number(QCoreApplication::applicationPid());
    database().insertEntry(QByteArray("ZECA"), QByteArray("INCLUIU"), table,
                           QByteArray("primeiro texto"), QByteArray("M"));
    database().insertEntry(QByteArray("ANA"), QByteArray("ALTEROU"), table,
                           QByteArray("segundo texto"), QByteArray("M"));
    auto& w = createShown();
    w.cbTabelas->setEditText(QString::fromLatin1(table));
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // On failure, prints the first recorded message.
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    ASSERT_EQ(w.DBGrid1->model()->rowCount(), 2);
    // After a search the grid takes the focus.
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid1);
    EXPECT_EQ(w.detailPane->DBEdit3->text(), "ZECA");
    EXPECT_EQ(w.DBMemo1->toPlainText(), "primeiro texto");

    QTest::mouseClick(w.resultPanel->BtnProximo, Qt::LeftButton);
    EXPECT_EQ(w.detailPane->DBEdit3->text(), "ANA");
    EXPECT_EQ(w.DBMemo1->toPlainText(), "segundo texto");
    EXPECT_EQ(w.DBGrid1->currentIndex().row(), 1);

    // A title click sorts by user: ANA comes first and becomes current.
    auto* grid = static_cast<ui::LogGrid*>(w.DBGrid1);
    // Column 4 is USUARIO. The sort puts ANA first and makes record 1 current.
    grid->DBGrid1TitleClick(4);
    EXPECT_EQ(w.DBGrid1->model()->index(0, 4).data().toString(), "ANA");
    EXPECT_EQ(w.detailPane->DBEdit3->text(), "ANA");
    EXPECT_EQ(dmLog->cdsPesq.recNo(), 1);
    // The sort field stays for the rest of the run.
    dmLog->cdsPesq.setIndexFieldNames(QString());
}

TEST_F(ResultAreaWindowTest, AFirstRunSavedThroughTheDialogGoesOn) {
    TestInstallation empty;
    setInstallationDir(empty.dir());
    bool saved = false;
    // Queued before create(), so it runs once create() spins an event loop for the configuration
    // dialog. The lambda then fills in the path, presses the dialog's three buttons in order, and
    // reads Tag after the second.
    QTimer::singleShot(0, [&] {
        ui::TFrmConfig_Conexao* d = ui::FrmConfig_Conexao;
        ASSERT_NE(d, nullptr);
        // The path is typed without a trailing separator. The saved ini shows VDM_DADOS/, with the
        // separator appended.
        d->edCaminho()->setText(database().basePath() + QStringLiteral("VDM_DADOS"));
        QTest::mouseClick(d->BitBtn1(), Qt::LeftButton);
        QTest::mouseClick(d->BitBtn2(), Qt::LeftButton);
        saved = d->Tag == 1;
        QTest::mouseClick(d->BitBtn3(), Qt::LeftButton);
    });
    const auto& w = create();
    EXPECT_TRUE(saved);
    EXPECT_FALSE(w.startRefused());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    const QByteArray ini = readFile(empty.path(QStringLiteral("system.ini")));
    EXPECT_TRUE(ini.contains("[SYSTEM]")) << ini.constData();
    // The server key is written empty, with a CR LF line end.
    EXPECT_TRUE(ini.contains("Servidor=\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("VDM_DADOS/")) << ini.constData();
}

// Pressing only the third button without saving refuses the start and reports it in one message.
TEST_F(ResultAreaWindowTest, AFirstRunClosedWithoutSaveEndsTheStart) {
    TestInstallation empty;
    setInstallationDir(empty.dir());
    QTimer::singleShot(
        0, [&] { QTest::mouseClick(ui::FrmConfig_Conexao->BitBtn3(), Qt::LeftButton); });
    const auto& w = create();
    EXPECT_TRUE(w.startRefused());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("A Configuração de Conexão")));
}

} // namespace
} // namespace qir::test
