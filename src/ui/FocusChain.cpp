/*
 * Keeps an ordered list of guarded widget pointers and uses it both to set Qt's Tab order and to
 * move the focus from the filter fields on Enter, Down and Up. The event filter, installed per
 * field by handleKeysOf, asks next or previous, which call step to scan the list round from the
 * field and skip controls that cannot take the focus now. Keys are never consumed.
 */
#include "ui/FocusChain.h"

#include <QKeyEvent>
#include <QWidget>

namespace qir::ui {
namespace {

// A widget that has been destroyed comes out of its QPointer as null and so fails here.
bool canTakeFocus(const QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

FocusChain::FocusChain(QList<QWidget*> order, QObject* parent) : QObject(parent) {
    for (QWidget* w : order)
        order_.append(w);
}

void FocusChain::applyTabOrder() const {
    for (qsizetype i = 0; i + 1 < order_.size(); ++i)
        QWidget::setTabOrder(order_[i], order_[i + 1]);
}

QWidget* FocusChain::step(QWidget* from, int direction) const {
    const qsizetype n = order_.size();
    qsizetype at = -1;
    // A widget listed twice is found at its last position.
    for (qsizetype i = 0; i < n; ++i) {
        if (order_[i] == from)
            at = i;
    }
    // A field not in the chain gets no target, so its key does nothing beyond its own handling.
    if (at < 0 || n == 0)
        return nullptr;
    for (qsizetype k = 1; k <= n; ++k) {
        // The added n keeps the index non-negative, since % keeps the sign of the left side: n 5,
        // at 0, direction -1, k 1 gives (-1 % 5 + 5) % 5 = 4, the last entry.
        QWidget* candidate = order_[((at + direction * k) % n + n) % n];
        // At k equal to n the index comes back to from itself, which is refused, so a field with
        // no other focusable control gets null.
        if (canTakeFocus(candidate) && candidate != from)
            return candidate;
    }
    return nullptr;
}

QWidget* FocusChain::next(QWidget* from) const {
    return step(from, +1);
}
QWidget* FocusChain::previous(QWidget* from) const {
    return step(from, -1);
}

void FocusChain::handleKeysOf(QWidget* field) {
    field->installEventFilter(this);
}

bool FocusChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* field = qobject_cast<QWidget*>(watched);
    QWidget* target = nullptr;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        target = next(field);
        break;
    case Qt::Key_Up:
        target = previous(field);
        break;
    default:
        break;
    }
    if (target)
        target->setFocus(Qt::TabFocusReason);
    return false; // the field still gets the key
}

} // namespace qir::ui
