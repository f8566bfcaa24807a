#include "ui/TimelinePanel.h"

#include "core/ErrorReport.h"
#include "resultset/ResultSet.h"
#include "timeline/TimelineChart.h"

#include <QMouseEvent>
#include <QPainter>

namespace qir::ui {

TimelinePanel::TimelinePanel(rs::DataLink& link, FillDates fillDates, QWidget* parent)
    : QWidget(parent), fillDates_(std::move(fillDates)) {
    setObjectName(QStringLiteral("pnTimeline"));
    setAccessibleName(QStringLiteral("Linha do tempo"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Clique numa barra para ir ao primeiro registro do período; "
                              "arraste sobre as barras para levar o período às datas da pesquisa"));
    link.addObserver(this);
    hide();
}

TimelinePanel::~TimelinePanel() {
    if (dataLink())
        dataLink()->removeObserver(this);
}

QRect TimelinePanel::chartRect() const {
    return rect().adjusted(2, 2, -2, -2);
}

void TimelinePanel::recount() {
    timeline_ = {};
    rs::ResultSet* set = dataLink() ? dataLink()->resultSet() : nullptr;
    if (isVisible() && set && set->isActive())
        timeline_ = timeline::countTimeline(*set);
    dragStart_.reset();
    dragEnd_.reset();
    update();
}

void TimelinePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runReported([this] { recount(); }, window());
}

void TimelinePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    timeline::TimelineChart(timeline_).paint(painter, chartRect(), dragStart_, dragEnd_);
}

void TimelinePanel::clickBar(int bar) {
    rs::ResultSet* set = dataLink() ? dataLink()->resultSet() : nullptr;
    if (!set || !set->isActive() || bar < 0 || bar >= static_cast<int>(timeline_.counts.size()))
        return;
    const int recNo =
        timeline::firstRecNoInPeriod(*set, timeline_.period, timeline_.firstKey + bar);
    if (recNo > 0)
        set->setRecNo(recNo);
}

void TimelinePanel::dragBars(int first, int last) {
    if (timeline_.counts.empty() || !fillDates_)
        return;
    const int a = std::min(first, last);
    const int b = std::max(first, last);
    fillDates_(timeline::periodFirstDay(timeline_.period, timeline_.firstKey + a),
               timeline::periodLastDay(timeline_.period, timeline_.firstKey + b));
}

void TimelinePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragStart_ =
        timeline::TimelineChart(timeline_).barAt(chartRect(), event->position().toPoint().x());
    dragEnd_ = dragStart_;
    update();
}

void TimelinePanel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragStart_)
        return;
    dragEnd_ = timeline::TimelineChart(timeline_).barAt(chartRect(),
                                                        event->position().toPoint().x(), true);
    update();
}

void TimelinePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragStart_)
        return QWidget::mouseReleaseEvent(event);
    const int first = *dragStart_;
    const int last = dragEnd_.value_or(first);
    dragStart_.reset();
    dragEnd_.reset();
    update();
    runReported(
        [&] {
            if (first == last)
                clickBar(first);
            else
                dragBars(first, last);
        },
        window());
}

} // namespace qir::ui
