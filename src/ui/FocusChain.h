#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// The main window's keyboard focus order, used by Tab and by the filter
// fields' Enter, Down and Up keys.
namespace qir::ui {

class FocusChain : public QObject {
    Q_OBJECT
public:
    // `order` from first to last; the chain wraps round at both ends.
    explicit FocusChain(QList<QWidget*> order, QObject* parent = nullptr);

    // Tab follows the order.
    void applyTabOrder() const;

    // The control after (before) `from` that can take the focus now: enabled,
    // shown and focusable by Tab. Null when there is none.
    QWidget* next(QWidget* from) const;
    QWidget* previous(QWidget* from) const;

    // Enter and Down move the focus on, Up moves it back; the key is not used
    // up, so the field still handles it afterwards. Modifiers are ignored.
    void handleKeysOf(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* step(QWidget* from, int direction) const;

    QList<QPointer<QWidget>> order_;
};

} // namespace qir::ui
