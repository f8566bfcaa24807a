#pragma once

#include <QImage>
#include <QString>

// The programs' pictures are SVG files compiled into the libraries'
// resources; this draws one at the pixel size a window needs.
namespace qir::preview {

// The SVG picture at `path` (usually ":/..." in a resource) drawn to fill a
// `side` x `side` image, transparent around the drawing. Throws qir::Error
// when the picture is missing or not a picture.
QImage renderSvgPicture(const QString& path, int side);

} // namespace qir::preview
