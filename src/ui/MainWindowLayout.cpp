// The main window's controls, at the positions and sizes of the designed
// window (pixels, relative to the parent).
#include "data/Dados_Log.h"
#include "search/FilterFields.h"
#include "ui/CaptionBar.h"
#include "ui/Cp1252Validator.h"
#include "ui/DetailPane.h"
#include "ui/FocusChain.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/MaskedEdit.h"
#include "ui/PictureButton.h"
#include "ui/ResultArea.h"
#include "ui/ResultPanel.h"
#include "ui/ResultTools.h"
#include "ui/Skin.h"
#include "ui/TimelinePanel.h"
#include "ui/grid/LogGrid.h"

#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace qir::ui {
namespace {

// The filter panel keeps "&Sair" two pixels from its right edge whatever
// the window's width; everything else stays where it was placed.
class OptionsPanel : public QFrame {
public:
    using QFrame::QFrame;
    void anchorRight(QWidget* child, int margin) {
        anchored_ = child;
        margin_ = margin;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        if (anchored_)
            anchored_->move(width() - margin_ - anchored_->width(), anchored_->y());
    }

private:
    QWidget* anchored_ = nullptr;
    int margin_ = 0;
};

QGroupBox* groupBox(QWidget* parent, const char* title, QRect geometry) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    box->setGeometry(geometry);
    return box;
}

QLabel* toLabel(QWidget* group, QPoint at) {
    auto* label = new QLabel(QStringLiteral("à"), group);
    label->move(at);
    label->adjustSize();
    return label;
}

QComboBox* comboBox(QWidget* group, const char* name, const char* spoken, int width) {
    auto* combo = new QComboBox(group);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(QString::fromUtf8(spoken));
    combo->setEditable(true);
    // Enter moves on to the next field; it must not add the typed text to
    // the list as well.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(8, 20, width, 21);
    combo->setValidator(new Cp1252Validator(combo));
    // The search compares what was typed in its letter case: neither the
    // inline completion nor Enter or leaving the field may swap "incluiu"
    // for a list entry "INCLUIU" (the list matches as its completer does).
    combo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // The typing happens in the box's own line, which a screen reader
    // announces on its own.
    combo->lineEdit()->setAccessibleName(combo->accessibleName());
    return combo;
}

// `spoken` is what a screen reader announces: the group's frame title alone
// does not tell the two fields of a range apart.
MaskedEdit* maskedEdit(QWidget* group, const char* name, const char* spoken, MaskedEdit::Kind kind,
                       QRect geometry) {
    auto* edit = new MaskedEdit(kind, group);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(QString::fromUtf8(spoken));
    edit->setGeometry(geometry);
    return edit;
}

PictureButton* button(QWidget* parent, const char* name, const char* caption, ButtonPicture picture,
                      QRect geometry) {
    auto* b = new PictureButton(QString::fromUtf8(caption), picture, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    return b;
}

QLabel* statusPanel(QWidget* parent, const QString& text, QColor colour) {
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setFont(interfaceFont(11, true));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, colour);
    panel->setPalette(palette);
    return panel;
}

} // namespace

void TfrmPrincipal_Log::buildCaptionAndFilters() {
    captionBar = new CaptionBar(QStringLiteral(" .:: Opções para Pesquisa"), 16, 25, this);

    auto* options = new OptionsPanel(this);
    pnOptions = options;
    pnOptions->setObjectName(QStringLiteral("pnOptions"));
    pnOptions->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnOptions->setFixedHeight(116);
    pnOptions->setMinimumWidth(853);

    gbData = groupBox(pnOptions, "[ Data ]", {8, 3, 161, 49});
    edData1 =
        maskedEdit(gbData, "edData1", "Data inicial", MaskedEdit::Kind::Date, {8, 20, 65, 21});
    toLabel(gbData, {77, 24});
    edData2 = maskedEdit(gbData, "edData2", "Data final", MaskedEdit::Kind::Date, {88, 20, 65, 21});

    gbHora = groupBox(pnOptions, "[ Hora ]", {168, 3, 97, 49});
    edHora1 =
        maskedEdit(gbHora, "edHora1", "Hora inicial", MaskedEdit::Kind::Time, {7, 20, 37, 21});
    toLabel(gbHora, {45, 24});
    edHora2 = maskedEdit(gbHora, "edHora2", "Hora final", MaskedEdit::Kind::Time, {55, 20, 37, 21});

    gbUsuario = groupBox(pnOptions, "[ Usuário ]", {264, 3, 137, 49});
    cbUsers = comboBox(gbUsuario, "cbUsers", "Usuário", 124);
    gbAcao = groupBox(pnOptions, "[ Ação ]", {400, 3, 121, 49});
    cbAcao = comboBox(gbAcao, "cbAcao", "Ação", 108);
    gbTabela = groupBox(pnOptions, "[ Tabela ]", {520, 3, 329, 49});
    cbTabelas = comboBox(gbTabela, "cbTabelas", "Tabela", 318);

    gbConteudo = groupBox(pnOptions, "[ Filtar pelo conteúdo do Log ]", {8, 59, 393, 49});
    edConteudo = new QLineEdit(gbConteudo);
    edConteudo->setObjectName(QStringLiteral("edConteudo"));
    edConteudo->setAccessibleName(QStringLiteral("Conteúdo do Log"));
    edConteudo->setGeometry(8, 20, 377, 21);
    edConteudo->setValidator(new Cp1252Validator(edConteudo));

    BitBtn1 = button(pnOptions, "BitBtn1", "&Pesquisar", ButtonPicture::Search, {413, 53, 126, 31});
    BitBtn2 = button(pnOptions, "BitBtn2", "&Nova Pesquisa", ButtonPicture::NewSearch,
                     {538, 53, 126, 31});
    BitBtn3 = button(pnOptions, "BitBtn3", "&Imprimir", ButtonPicture::Print, {413, 83, 126, 31});
    BitBtn4 =
        button(pnOptions, "BitBtn4", "&Exportar XML", ButtonPicture::ExportXml, {538, 83, 126, 31});
    BtnSair = button(pnOptions, "BtnSair", "&Sair", ButtonPicture::Exit, {751, 83, 100, 31});
    options->anchorRight(BtnSair, 2);
}

void TfrmPrincipal_Log::buildResultArea() {
    if (dmLog)
        dsLog.setResultSet(&dmLog->cdsPesq);
    auto* area = new ResultArea(dsLog, this);
    pnDetail = area;
    Splitter1 = area->Splitter1();
    resultPanel = area->resultPanel();
    detailPane = area->detailPane();
    DBGrid1 = area->DBGrid1();
    DBMemo1 = area->DBMemo1();
    // A period dragged on the timeline goes into the search's date fields.
    resultTools = new ResultTools(
        *area, dmLog,
        [this](QDate first, QDate last) {
            edData1->setText(first.toString(QStringLiteral("dd/MM/yyyy")));
            edData2->setText(last.toString(QStringLiteral("dd/MM/yyyy")));
        },
        this);
}

void TfrmPrincipal_Log::buildStatusStrip() {
    pnButtons = new QFrame(this);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    pnButtons->setFixedHeight(22);

    pnRecordCount =
        statusPanel(pnButtons, QStringLiteral(" -> 0 registros encontrados"), colors::countRed);
    pnRecordCount->setObjectName(QStringLiteral("pnRecordCount"));
    pnRecordCount->setFixedWidth(207);
    Panel8 = statusPanel(pnButtons, QStringLiteral(" ->"), colors::navy);
    Panel8->setObjectName(QStringLiteral("Panel8"));

    auto* layout = new QHBoxLayout(pnButtons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnRecordCount);
    layout->addWidget(Panel8, 1);
    // What a grid tool could not do shows here until the next result opens.
    connect(resultTools, &ResultTools::notice, Panel8, [this](const QString& text) {
        Panel8->setText(text.isEmpty() ? QStringLiteral(" ->") : QStringLiteral(" -> ") + text);
    });

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(captionBar);
    window->addWidget(pnOptions);
    window->addWidget(pnDetail, 1);
    window->addWidget(pnButtons);
}

void TfrmPrincipal_Log::buildFocusChain() {
    // The filter fields in the order of the search's table, then the
    // buttons, the grid and its navigator, the detail pane.
    QList<QWidget*> filters;
    for (const search::FilterFieldRow& row : search::filterFields())
        filters << filterField(row.field);
    focusChain_ = new FocusChain(
        filters + QList<QWidget*>{BitBtn1, BitBtn2, BitBtn3, BitBtn4, BtnSair, DBGrid1,
                                  resultPanel->BtnUltimo, resultPanel->BtnProximo,
                                  resultPanel->BtnAnterior, resultPanel->BtnPrimeiro, DBMemo1,
                                  resultTools->timelinePanel()},
        this);
    focusChain_->applyTabOrder();
    for (QWidget* field : filters)
        focusChain_->handleKeysOf(field);
}

} // namespace qir::ui
