// The picture writers written by hand give the very bytes of Qt's writers
// they stand for; giflib's GIFs read back, through Qt's reader, with the
// pixels of the palette Qt chooses. On drawn pages and on pictures made to
// reach the edge cases (row padding, many colours, noise).
#include "LogReportSample.h"
#include "formats/PictureFiles.h"
#include "report/export/ImageExportFilter.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

QImage noise(int width, int height, int colours, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000u | (random.bounded(colours) * 0x010305u));
    return image;
}

// Page 1 of the log-report sample as the picture exports draw it.
QImage samplePage() {
    static const QImage page = [] {
        const MemoryExportDocument doc = logReportDocument(sampleEntries(12));
        return BmpExportFilter().renderPage(doc, 0);
    }();
    return page;
}

struct Picture {
    const char* name;
    QImage image;
};

std::vector<Picture> pictures() {
    QImage withoutResolution = noise(7, 3, 40, 3);
    withoutResolution.setDotsPerMeterX(0);
    withoutResolution.setDotsPerMeterY(0);
    return {{"drawn page", samplePage()},
            {"one pixel", noise(1, 1, 2, 1)},
            {"odd widths pad rows", noise(5, 4, 9, 2)},
            {"two wide", noise(2, 9, 3, 4)},
            {"no resolution", withoutResolution},
            {"noise of many colours", noise(301, 97, 1 << 20, 5)}};
}

QByteArray encoded(const std::function<void(QIODevice&)>& write) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return bytes;
}

TEST(PictureEncodingTest, BmpHasTheBytesOfQtsWriter) {
    for (const Picture& p : pictures()) {
        SCOPED_TRACE(p.name);
        const QByteArray reference = encoded([&](QIODevice& out) {
            QImageWriter writer(&out, "bmp");
            ASSERT_TRUE(writer.write(p.image.convertToFormat(QImage::Format_RGB888)));
        });
        const QByteArray ours = encoded([&](QIODevice& out) { writeBmp(p.image, out, "x.bmp"); });
        ASSERT_FALSE(reference.isEmpty());
        EXPECT_EQ(ours.size(), reference.size());
        EXPECT_TRUE(ours == reference);
    }
}

TEST(PictureEncodingTest, JpegHasTheBytesOfQtsWriter) {
    for (const Picture& p : pictures()) {
        for (const int quality : {90, 1, 100}) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(quality));
            const QByteArray reference = encoded([&](QIODevice& out) {
                QImageWriter writer(&out, "jpeg");
                writer.setQuality(quality);
                ASSERT_TRUE(writer.write(p.image));
            });
            const QByteArray ours =
                encoded([&](QIODevice& out) { writeJpeg(p.image, quality, out, "x.jpg"); });
            ASSERT_FALSE(reference.isEmpty());
            EXPECT_EQ(ours.size(), reference.size());
            EXPECT_TRUE(ours == reference);
        }
    }
}

// Up to 256 colours keep their own palette in Qt's conversion, 257 are
// diffused onto a colour cube: both sides of that edge, and a picture in
// Qt's other formats.
std::vector<Picture> gifEdges() {
    QImage grey(64, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar((x * 7 + y) & 0xff);
    return {{"256 colours", noise(97, 61, 256, 6)},
            {"257 colours", noise(97, 61, 257, 7)},
            {"a run longer than the string table", QImage(3000, 1500, QImage::Format_RGB32)},
            {"grey picture", grey}};
}

TEST(PictureEncodingTest, GifReadsBackWithThePixelsOfQtsPalette) {
    std::vector<Picture> cases = pictures();
    for (Picture& edge : gifEdges())
        cases.push_back(edge);
    cases[cases.size() - 2].image.fill(Qt::white);
    for (const Picture& p : cases) {
        SCOPED_TRACE(p.name);
        QByteArray bytes = encoded([&](QIODevice& out) { writeGif(p.image, out, "x.gif"); });
        ASSERT_TRUE(bytes.startsWith("GIF89a") || bytes.startsWith("GIF87a"));
        QBuffer in(&bytes);
        QImageReader reader(&in, "gif");
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        const QImage expected =
            p.image.convertToFormat(QImage::Format_Indexed8, Qt::AutoColor | Qt::AvoidDither)
                .convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == expected);
    }
}

} // namespace
