/*
 * Helpers behind the template objects: font point size, memo expression delimiters, colour names,
 * and picture format, size and placement, plus a factory for view objects by class name.
 */
#include "report/template/TemplateObjects.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace qir::report {

// The sign of height is dropped first. Height 11 gives 11 × 72 / 96 = 8.25, so 8 pt; height 13
// gives 9.75, so 10 pt.
int TbndFont::points() const {
    // MulDiv(height, 72, 96) rounds half away from zero.
    return static_cast<int>(std::lround(std::abs(height) * 72.0 / 96.0));
}

// Splits at the first comma, so "[,]" gives "[" and "]"; with no comma the whole text opens and
// the closing delimiter is empty.
QString TbndMemoView::openingDelimiter() const {
    const qsizetype comma = expressionDelimiters.indexOf(QLatin1Char(','));
    return comma < 0 ? expressionDelimiters : expressionDelimiters.left(comma);
}

QString TbndMemoView::closingDelimiter() const {
    const qsizetype comma = expressionDelimiters.indexOf(QLatin1Char(','));
    return comma < 0 ? QString() : expressionDelimiters.mid(comma + 1);
}

// Names compare case-insensitively; clNone gives an invalid QColor, and "#..." text is parsed by
// QColor.
QColor resolveColor(const QString& colorName) {
    if (colorName.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0)
        return {};
    if (colorName.compare(QLatin1String("clWhite"), Qt::CaseInsensitive) == 0 ||
        colorName.compare(QLatin1String("clWindow"), Qt::CaseInsensitive) == 0)
        return Qt::white;
    if (colorName.startsWith(QLatin1Char('#')))
        return QColor(colorName);
    return Qt::black; // clBlack, clWindowText and anything unknown
}

QString pictureFormat(const QByteArray& picture) {
    if (picture.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (picture.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpeg");
    return {};
}

// The format hint comes from pictureFormat(); an empty hint leaves QImageReader to detect the
// format itself, and an unreadable header gives an invalid size.
QSize pictureSize(const QByteArray& picture) {
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, pictureFormat(picture).toLatin1());
    return reader.size();
}

// With unitsPerPixel 1, a 100×50 image in a 200×200 box becomes 200×100 under KeepAspect and stays
// 100×50 under Center, centred either way; an empty image or box, or Stretch, returns the box
// itself.
QRectF pictureTarget(const QRectF& box, QSize imageSize, PictureScale scale, double unitsPerPixel) {
    if (imageSize.isEmpty() || box.isEmpty() || scale == PictureScale::Stretch)
        return box;
    QSizeF size(imageSize.width() * unitsPerPixel, imageSize.height() * unitsPerPixel);
    if (scale == PictureScale::KeepAspect)
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(box.center());
    return target;
}

// Same pattern as createBand: an unknown class name gives nullptr.
std::unique_ptr<TbndView> createView(const QString& className) {
    if (className == QLatin1String("TbndMemoView"))
        return std::make_unique<TbndMemoView>();
    if (className == QLatin1String("TbndSysMemoView"))
        return std::make_unique<TbndSysMemoView>();
    if (className == QLatin1String("TbndLineView"))
        return std::make_unique<TbndLineView>();
    if (className == QLatin1String("TbndPictureView"))
        return std::make_unique<TbndPictureView>();
    return nullptr;
}

} // namespace qir::report
