#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Pictures as files, each written onto a device through a well-kept
// library, or by hand where the format is a header and the pixels. Errors
// name `fileName` (qir::FileWriteError).
namespace qir::exports {

// `image` as a 24-bit BMP, the bytes Qt's own writer gives, in one pass
// over the picture's RGB32 pixels.
void writeBmp(const QImage& image, QIODevice& device, const QString& fileName);

// `image` as a JPEG file of `quality` (1 to 100), the bytes Qt's own writer
// gives, read by libjpeg straight from the picture's RGB32 pixels.
void writeJpeg(const QImage& image, int quality, QIODevice& device, const QString& fileName);

// `image` as an 8-bit GIF written by giflib, on the palette Qt's conversion
// to Indexed8 chooses when dithering is to be avoided: a picture of at most
// 256 colours keeps them; one of more is diffused onto Qt's colour cube.
void writeGif(const QImage& image, QIODevice& device, const QString& fileName);

} // namespace qir::exports
