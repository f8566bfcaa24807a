#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// A modal window that stands for the whole application while it is open:
// minimising it minimises every other window of the program, and restoring
// it, or any of those, brings them all back. A modal window alone on the
// taskbar would otherwise leave the program's main window up and dead, or
// hide the window the program waits for.
namespace qir::preview {

class MinimizeTogether : public QObject {
public:
    explicit MinimizeTogether(QWidget* modalWindow);
    ~MinimizeTogether() override;
    MinimizeTogether(const MinimizeTogether&) = delete;
    MinimizeTogether& operator=(const MinimizeTogether&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void minimizeOthers();
    void restoreAll();

    struct Other {
        QPointer<QWidget> window;
        // The window system reports the states of a window being minimised
        // one by one: only a window seen minimised can be brought back.
        bool seenMinimized = false;
    };

    QWidget* modal_;
    std::vector<Other> others_;
    bool changing_ = false; // our own state changes are not the user's
};

} // namespace qir::preview
