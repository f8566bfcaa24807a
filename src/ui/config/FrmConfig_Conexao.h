#pragma once

#include "data/ServiceAccount.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;

namespace qir::ui {

class PictureButton;

// The connection configuration dialog: asks for the log database's server
// and folder on a first run without qir.ini, tests them (making sure of the
// suite's service account on that server first) and saves them to
// system.ini in the user's files folder (qir::userFilesDir()). `Tag` tells start-up the outcome: 1
// once a save has succeeded, 0 otherwise.
//
// Every step runs on the user-interface thread and blocks it while the
// server is reached. Failures go to the application's default error report.
class TFrmConfig_Conexao final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfig_Conexao(QWidget* owner = nullptr);
    ~TFrmConfig_Conexao() override;

    int Tag = 0;

    QLineEdit* edServidor() const { return edServidor_; }
    QLineEdit* edCaminho() const { return edCaminho_; }
    PictureButton* BitBtn1() const { return testButton_; }
    PictureButton* BitBtn2() const { return saveButton_; }
    PictureButton* BitBtn3() const { return closeButton_; }
    // The text of the status bar's one panel.
    QString statusText() const;
    // The test connection's parameter list (`SQLConnection1`'s Params):
    // every test appends its twelve lines to it.
    const QStringList& SQLConnection1Params() const { return sqlConnectionParams_; }

    // What the service-account step uses; tests point it at another name.
    ServiceAccountCheck& serviceAccountCheck() { return accountCheck_; }
    // Whether the last test added the service account.
    bool lastTestAddedAccount() const { return lastTestAddedAccount_; }

    // "&Testar Conexão", "&Salvar Configuração", "&Fechar". The first two
    // throw what fails; the buttons run them through the error report.
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    // Escape does not close the dialog: only "&Fechar" and the title bar's
    // close button do, so a stray key cannot end a first run.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setStatus(const QString& text);

    QLineEdit* edServidor_ = nullptr;
    QLineEdit* edCaminho_ = nullptr;
    PictureButton* testButton_ = nullptr;
    PictureButton* saveButton_ = nullptr;
    PictureButton* closeButton_ = nullptr;
    QLabel* status_ = nullptr;
    QStringList sqlConnectionParams_;
    ServiceAccountCheck accountCheck_;
    bool lastTestAddedAccount_ = false;
};

// The dialog while it exists (set by whoever creates it, cleared when it is
// destroyed); null otherwise.
extern TFrmConfig_Conexao* FrmConfig_Conexao;

// The first-run step of start-up: creates the dialog owned by `owner`,
// holds it in FrmConfig_Conexao, shows it modally and returns its Tag. The
// dialog is released once the event loop next runs.
int execConnectionConfigurationDialog(QWidget* owner);

} // namespace qir::ui
