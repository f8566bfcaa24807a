// The windows' pictures: SVG files in the library's resource, drawn 1:1 at
// the pixel sizes the buttons were designed with, each with its greyed twin,
// and the program's icon made from the search button's picture.
#include "ui/Pictures.h"

#include "support/PictureChecks.h"
#include "ui/ButtonPictures.h"
#include "ui/config/DialogPictures.h"

#include <QDirIterator>
#include <QSvgRenderer>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace qir::ui {
namespace {

// One table row: the picture's resource name, a callable that draws it, the square side in pixels
// it must come out at, and the least count of pixels that drawnPixels must report for it.
struct PictureCase {
    const char* name;
    std::function<QImage()> draw;
    int side;
    int leastDrawn; // pixels a picture of that drawing covers at the least
};

// Twelve rows: nine main-window buttons at kPictureSize, each needing 200 drawn pixels, and three
// configuration-dialog pictures at 16 pixels with lower floors. The row count is also checked
// against the distinct colour pictures and against the SVG files found in the resource.
const PictureCase kPictures[] = {
    {"buttons/search", [] { return drawButtonPicture(ButtonPicture::Search); }, kPictureSize, 200},
    {"buttons/new-search", [] { return drawButtonPicture(ButtonPicture::NewSearch); }, kPictureSize,
     200},
    {"buttons/print", [] { return drawButtonPicture(ButtonPicture::Print); }, kPictureSize, 200},
    {"buttons/export-xml", [] { return drawButtonPicture(ButtonPicture::ExportXml); }, kPictureSize,
     200},
    {"buttons/exit", [] { return drawButtonPicture(ButtonPicture::Exit); }, kPictureSize, 200},
    {"buttons/first", [] { return drawButtonPicture(ButtonPicture::First); }, kPictureSize, 200},
    {"buttons/prior", [] { return drawButtonPicture(ButtonPicture::Prior); }, kPictureSize, 200},
    {"buttons/next", [] { return drawButtonPicture(ButtonPicture::Next); }, kPictureSize, 200},
    {"buttons/last", [] { return drawButtonPicture(ButtonPicture::Last); }, kPictureSize, 200},
    {"config/test-connection", [] { return config::testConnectionPicture(); }, 16, 80},
    {"config/save", [] { return config::savePicture(); }, 16, 150},
    {"config/close", [] { return config::closePicture(); }, 16, 120},
};

using test::drawnPixels;
// Turns an image into bytes through test::pictureBytes, so images can be compared with EXPECT_EQ
// and kept in a std::set.
QByteArray bytes(const QImage& image) {
    return test::pictureBytes(image);
}

TEST(PicturesTest, EveryPictureAndItsGreyedTwinHaveTheDesignedSize) {
    std::set<QByteArray> seen;
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.name);
        // Converted to ARGB32 so pixelColor and the byte comparison see one layout, whatever
        // format the drawing returns.
        const QImage colour = c.draw().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(colour.size(), QSize(c.side, c.side));
        const int drawn = drawnPixels(colour);
        EXPECT_GE(drawn, c.leastDrawn);
        // The drawing must leave at least one pixel undrawn. For example, a 16-pixel picture that
        // covers all 256 pixels fails here.
        EXPECT_LT(drawn, c.side * c.side) << "transparent around the drawing";
        // The file is the drawing: the same picture as loaded by name.
        EXPECT_EQ(bytes(picture(QString::fromLatin1(c.name), c.side)
                            .convertToFormat(QImage::Format_ARGB32)),
                  bytes(colour));

        // Counts pixels that are nearly opaque (alpha above 200) and strongly coloured (HSV
        // saturation above 90 on Qt's 0 to 255 scale). More than 10 of them are required.
        int saturated = 0;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const QColor p = colour.pixelColor(x, y);
                saturated += p.alpha() > 200 && p.hsvSaturation() > 90;
            }
        EXPECT_GT(saturated, 10) << "the sign has colour";

        // The greyed twin: the same shape, in light greys only (no dark
        // stroke left to read as enabled).
        const QImage grey = greyedTwin(colour).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(grey.size(), colour.size());
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x) {
                const QColor g = grey.pixelColor(x, y);
                // Alpha must match pixel for pixel, so greying changes the colour but never the
                // shape.
                EXPECT_EQ(g.alpha(), colour.pixelColor(x, y).alpha());
                // Grey means red, green and blue are equal. A level of at least 128 keeps every
                // pixel in the lighter half.
                EXPECT_TRUE(g.red() == g.green() && g.green() == g.blue());
                EXPECT_GE(g.red(), 128);
            }
        EXPECT_NE(bytes(grey), bytes(colour));
        // The set keeps each distinct colour picture once. Its size equals the row count only if
        // no two rows draw the same bytes.
        seen.insert(bytes(colour));
    }
    EXPECT_EQ(seen.size(), std::size(kPictures));
}

// buttonPicture is expected to return the same pixmap, judged by cacheKey, on a second call with
// the same button and greyed flag. The greyed and coloured forms must still differ.
TEST(PicturesTest, ButtonsKeepEachFormOnceDrawn) {
    for (const bool greyed : {false, true}) {
        const QPixmap first = buttonPicture(ButtonPicture::Print, greyed);
        EXPECT_EQ(first.size(), QSize(kPictureSize, kPictureSize));
        EXPECT_EQ(buttonPicture(ButtonPicture::Print, greyed).cacheKey(), first.cacheKey());
    }
    EXPECT_NE(bytes(buttonPicture(ButtonPicture::Print, true).toImage()),
              bytes(buttonPicture(ButtonPicture::Print, false).toImage()));
}

TEST(PicturesTest, EveryPictureFileIsDrawnOneToOne) {
    // The return value is ignored: the call is made so that the resource is registered before the
    // directory under :/qirlog/ui is listed.
    picture(QStringLiteral("buttons/search"), kPictureSize); // registers the resource
    const int files =
        test::expectSvgFilesDrawnOneToOne(QStringLiteral(":/qirlog/ui"), [](const QString& path) {
            // The expected side for each SVG file: 16 for files under /config/, kPictureSize for
            // all the others.
            return path.contains(QStringLiteral("/config/")) ? 16 : kPictureSize;
        });
    // One file more than the table rows: the program's icon, which has no row of its own.
    EXPECT_EQ(files, int(std::size(kPictures)) + 1) << "the pictures and the program's icon";
}

TEST(PicturesTest, TheProgramsIconIsTheSearchPictureAtAnySize) {
    const QByteArray svg = applicationIconSvg();
    ASSERT_TRUE(svg.startsWith("<?xml"));
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    // At kPictureSize the icon's bytes equal the search button's picture exactly.
    EXPECT_EQ(bytes(applicationIcon(kPictureSize)),
              bytes(drawButtonPicture(ButtonPicture::Search)));
    for (const int side : {16, 48, 256}) {
        SCOPED_TRACE(side);
        const QImage icon = applicationIcon(side).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(side, side));
        // Scaled as a drawing: covers the same share of the square at every size.
        const double share = double(drawnPixels(icon)) / (side * side);
        EXPECT_GT(share, 0.45);
        EXPECT_LT(share, 0.8);
    }
}

} // namespace
} // namespace qir::ui
