#pragma once

#include <QDirIterator>
#include <QImage>
#include <QSvgRenderer>
#include <functional>
#include <gtest/gtest.h>

// Checks shared by the tests of the programs' pictures (the windows' buttons,
// the preview's toolbar): what a picture covers, its bytes, and the SVG files
// of a resource folder. Header only: a test that includes it links Qt6::Svg.
namespace qir::test {

// Pixels with some paint.
inline int drawnPixels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    return drawn;
}

// The pixels as bytes, to tell two pictures apart.
inline QByteArray pictureBytes(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    return {reinterpret_cast<const char*>(argb.constBits()),
            static_cast<qsizetype>(argb.sizeInBytes())};
}

// Every SVG file under the resource folder `root` is valid and drawn 1:1 at
// the side `sideOf(path)` gives (no scaling between the file and the button).
// Returns how many files there are.
inline int expectSvgFilesDrawnOneToOne(const QString& root,
                                       const std::function<int(const QString&)>& sideOf) {
    int files = 0;
    for (QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid());
        const int side = sideOf(path);
        EXPECT_EQ(renderer.defaultSize(), QSize(side, side));
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, side, side));
        ++files;
    }
    return files;
}

} // namespace qir::test
