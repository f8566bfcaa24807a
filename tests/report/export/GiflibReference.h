#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

// giflib's writer, the reference the exports' own GIF encoder is held to:
// `image` as an 8-bit GIF on `device`.
namespace qir::exports {

void writeGif(const QImage& image, QIODevice& device, const QString& fileName);

} // namespace qir::exports
