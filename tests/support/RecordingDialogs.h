#pragma once

#include "core/Dialogs.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace qir::test {

// Stands in for the real message boxes: remembers every box and every
// request to end the program, and returns at once as if OK was pressed.
// Installed for the lifetime of the object.
class RecordingDialogs final : public Dialogs {
public:
    struct Message {
        QString title;
        QString text;
        MessageIcon icon;
        // Which widget had the focus while the box was up: the box must come
        // before any focus change that follows it.
        QWidget* focusWhileShown;
    };

    RecordingDialogs() { setDialogs(this); }
    ~RecordingDialogs() override { setDialogs(nullptr); }
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    void showMessage(QWidget*, const QString& title, const QString& text,
                     MessageIcon icon) override {
        messages.push_back({title, text, icon, focusWidget()});
        if (onMessage)
            onMessage(messages.back());
    }
    void quitProgram() override { ++quitRequests; }

    std::vector<Message> messages;
    int quitRequests = 0;
    // Runs while a box is "up", for tests that look at the screen then.
    std::function<void(const Message&)> onMessage;

private:
    static QWidget* focusWidget();
};

} // namespace qir::test

#include <QApplication>

inline QWidget* qir::test::RecordingDialogs::focusWidget() {
    return QApplication::focusWidget();
}
