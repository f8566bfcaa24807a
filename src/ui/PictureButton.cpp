/*
 * Draws the viewer's picture buttons by hand. paintEvent fills the face, draws a frame whose
 * colour follows hot_, the focus and the enabled state, then centres the picture and the caption
 * as one group. The picture comes from currentPicture, which prefers the pixmap pair made by the
 * QImage constructor and otherwise asks buttonPicture for the shared picture or its greyed form.
 * enterEvent and leaveEvent keep hot_ in step with the pointer and repaint, and keyPressEvent adds
 * Enter to the keys that press the button.
 */
#include "ui/PictureButton.h"

#include "ui/Fonts.h"
#include "ui/Skin.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace qir::ui {
namespace {

// Pixels between picture and caption, as the designed buttons have them.
constexpr int kSpacing = 4;

} // namespace

PictureButton::PictureButton(const QString& caption, ButtonPicture picture, QWidget* parent)
    : QAbstractButton(parent), picture_(picture) {
    setText(caption); // also makes Alt + the marked letter press the button
    setFont(buttonFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

// Delegates for the font, focus and hover set-up. picture_ stays Search here, but currentPicture
// uses the pixmaps made below whenever they exist.
PictureButton::PictureButton(const QString& caption, const QImage& picture, QWidget* parent)
    : PictureButton(caption, ButtonPicture::Search, parent) {
    ownPicture_ = QPixmap::fromImage(picture);
    ownGreyed_ = QPixmap::fromImage(greyedTwin(picture));
}

QPixmap PictureButton::currentPicture() const {
    if (ownPicture_.isNull())
        return buttonPicture(picture_, !isEnabled());
    return isEnabled() ? ownPicture_ : ownGreyed_;
}

QSize PictureButton::sizeHint() const {
    const int textWidth =
        text().isEmpty() ? 0
                         : fontMetrics().horizontalAdvance(QString(text()).remove(u'&')) + kSpacing;
    // The width is picture, caption and 16 pixels of side room; e.g. a 24-pixel picture and a
    // 60-pixel caption give 24 + (60 + 4) + 16 = 104 by 24 + 5 = 29.
    return {pictureSize() + textWidth + 16, pictureSize() + 5};
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const bool pressed = isDown();

    QColor face = palette().color(QPalette::Button);
    if (pressed)
        face = face.darker(112);
    p.fillRect(rect(), face);

    // The state shows in the frame: amber while the pointer is over the
    // button, blue while it has the focus, the usual dark frame otherwise.
    QColor border = colors::buttonFrame;
    if (hot_ && isEnabled())
        border = colors::hotBorder;
    else if (hasFocus())
        border = colors::focusBorder;
    if (!isEnabled())
        border = palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(border);
    p.drawRect(frame);
    // A second, inner rectangle doubles the amber or blue frame so the state stands out, while the
    // plain and disabled frames stay one pixel wide.
    if (border != colors::buttonFrame && isEnabled()) {
        p.drawRect(frame.adjusted(1, 1, -1, -1));
    }

    // Picture and caption centred together, the picture on the left.
    const QString caption = text();
    const int textWidth =
        caption.isEmpty() ? 0 : fontMetrics().horizontalAdvance(QString(caption).remove(u'&'));
    const int groupWidth = pictureSize() + (caption.isEmpty() ? 0 : kSpacing + textWidth);
    const int shift = pressed ? 1 : 0;
    // While pressed, the picture and the caption shift one pixel right and one pixel down.
    const int left = (width() - groupWidth) / 2 + shift;
    const int pictureTop = (height() - pictureSize()) / 2 + shift;
    p.drawPixmap(left, pictureTop, currentPicture());

    if (!caption.isEmpty()) {
        const QRect textRect(left + pictureSize() + kSpacing, shift, textWidth + 2, height());
        p.setFont(font());
        p.setPen(isEnabled() ? QColor(Qt::black)
                             : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
    }
}

void PictureButton::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is ignored so that holding Enter gives one click.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace qir::ui
