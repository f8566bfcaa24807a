/*
 * Builds the connection configuration dialog at fixed pixel positions and wires its three buttons.
 * A test first ensures the service account on the server, then adds a separator to the folder and
 * appends the fixed parameter lines. It then copies six of those lines into a local connection and
 * times its opening; only a connection that opens enables saving. Saving writes the server and
 * folder to system.ini in Windows-1252 and sets Tag to 1, which execConnectionConfigurationDialog
 * returns after the modal run. The global FrmConfig_Conexao points at the live dialog.
 */
#include "ui/config/FrmConfig_Conexao.h"

#include "core/ErrorReport.h"
#include "core/IniFile.h"
#include "core/InstallationDir.h"
#include "core/Windows1252.h"
#include "data/SqlConnection.h"
#include "ui/Fonts.h"
#include "ui/PictureButton.h"
#include "ui/config/ConfigConexaoRules.h"
#include "ui/config/DialogPictures.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace qir::ui {

TFrmConfig_Conexao* FrmConfig_Conexao = nullptr;

namespace {

constexpr int kClientWidth = 514;
constexpr int kClientHeight = 215;
constexpr int kBannerHeight = 33;
constexpr int kButtonPanelHeight = 58;

// Wraps one line edit in a captioned group box; the edit sits 8 px in and 20 px down, clear of the
// caption.
QLineEdit* fieldInGroup(QWidget* parent, const QString& caption, QRect group, int fieldWidth,
                        const QString& name) {
    auto* box = new QGroupBox(caption, parent);
    box->setGeometry(group);
    auto* field = new QLineEdit(box);
    field->setObjectName(name);
    field->setGeometry(8, 20, fieldWidth, 21);
    return field;
}

} // namespace

TFrmConfig_Conexao::TFrmConfig_Conexao(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FrmConfig_Conexao"));
    setWindowTitle(QStringLiteral("Configuração de Conexão"));
    // Dialog border: fixed size, close button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(interfaceFont(11));

    auto* banner = new QLabel(
        QStringLiteral("A Configuração do Banco de Dados de Log ainda não está definida !"), this);
    banner->setGeometry(0, 0, kClientWidth, kBannerHeight);
    banner->setAlignment(Qt::AlignCenter);
    banner->setFont(interfaceFont(13, true));
    banner->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));

    auto* fields = new QFrame(this);
    // The field frame fills what the banner and the button panel leave: 215 - 33 - 58 = 124 pixels
    // high.
    fields->setGeometry(0, kBannerHeight, kClientWidth,
                        kClientHeight - kBannerHeight - kButtonPanelHeight);
    fields->setFrameShape(QFrame::Panel);
    fields->setFrameShadow(QFrame::Raised);
    edServidor_ = fieldInGroup(fields, QStringLiteral("[ IP ou NOME do Servidor ]"),
                               {16, 8, 185, 49}, 169, QStringLiteral("edServidor"));
    edCaminho_ = fieldInGroup(fields, QStringLiteral("[ Caminho do Banco de Dados de Log ]"),
                              {16, 64, 481, 49}, 465, QStringLiteral("edCaminho"));

    auto* buttons = new QWidget(this);
    buttons->setGeometry(0, kClientHeight - kButtonPanelHeight, kClientWidth, kButtonPanelHeight);
    const auto button = [&](const QString& caption, const QImage& picture, QRect at,
                            const char* name) {
        auto* b = new PictureButton(caption, picture, buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(interfaceFont(11));
        b->setGeometry(at);
        return b;
    };
    testButton_ = button(QStringLiteral("&Testar Conexão"), config::testConnectionPicture(),
                         {16, 8, 121, 25}, "BitBtn1");
    saveButton_ = button(QStringLiteral("&Salvar Configuração"), config::savePicture(),
                         {152, 8, 137, 25}, "BitBtn2");
    closeButton_ =
        button(QStringLiteral("&Fechar"), config::closePicture(), {424, 8, 75, 25}, "BitBtn3");
    // Saving stays off until a test connects, so the first save always follows a successful test.
    saveButton_->setEnabled(false);

    auto* statusBar = new QFrame(buttons);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setGeometry(1, 38, 512, 19);
    auto* panel = new QFrame(statusBar);
    panel->setGeometry(0, 1, 350, 18);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    status_ = new QLabel(panel);
    status_->setGeometry(2, 1, 346, 16);

    // Test and save run through runReported, so what they throw reaches the error report instead
    // of the event loop; close is connected directly.
    connect(testButton_, &PictureButton::clicked, this,
            [this] { runReported([this] { BitBtn1Click(); }, this); });
    connect(saveButton_, &PictureButton::clicked, this,
            [this] { runReported([this] { BitBtn2Click(); }, this); });
    connect(closeButton_, &PictureButton::clicked, this, [this] { BitBtn3Click(); });

    // The dialog is centred on the available area of its screen; with no screen it keeps its
    // default position.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrmConfig_Conexao::~TFrmConfig_Conexao() {
    // The global is cleared only while it still points here, so a newer dialog held there is left
    // alone.
    if (FrmConfig_Conexao == this)
        FrmConfig_Conexao = nullptr;
}

QString TFrmConfig_Conexao::statusText() const {
    return status_->text();
}

void TFrmConfig_Conexao::setStatus(const QString& text) {
    status_->setText(text);
    // The thread blocks right after: show the text before it does.
    status_->repaint();
}

void TFrmConfig_Conexao::BitBtn1Click() {
    setStatus(QStringLiteral("Aguarde... Verificando Usuário..."));
    // Reset first, so that when ensureServiceAccount throws, the flag reads false instead of
    // keeping the previous test's result.
    lastTestAddedAccount_ = false;
    lastTestAddedAccount_ = ensureServiceAccount(edServidor_->text(), accountCheck_);

    // The folder is written back into the field, so both the entry built next and a later save use
    // the form with the separator.
    edCaminho_->setText(config::withPathSeparator(edCaminho_->text()));
    // The lines are appended, not replaced, so each test adds twelve more. Lookups take the first
    // match, so the first test's lines win for every name except DataBase, which is set just
    // below.
    sqlConnectionParams_ += config::testConnectionLines();
    config::setParameterValue(sqlConnectionParams_, QStringLiteral("DataBase"),
                              config::databaseEntry(edServidor_->text(), edCaminho_->text()));

    setStatus(QStringLiteral("Aguarde... Tentando Conexão..."));
    // The connection lives only for this test and goes out of scope on return, whether the open
    // succeeds or throws.
    SqlConnection SQLConnection1{QStringLiteral("SQLConnection1")};
    for (const QString& name : {QStringLiteral("Database"), QStringLiteral("User_Name"),
                                QStringLiteral("Password"), QStringLiteral("RoleName"),
                                QStringLiteral("ServerCharSet"), QStringLiteral("SQLDialect")})
        SQLConnection1.Params.setValue(name, config::parameterValue(sqlConnectionParams_, name));
    // Without a server the folder is the local server's, never a file
    // opened in-process.
    SQLConnection1.ThroughLocalServer = !namesAServer(edServidor_->text());

    QElapsedTimer elapsed;
    elapsed.start();
    try {
        SQLConnection1.Open();
    } catch (...) {
        setStatus(QStringLiteral("Conexão Falhou..."));
        throw;
    }
    // The timer started just before Open, so the time shown covers only the open.
    setStatus(config::connectedText(elapsed.elapsed()));
    saveButton_->setEnabled(true);
    // Closed at once: the test only needs to show that the entry opens.
    SQLConnection1.Close();
}

void TFrmConfig_Conexao::BitBtn2Click() {
    IniFile systemIni(userFilesDir() + QStringLiteral("system.ini"));
    // Both keys in one write: a failure leaves the file as it was.
    systemIni.writeValues("SYSTEM", {{"Servidor", cp1252::fromUnicode(edServidor_->text())},
                                     {"Caminho", cp1252::fromUnicode(edCaminho_->text())}});
    // A Tag of 1 is what tells start-up that a configuration now exists.
    Tag = 1;
    setStatus(QStringLiteral("Configuração salva com sucesso..."));
}

void TFrmConfig_Conexao::BitBtn3Click() {
    close();
}

void TFrmConfig_Conexao::keyPressEvent(QKeyEvent* event) {
    // Accepting the key here keeps QDialog::keyPressEvent from turning Escape into reject().
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int execConnectionConfigurationDialog(QWidget* owner) {
    // Created with new and released by deleteLater, so the dialog still exists after exec when Tag
    // is read.
    auto* dialog = new TFrmConfig_Conexao(owner);
    FrmConfig_Conexao = dialog;
    dialog->exec();
    const int tag = dialog->Tag;
    dialog->deleteLater();
    return tag;
}

} // namespace qir::ui
