#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// A single-line fixed border for a top-level window that keeps its maximise
// box: the window can be maximised and restored, but dragging its border in
// the normal state does not change its size. Window systems offer no such
// border on their own (a fixed size takes the maximise box away with it), so
// a size change in the normal state is undone.
namespace qir::ui {

class FixedBorder : public QObject {
    Q_OBJECT
public:
    // Keeps `window` at `normalSize` whenever it is neither maximised,
    // minimised nor full screen. `window` owns this object.
    FixedBorder(QWidget* window, QSize normalSize);

    QSize normalSize() const { return normalSize_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreNormalSize();

    QWidget* window_;
    QSize normalSize_;
    bool pending_ = false;
};

} // namespace qir::ui
