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
//
// By keyboard: the panel takes the focus; Left, Right, Home and End move the
// current bar, Shift with them marks a range; Enter or Space acts on the bar
// (or fills the dates with the marked range) as the mouse does. The current
// bar and its count are its accessible description.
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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void moveCursor(int bar, bool extend);
    void describeCursor();
    void dataSetOpened() override { recount(); }
    void dataSetClosed() override { recount(); }
    void recount();

    FillDates fillDates_;
    timeline::Timeline timeline_;
    std::optional<int> dragStart_;
    std::optional<int> dragEnd_;
    // The keyboard's current bar, and the other end of a range marked with
    // Shift.
    int cursor_ = 0;
    std::optional<int> anchor_;
    bool hasResult_ = false;
};

} // namespace qir::ui
