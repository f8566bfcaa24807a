/*
 * Builds the log viewer's main window, runs its start checks and connects its buttons. The
 * constructor lays out the controls, the focus chain and the handlers, then runs FormCreate, which
 * may refuse the start and set startRefused_. The first showEvent runs FormShow once, unless the
 * start was refused. Each button handler is run inside runReported with this window.
 */
#include "ui/MainWindow.h"

#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "core/InstallationDir.h"
#include "core/StartupRules.h"
#include "report/engine/ResultSetLogReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "ui/FirstRunConfiguration.h"
#include "ui/FixedBorder.h"
#include "ui/Fonts.h"
#include "ui/MaskedEdit.h"
#include "ui/PictureButton.h"

#include <QComboBox>
#include <QLineEdit>

namespace qir::ui {

TfrmPrincipal_Log* frmPrincipal_Log = nullptr;

TfrmPrincipal_Log::TfrmPrincipal_Log(QStringList arguments, QWidget* parent)
    : QWidget(parent), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("frmPrincipal_Log"));
    setWindowTitle(QStringLiteral("Visualizador de Log - Quintara S/C Ltda Software"));
    setFont(interfaceFont(11));
    // Must come before FixedBorder, which takes size() as the normal size to keep.
    resize(853, 548); // the designed client size, before the window is maximised
    fixedBorder_ = new FixedBorder(this, size());
    buildCaptionAndFilters();
    buildResultArea();
    buildStatusStrip();
    buildFocusChain();
    connectHandlers();
    // Only the first window becomes the global one; the destructor clears it only if it is still
    // this one.
    if (!frmPrincipal_Log)
        frmPrincipal_Log = this;
    FormCreate();
}

TfrmPrincipal_Log::~TfrmPrincipal_Log() {
    if (frmPrincipal_Log == this)
        frmPrincipal_Log = nullptr;
}

void TfrmPrincipal_Log::connectHandlers() {
    // Turns a handler's member pointer into a slot that calls it on this window inside
    // runReported.
    const auto reported = [this](void (TfrmPrincipal_Log::*handler)()) {
        return [this, handler] { runReported([&] { (this->*handler)(); }, this); };
    };
    connect(BitBtn1, &PictureButton::clicked, this, reported(&TfrmPrincipal_Log::BitBtn1Click));
    connect(BitBtn2, &PictureButton::clicked, this, reported(&TfrmPrincipal_Log::BitBtn2Click));
    connect(BitBtn3, &PictureButton::clicked, this, reported(&TfrmPrincipal_Log::BitBtn3Click));
    connect(BitBtn4, &PictureButton::clicked, this, reported(&TfrmPrincipal_Log::BitBtn4Click));
    connect(BtnSair, &PictureButton::clicked, this, reported(&TfrmPrincipal_Log::BtnSairClick));
}

void TfrmPrincipal_Log::FormCreate() {
    // The message has no parent window; startRefused_ is set before quitting, so the window is
    // never shown and FormShow never runs.
    const auto refuse = [this](const QString& message) {
        dialogs().showMessage(nullptr, startup::kRefusedTitle, message, MessageIcon::Error);
        startRefused_ = true;
        dialogs().quitProgram();
    };
    if (!startup::launchTokenAccepted(arguments_)) {
        refuse(startup::kLaunchRefusedMessage);
        return;
    }
    // Only a first run goes on to the connection configuration, and a result of zero from it
    // refuses the start.
    if (!startup::isFirstRun(installationDir()))
        return;
    if (runConnectionConfiguration(this) == 0)
        refuse(startup::kConfigurationMissingMessage);
}

void TfrmPrincipal_Log::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later shows, after a minimise or restoreFromAnotherStart, must not reconnect or reload the
    // lists.
    if (shownOnce_ || startRefused_)
        return;
    shownOnce_ = true;
    runReported([this] { FormShow(); }, this);
}

void TfrmPrincipal_Log::restoreFromAnotherStart() {
    showNormal();
    raise();
    activateWindow();
}

void TfrmPrincipal_Log::BitBtn2Click() {
    for (MaskedEdit* field : {edData1, edData2, edHora1, edHora2})
        field->clear();
    for (QComboBox* list : {cbUsers, cbAcao, cbTabelas})
        list->setEditText(QString());
    edConteudo->clear();
    // Leaves the focus on the start date, the first filter field.
    edData1->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal_Log::BtnSairClick() {
    dialogs().quitProgram();
}

} // namespace qir::ui
