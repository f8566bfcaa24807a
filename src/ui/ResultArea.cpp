/*
 * Builds the result area as a horizontal splitter, with the result panel on the left and the
 * detail pane on the right, both fed from the same data link; a LogDetailBinding ties the detail
 * pane to that link. The four navigation buttons live in the panel and are reached through
 * accessors. Their clicks run the matching Btn...Click handler under runReported, and each handler
 * moves the open result set found through the binding's link.
 */
#include "ui/ResultArea.h"

#include "core/ErrorReport.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "ui/DetailPane.h"
#include "ui/PictureButton.h"
#include "ui/ResultPanel.h"
#include "ui/detail/LogDetailBinding.h"
#include "ui/grid/LogGrid.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace qir::ui {
namespace {

constexpr int kSplitterWidth = 8;

// Null for a missing or inactive link, so the handlers do nothing when no result is open.
rs::ResultSet* openSet(const rs::DataLink* link) {
    return link && link->isActive() ? link->resultSet() : nullptr;
}

} // namespace

ResultArea::ResultArea(rs::DataLink& dsLog, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnDetail"));
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setChildrenCollapsible(false);
    splitter_->setOpaqueResize(true);

    left_ = new ResultPanel(dsLog, splitter_);
    detail_ = new DetailPane(splitter_);
    binding_ = new LogDetailBinding(dsLog, *detail_);
    splitter_->addWidget(left_);
    splitter_->addWidget(detail_);
    // The splitter moves the boundary; widening the window widens the
    // detail pane only.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // The second pane takes what is left of an 853-pixel width: 853 - 320 - 8 = 525 pixels.
    splitter_->setSizes({kInitialListWidth, 853 - kInitialListWidth - kSplitterWidth});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_, 1);

    // Focus order inside the area: the grid, the buttons from right to left,
    // the memo.
    setTabOrder(DBGrid1(), BtnUltimo());
    setTabOrder(BtnUltimo(), BtnProximo());
    setTabOrder(BtnProximo(), BtnAnterior());
    setTabOrder(BtnAnterior(), BtnPrimeiro());
    setTabOrder(BtnPrimeiro(), DBMemo1());

    // Errors thrown by a handler are reported against the top-level window instead of escaping the
    // signal.
    const auto wire = [this](PictureButton* button, void (ResultArea::*handler)()) {
        connect(button, &PictureButton::clicked, this, [this, handler] {
            runReported([this, handler] { (this->*handler)(); }, window());
        });
    };
    wire(BtnPrimeiro(), &ResultArea::BtnPrimeiroClick);
    wire(BtnAnterior(), &ResultArea::BtnAnteriorClick);
    wire(BtnProximo(), &ResultArea::BtnProximoClick);
    wire(BtnUltimo(), &ResultArea::BtnUltimoClick);
}

void ResultArea::addPanelBelow(QWidget* panel) {
    // The constructor installs a QVBoxLayout, so the cast holds. The panel is added after the
    // splitter, which keeps stretch 1 and so takes the extra height.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel);
}

LogGrid* ResultArea::DBGrid1() const {
    return left_->DBGrid1;
}
QPlainTextEdit* ResultArea::DBMemo1() const {
    return detail_->DBMemo1;
}
PictureButton* ResultArea::BtnPrimeiro() const {
    return left_->BtnPrimeiro;
}
PictureButton* ResultArea::BtnAnterior() const {
    return left_->BtnAnterior;
}
PictureButton* ResultArea::BtnProximo() const {
    return left_->BtnProximo;
}
PictureButton* ResultArea::BtnUltimo() const {
    return left_->BtnUltimo;
}

void ResultArea::BtnPrimeiroClick() {
    if (rs::ResultSet* cdsPesq = openSet(binding_->dataLink()))
        cdsPesq->first();
}

void ResultArea::BtnAnteriorClick() {
    if (rs::ResultSet* cdsPesq = openSet(binding_->dataLink()))
        cdsPesq->prior();
}

void ResultArea::BtnProximoClick() {
    if (rs::ResultSet* cdsPesq = openSet(binding_->dataLink()))
        cdsPesq->next();
}

void ResultArea::BtnUltimoClick() {
    if (rs::ResultSet* cdsPesq = openSet(binding_->dataLink()))
        cdsPesq->last();
}

} // namespace qir::ui
