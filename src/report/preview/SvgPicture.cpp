/*
 * Renders the SVG at a path into a square, transparent ARGB image of the given side, throwing
 * Error when it cannot be loaded.
 */
#include "report/preview/SvgPicture.h"

#include "core/Error.h"

#include <QPainter>
#include <QSvgRenderer>

namespace qir::preview {

QImage renderSvgPicture(const QString& path, int side) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        throw Error(QStringLiteral("The picture \"%1\" is missing from the program").arg(path));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace qir::preview
