#pragma once

#include "resultset/DataLink.h"
#include "timeline/Timeline.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

namespace qir::ui {

// The timeline panel `pnTimeline` below the result area: the entries of the
// current result per hour, day or month as bars (TimelineChart). Hidden
// until asked for; while hidden it counts nothing.
//
// A click on a bar makes the first entry of that period (in the grid's
// order) the current row; dragging across bars hands the first and the last
// day of the range to `fillDates`, which writes them into the date fields
// of the search (the user then searches).
class TimelinePanel final : public QWidget, public rs::DataLinkObserver {
    Q_OBJECT
public:
    using FillDates = std::function<void(QDate first, QDate last)>;

    TimelinePanel(rs::DataLink& link, FillDates fillDates, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    static constexpr int kHeight = 150;

    const timeline::Timeline& counts() const { return timeline_; }
    // The rectangle the chart is drawn in.
    QRect chartRect() const;

    // A click on bar `bar` and a drag from bar `first` to bar `last`, as the
    // mouse gives them.
    void clickBar(int bar);
    void dragBars(int first, int last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dataSetOpened() override { recount(); }
    void dataSetClosed() override { recount(); }
    void recount();

    FillDates fillDates_;
    timeline::Timeline timeline_;
    std::optional<int> dragStart_;
    std::optional<int> dragEnd_;
};

} // namespace qir::ui
