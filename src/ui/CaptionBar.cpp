/*
 * A caption widget that paints itself. A gradient runs from colors::captionLeft to
 * colors::captionRight across its width, inside a frame in the active highlight colour, with the
 * text in white bold.
 */
#include "ui/CaptionBar.h"

#include "ui/Fonts.h"
#include "ui/Skin.h"

#include <QLinearGradient>
#include <QPainter>

namespace qir::ui {

CaptionBar::CaptionBar(const QString& text, int pixelHeight, int height, QWidget* parent)
    : QWidget(parent), text_(text) {
    setFont(interfaceFont(pixelHeight, true));
    setFixedHeight(height);
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CaptionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient gradient(0, 0, width() - 1, 0);
    gradient.setColorAt(0, colors::captionLeft);
    gradient.setColorAt(1, colors::captionRight);
    p.fillRect(rect(), gradient);

    p.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    // Shrunk by one pixel so the frame's right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // The text stands at (2,0) on a transparent background.
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               text_);
}

} // namespace qir::ui
