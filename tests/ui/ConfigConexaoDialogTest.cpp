// The connection configuration dialog against the test server: the service
// account check through the local and the TCP service manager, the test
// connection as the service account, the separator the test appends, the
// save to system.ini, and what stays after failures.
#include "PathSeparatorCases.h"
#include "core/InstallationDir.h"
#include "data/fb/Client.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/ServiceManager.h"
#include "support/RecordingDialogs.h"
#include "support/TestInstallation.h"
#include "support/TestLogDatabase.h"
#include "ui/PictureButton.h"
#include "ui/Skin.h"
#include "ui/config/FrmConfig_Conexao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

using ui::TFrmConfig_Conexao;

const QString kTesting = QStringLiteral("Aguarde... Verificando Usuário...");
const QString kFailed = QStringLiteral("Conexão Falhou...");

std::unique_ptr<fb::ServiceManager> adminServices() {
    return std::make_unique<fb::ServiceManager>(fb::Client::load(QStringLiteral("gds32.dll")),
                                                QStringLiteral("localhost:service_mgr"),
                                                QStringLiteral("ZLDEBXO2"), QStringLiteral("lofd"));
}

bool userExists(const QString& name) {
    return adminServices()->userNames().contains(name);
}

// The shared test server always keeps KVTQIR/trovel: other tests and the
// data module's probe rely on it. The "add when missing" road is checked
// with an account of this run's own, removed at the end whatever happens.
class PrivateAccount {
public:
    PrivateAccount()
        : name_(QStringLiteral("QIRCFG_%1_%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::global()->bounded(100000))) {}
    ~PrivateAccount() {
        try {
            adminServices()->deleteUser(name_);
        } catch (const Error&) {
            // Never added.
        }
    }
    const QString& name() const { return name_; }

private:
    QString name_;
};

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::applySkin(*qApp);
        setInstallationDir(installation.dir());
    }
    void TearDown() override { setInstallationDir({}); }

    // The database's folder as the server sees it, without its separator.
    QString folder() const { return db.basePath() + QStringLiteral("VDM_DADOS"); }
    void press(ui::PictureButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    RecordingDialogs dialogs;
    TestLogDatabase db;
    TestInstallation installation;
    TFrmConfig_Conexao dialog;
};

TEST_F(ConfigDialogTest, FreshDialogLayout) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuração de Conexão"));
    EXPECT_EQ(dialog.size(), QSize(514, 215));
    EXPECT_EQ(dialog.Tag, 0);
    EXPECT_TRUE(dialog.edServidor()->text().isEmpty());
    EXPECT_TRUE(dialog.edCaminho()->text().isEmpty());
    EXPECT_TRUE(dialog.BitBtn1()->isEnabled());
    EXPECT_FALSE(dialog.BitBtn2()->isEnabled());
    EXPECT_TRUE(dialog.BitBtn3()->isEnabled());
    EXPECT_EQ(dialog.BitBtn1()->text(), QStringLiteral("&Testar Conexão"));
    EXPECT_EQ(dialog.BitBtn2()->text(), QStringLiteral("&Salvar Configuração"));
    EXPECT_EQ(dialog.BitBtn3()->text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(dialog.BitBtn1()->geometry(), QRect(16, 8, 121, 25));
    EXPECT_EQ(dialog.BitBtn2()->geometry(), QRect(152, 8, 137, 25));
    EXPECT_EQ(dialog.BitBtn3()->geometry(), QRect(424, 8, 75, 25));
    EXPECT_EQ(dialog.edServidor()->geometry(), QRect(8, 20, 169, 21));
    EXPECT_EQ(dialog.edCaminho()->geometry(), QRect(8, 20, 465, 21));
    EXPECT_TRUE(dialog.statusText().isEmpty());
    EXPECT_TRUE(dialog.SQLConnection1Params().isEmpty());
}

TEST_F(ConfigDialogTest, BlankServerGoesThroughTheLocalServer) {
    dialog.edCaminho()->setText(folder());
    press(dialog.BitBtn1());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialog.edCaminho()->text(), folder() + u'/');
    EXPECT_EQ(dialog.SQLConnection1Params().at(2), "DataBase=" + folder() + "/SYSTEM.DAT");
    EXPECT_TRUE(dialog.statusText().startsWith(QStringLiteral("Conexão estabelecida em ")));
    EXPECT_TRUE(dialog.statusText().endsWith(QStringLiteral(" segundos.")));
    EXPECT_TRUE(dialog.BitBtn2()->isEnabled());
    EXPECT_FALSE(dialog.lastTestAddedAccount()); // KVTQIR is there
    EXPECT_EQ(dialog.Tag, 0);
}

TEST_F(ConfigDialogTest, ASecondTestAddsNoUserAndLeavesThePathAlone) {
    PrivateAccount account;
    dialog.serviceAccountCheck().accountUser = account.name();
    dialog.serviceAccountCheck().accountPassword = QStringLiteral("pw1");
    dialog.edServidor()->setText(QStringLiteral("localhost"));
    dialog.edCaminho()->setText(folder());

    press(dialog.BitBtn1());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialog.lastTestAddedAccount());
    EXPECT_TRUE(userExists(account.name()));
    EXPECT_EQ(dialog.SQLConnection1Params().size(), 12);
    EXPECT_EQ(dialog.SQLConnection1Params().at(2),
              "DataBase=localhost:" + folder() + "/SYSTEM.DAT");

    press(dialog.BitBtn1());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(dialog.lastTestAddedAccount());
    EXPECT_EQ(dialog.edCaminho()->text(), folder() + u'/');
    // Twelve more lines; the repeated names change nothing.
    EXPECT_EQ(dialog.SQLConnection1Params().size(), 24);
    EXPECT_EQ(dialog.SQLConnection1Params().at(14), QStringLiteral("Database="));
    EXPECT_TRUE(dialog.statusText().startsWith(QStringLiteral("Conexão estabelecida em ")));
}

// No log database needed: none of these folders holds one.
class ConfigDialogPathTest : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override { ui::applySkin(*qApp); }
    void press(ui::PictureButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    RecordingDialogs dialogs;
    TFrmConfig_Conexao dialog;
};

// Folders that do not hold a log database: the field still gets its
// separator, the database entry is built from it, and the server refuses.
TEST_P(ConfigDialogPathTest, FieldAndDatabaseEntryFollowTheSeparatorRule) {
    dialog.edServidor()->setText(QStringLiteral("localhost"));
    dialog.edCaminho()->setText(QString::fromLatin1(GetParam().typed));
    press(dialog.BitBtn1());
    const QString field = QString::fromLatin1(GetParam().field);
    EXPECT_EQ(dialog.edCaminho()->text(), field);
    EXPECT_EQ(dialog.SQLConnection1Params().at(2), "DataBase=localhost:" + field + "SYSTEM.DAT");
    EXPECT_EQ(dialog.statusText(), kFailed);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The server's own refusal ("I/O error ..." for a missing folder,
    // "unavailable database" for a drive letter).
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(dialog.BitBtn2()->isEnabled());
}

// The rule itself is checked on every case without a server
// (ConfigConexaoRulesTest); here the dialog applies it before each kind of
// refusal: a drive letter, a missing folder, a folder without a separator.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigDialogPathTest,
                         ::testing::ValuesIn(pathSeparatorCases({"WindowsFolder", "SlashFolder",
                                                                 "NoSeparatorGetsBackslash"})),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ConfigDialogTest, AFailedTestAfterASuccessfulOneKeepsTheSaveButton) {
    dialog.edServidor()->setText(QStringLiteral("localhost"));
    dialog.edCaminho()->setText(folder());
    press(dialog.BitBtn1());
    ASSERT_TRUE(dialog.BitBtn2()->isEnabled());
    dialog.edCaminho()->setText(db.basePath() + QStringLiteral("NADA"));
    press(dialog.BitBtn1());
    EXPECT_EQ(dialog.statusText(), kFailed);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.BitBtn2()->isEnabled());
}

TEST_F(ConfigDialogTest, AnUnreachableServiceStopsBeforeTheConnection) {
    // Nobody listens on this port: the service attach fails.
    dialog.edServidor()->setText(QStringLiteral("localhost/3999"));
    dialog.edCaminho()->setText(folder());
    press(dialog.BitBtn1());
    EXPECT_EQ(dialog.statusText(), kTesting);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith(QStringLiteral("Unable to complete network request")));
    EXPECT_EQ(dialog.edCaminho()->text(), folder()); // not extended: no connection was tried
    EXPECT_TRUE(dialog.SQLConnection1Params().isEmpty());
    EXPECT_FALSE(dialog.BitBtn2()->isEnabled());
}

TEST_F(ConfigDialogTest, SaveWritesBothKeysUntrimmedAndKeepsTheRestOfTheFile) {
    writeFile(installation.path(QStringLiteral("system.ini")),
              "[OUTRA]\r\nChave=1\r\n[SYSTEM]\r\nServidor=antigo\r\nOutro=x\r\n[FIM]\r\nA=b\r\n");
    dialog.edServidor()->setText(QStringLiteral("localhost"));
    dialog.edCaminho()->setText(folder());
    press(dialog.BitBtn1());
    ASSERT_TRUE(dialog.BitBtn2()->isEnabled());
    // Changed after the test: the save writes the fields as they stand.
    dialog.edServidor()->setText(QStringLiteral(" srv "));
    dialog.edCaminho()->setText(QStringLiteral("C:\\Dados  "));
    press(dialog.BitBtn2());
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialog.Tag, 1);
    EXPECT_EQ(dialog.statusText(), QStringLiteral("Configuração salva com sucesso..."));
    const QByteArray ini = readFile(installation.path(QStringLiteral("system.ini")));
    EXPECT_TRUE(ini.contains("[OUTRA]\r\nChave=1\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("Servidor= srv \r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("Outro=x\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("Caminho=C:\\Dados  \r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("[FIM]\r\nA=b")) << ini.constData();
    EXPECT_FALSE(ini.contains("antigo"));
}

TEST_F(ConfigDialogTest, AFolderThatCannotHoldTheFileIsReportedAndTagStays) {
    // Tests run as root, so permissions do not stop a write; a folder
    // standing where the file goes does.
    ASSERT_TRUE(QDir().mkdir(installation.path(QStringLiteral("system.ini"))));
    dialog.edCaminho()->setText(folder());
    press(dialog.BitBtn1());
    ASSERT_TRUE(dialog.BitBtn2()->isEnabled());
    const QString before = dialog.statusText();
    press(dialog.BitBtn2());
    EXPECT_EQ(dialog.Tag, 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("system.ini")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialog.statusText(), before);
    EXPECT_TRUE(dialog.BitBtn2()->isEnabled());
}

TEST(ConfigDialogStartupTest, FecharEndsTheModalDialogAndEscapeDoesNot) {
    RecordingDialogs dialogs;
    QWidget owner;
    ui::TFrmConfig_Conexao* seen = nullptr;
    bool escapeLeftItOpen = false;
    QTimer::singleShot(0, [&] {
        seen = ui::FrmConfig_Conexao;
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->isModal());
        EXPECT_EQ(seen->parentWidget(), &owner);
        QTest::keyClick(seen, Qt::Key_Escape);
        escapeLeftItOpen = seen->isVisible();
        QTest::mouseClick(seen->BitBtn3(), Qt::LeftButton);
    });
    EXPECT_EQ(ui::execConnectionConfigurationDialog(&owner), 0);
    EXPECT_EQ(escapeLeftItOpen, true);
    // Released when the event loop next runs, not at once.
    EXPECT_EQ(ui::FrmConfig_Conexao, seen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::FrmConfig_Conexao, nullptr);
}

} // namespace
} // namespace qir::test
