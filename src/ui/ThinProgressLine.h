#pragma once

#include <QWidget>

// A progress bar reduced to a thin line: the done part lime, the rest and
// the frame white, no text of its own. Progress is counted in parts of a
// total; every change of the whole percent is announced.
namespace qir::ui {

class ThinProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ThinProgressLine(QWidget* parent = nullptr);

    int totalParts() const { return total_; }
    int partsDone() const { return done_; }
    // 0 to 100; 0 while the total is 0.
    int percent() const;

    void setTotalParts(int total);
    void setPartsDone(int done);

signals:
    void percentChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void announce(int percentBefore);

    int total_ = 0;
    int done_ = 0;
};

} // namespace qir::ui
