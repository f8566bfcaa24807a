#include "ui/ResultArea.h"

#include "app/startup/ErrorReport.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "ui/CaptionBar.h"
#include "ui/PictureButton.h"
#include "ui/detail/LogDetailPane.h"
#include "ui/grid/LogGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace qir::ui {
namespace {

constexpr int kSplitterWidth = 8;
constexpr int kNavigationStripHeight = 37;

// A flat panel with a lowered inner bevel.
QFrame* loweredPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

} // namespace

ResultArea::ResultArea(rs::DataLink& dsLog, QWidget* parent) : QWidget(parent), dsLog_(dsLog) {
    setObjectName(QStringLiteral("pnDetail"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setChildrenCollapsible(false);
    splitter_->setOpaqueResize(true);

    leftPanel_ = buildLeftPanel();
    splitter_->addWidget(leftPanel_);

    auto* detailFrame = loweredPanel(splitter_);
    auto* detailLayout = new QVBoxLayout(detailFrame);
    detailLayout->setContentsMargins(1, 1, 1, 1);
    detail_ = new LogDetailPane(dsLog_, detailFrame);
    detailLayout->addWidget(detail_);
    splitter_->addWidget(detailFrame);

    // The splitter moves the boundary; widening the window widens the
    // detail pane only.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kInitialListWidth, 1000});
    layout->addWidget(splitter_);

    // Focus order inside the area: the grid, the buttons from right to left,
    // the memo.
    setTabOrder(grid_, last_);
    setTabOrder(last_, next_);
    setTabOrder(next_, prior_);
    setTabOrder(prior_, first_);
    setTabOrder(first_, detail_->DBMemo1());
}

QWidget* ResultArea::buildLeftPanel() {
    QFrame* panel = loweredPanel(this);
    panel->setObjectName(QStringLiteral("pnResultado"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(new CaptionBar(QStringLiteral("Resultado da Pesquisa"), 13, 20, panel));

    grid_ = new LogGrid(dsLog_, panel);
    column->addWidget(grid_, 1);

    QFrame* strip = loweredPanel(panel);
    strip->setFixedHeight(kNavigationStripHeight);
    const auto place = [strip](PictureButton*& slot, const char* name, ButtonPicture picture, int left) {
        slot = new PictureButton(QString(), picture, strip);
        slot->setObjectName(QString::fromLatin1(name));
        slot->setGeometry(left, 3, 36, 31);
    };
    place(first_, "BtnPrimeiro", ButtonPicture::First, 4);
    place(prior_, "BtnAnterior", ButtonPicture::Prior, 41);
    place(next_, "BtnProximo", ButtonPicture::Next, 79);
    place(last_, "BtnUltimo", ButtonPicture::Last, 117);
    column->addWidget(strip);

    connect(first_, &PictureButton::clicked, this, [this] { startup::runReported([this] { BtnPrimeiroClick(); }, window()); });
    connect(prior_, &PictureButton::clicked, this, [this] { startup::runReported([this] { BtnAnteriorClick(); }, window()); });
    connect(next_, &PictureButton::clicked, this, [this] { startup::runReported([this] { BtnProximoClick(); }, window()); });
    connect(last_, &PictureButton::clicked, this, [this] { startup::runReported([this] { BtnUltimoClick(); }, window()); });
    return panel;
}

QPlainTextEdit* ResultArea::DBMemo1() const { return detail_->DBMemo1(); }

QWidget* ResultArea::firstInFocusOrder() const { return grid_; }

QWidget* ResultArea::lastInFocusOrder() const { return detail_->DBMemo1(); }

namespace {

rs::ResultSet* openSet(const rs::DataLink& link) { return link.isActive() ? link.resultSet() : nullptr; }

} // namespace

void ResultArea::BtnPrimeiroClick() {
    if (rs::ResultSet* cdsPesq = openSet(dsLog_))
        cdsPesq->first();
}

void ResultArea::BtnAnteriorClick() {
    if (rs::ResultSet* cdsPesq = openSet(dsLog_))
        cdsPesq->prior();
}

void ResultArea::BtnProximoClick() {
    if (rs::ResultSet* cdsPesq = openSet(dsLog_))
        cdsPesq->next();
}

void ResultArea::BtnUltimoClick() {
    if (rs::ResultSet* cdsPesq = openSet(dsLog_))
        cdsPesq->last();
}

} // namespace qir::ui
