/*
 * Draws the current result's entry counts per period. It turns mouse or keyboard picks into either
 * a jump to a period's first record or a date range for the search. Opening or closing the data
 * set, and each show, recounts the bars (only while visible) and resets the drag, cursor and
 * anchor. Mouse drags live in dragStart_ and dragEnd_, keyboard selection in cursor_ and anchor_.
 * Both end in clickBar or dragBars, run through runReported against the window.
 */
#include "ui/TimelinePanel.h"

#include "core/ErrorReport.h"
#include "resultset/ResultSet.h"
#include "timeline/TimelineChart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qir::ui {

TimelinePanel::TimelinePanel(rs::DataLink& link, FillDates fillDates, QWidget* parent)
    : QWidget(parent), fillDates_(std::move(fillDates)) {
    setObjectName(QStringLiteral("pnTimeline"));
    setAccessibleName(QStringLiteral("Linha do tempo"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Clique numa barra para ir ao primeiro registro do período; "
                              "arraste sobre as barras para levar o período às datas da pesquisa. "
                              "Teclado: setas escolhem a barra, Shift+setas marcam um período, "
                              "Enter vai ao registro ou leva o período às datas"));
    // Registering brings the dataSetOpened and dataSetClosed calls. hide() keeps the panel from
    // counting until it is shown.
    link.addObserver(this);
    hide();
}

TimelinePanel::~TimelinePanel() {
    // Only unregisters while the panel is still attached to a link.
    if (dataLink())
        dataLink()->removeObserver(this);
}

QRect TimelinePanel::chartRect() const {
    return rect().adjusted(2, 2, -2, -2);
}

void TimelinePanel::recount() {
    // Cleared first, so a hidden panel or a closed result holds no old bars.
    timeline_ = {};
    rs::ResultSet* set = dataLink() ? dataLink()->resultSet() : nullptr;
    hasResult_ = set && set->isActive();
    // While hidden nothing is counted; showEvent recounts once the panel appears.
    if (isVisible() && hasResult_)
        timeline_ = timeline::countTimeline(*set);
    dragStart_.reset();
    dragEnd_.reset();
    // Resetting cursor_ and anchor_ keeps the keyboard's indexes inside the new list of bars.
    cursor_ = 0;
    anchor_.reset();
    describeCursor();
    update();
}

void TimelinePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runReported([this] { recount(); }, window());
}

void TimelinePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!hasResult_) {
        // A closed result (the report run closes it) has no timeline, not
        // an empty one.
        painter.fillRect(chartRect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(chartRect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Linha do tempo: nenhum resultado aberto. "
                                        "Pesquise novamente."));
    } else if (dragStart_) {
        // A mouse drag in progress is drawn in preference to the keyboard's selection.
        timeline::TimelineChart(timeline_).paint(painter, chartRect(), dragStart_, dragEnd_);
    } else if (hasFocus() && !timeline_.counts.empty()) {
        // The keyboard's bar (or marked range) shows as the mouse's does.
        timeline::TimelineChart(timeline_).paint(painter, chartRect(), anchor_.value_or(cursor_),
                                                 cursor_);
    } else {
        timeline::TimelineChart(timeline_).paint(painter, chartRect());
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void TimelinePanel::moveCursor(int bar, bool extend) {
    const int n = static_cast<int>(timeline_.counts.size());
    // With no bars there is nothing to move to, and the clamp below would have an upper bound of
    // -1.
    if (n == 0)
        return;
    // Shift fixes the anchor at the bar where the extension began, and a plain move drops it. For
    // example, from cursor 2, Shift+Right twice leaves anchor 2 and cursor 4, marking bars 2 to 4.
    if (extend && !anchor_)
        anchor_ = cursor_;
    else if (!extend)
        anchor_.reset();
    cursor_ = std::clamp(bar, 0, n - 1);
    describeCursor();
    update();
}

void TimelinePanel::describeCursor() {
    const int n = static_cast<int>(timeline_.counts.size());
    if (n == 0) {
        // An open result with no bars gets an empty description; only a closed result says so.
        setAccessibleDescription(hasResult_ ? QString()
                                            : QStringLiteral("Nenhum resultado aberto"));
        return;
    }
    const auto caption = [this](int bar) {
        return timeline::periodCaption(timeline_.period, timeline_.firstKey + bar);
    };
    const auto count = [this](int bar) { return timeline_.counts[std::size_t(bar)]; };
    // For example, anchor 5 and cursor 2 sum bars 2 to 5 and name the periods of bars 2 and 5.
    if (anchor_ && *anchor_ != cursor_) {
        const int a = std::min(*anchor_, cursor_);
        const int b = std::max(*anchor_, cursor_);
        int sum = 0;
        for (int i = a; i <= b; ++i)
            sum += count(i);
        setAccessibleDescription(
            QStringLiteral("%1 a %2: %3 registro(s)").arg(caption(a), caption(b)).arg(sum));
    } else {
        setAccessibleDescription(
            QStringLiteral("%1: %2 registro(s)").arg(caption(cursor_)).arg(count(cursor_)));
    }
}

void TimelinePanel::keyPressEvent(QKeyEvent* event) {
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // last is -1 when there are no bars; moveCursor then does nothing, and Enter returns early.
    const int last = static_cast<int>(timeline_.counts.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(cursor_ - 1, extend);
        return;
    case Qt::Key_Right:
        moveCursor(cursor_ + 1, extend);
        return;
    case Qt::Key_Home:
        moveCursor(0, extend);
        return;
    case Qt::Key_End:
        moveCursor(last, extend);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (last < 0)
            return;
        runReported(
            [&] {
                // A marked range fills the dates. A single bar, or an anchor equal to the cursor,
                // jumps to that period's first record.
                if (anchor_ && *anchor_ != cursor_)
                    dragBars(*anchor_, cursor_);
                else
                    clickBar(cursor_);
            },
            window());
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TimelinePanel::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TimelinePanel::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TimelinePanel::clickBar(int bar) {
    rs::ResultSet* set = dataLink() ? dataLink()->resultSet() : nullptr;
    // Closed results and bars outside the counted range are ignored.
    if (!set || !set->isActive() || bar < 0 || bar >= static_cast<int>(timeline_.counts.size()))
        return;
    const int recNo =
        timeline::firstRecNoInPeriod(*set, timeline_.period, timeline_.firstKey + bar);
    // A recNo of 0 or less means no record was found, and the current row stays as it was.
    if (recNo > 0)
        set->setRecNo(recNo);
}

void TimelinePanel::dragBars(int first, int last) {
    if (timeline_.counts.empty() || !fillDates_)
        return;
    // The order of the ends does not matter: dragging right to left gives the same dates.
    const int a = std::min(first, last);
    const int b = std::max(first, last);
    fillDates_(timeline::periodFirstDay(timeline_.period, timeline_.firstKey + a),
               timeline::periodLastDay(timeline_.period, timeline_.firstKey + b));
}

void TimelinePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press that hits no bar leaves dragStart_ empty, so the move and release that follow are
    // ignored.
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
    // If the pointer ended on no bar, the drag counts as a click on its first bar.
    const int last = dragEnd_.value_or(first);
    // Cleared before acting, so the chart returns to its plain form whatever the action does.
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
