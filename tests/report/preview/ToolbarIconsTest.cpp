// The preview toolbar's pictures: SVG files in the library's resource, each
// drawn 1:1 at 24 x 24 with the disabled look the style makes from it.
#include "report/preview/ToolbarIcons.h"

#include "core/Error.h"
#include "report/preview/SvgPicture.h"
#include "support/PictureChecks.h"

#include <QDirIterator>
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <set>

namespace qir::preview {
namespace {

// Pixel counts of one picture, split by whether alpha is zero.
struct Coverage {
    int drawn = 0;       // pixels with some paint
    int transparent = 0; // pixels left clear
};

Coverage coverage(const QImage& picture) {
    // The conversion lets the alpha of each pixel be read the same way whatever format the pixmap
    // came in.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Coverage c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            (qAlpha(image.pixel(x, y)) > 0 ? c.drawn : c.transparent)++;
    return c;
}

// Lets images be compared and kept in a std::set by their content.
QByteArray bytes(const QImage& image) {
    return test::pictureBytes(image);
}

// The smallest drawing (the arrow of "prior") covers about 50 pixels.
constexpr int kLeastDrawn = 40;

TEST(ToolbarIconsTest, EveryIconIsItsOwnPictureInBothStates) {
    const struct {
        ToolbarIcon icon;
        const char* name;
    } icons[] = {
        {ToolbarIcon::Print, "print"},
        {ToolbarIcon::Open, "open"},
        {ToolbarIcon::Save, "save"},
        {ToolbarIcon::Export, "export"},
        {ToolbarIcon::Pdf, "pdf"},
        {ToolbarIcon::ZoomIn, "zoom-in"},
        {ToolbarIcon::ZoomOut, "zoom-out"},
        {ToolbarIcon::FullScreen, "full-screen"},
        {ToolbarIcon::Find, "find"},
        {ToolbarIcon::Outline, "outline"},
        {ToolbarIcon::Thumbnails, "thumbnails"},
        {ToolbarIcon::PageSettings, "page-settings"},
        {ToolbarIcon::Edit, "edit"},
        {ToolbarIcon::First, "first"},
        {ToolbarIcon::Prior, "prior"},
        {ToolbarIcon::Next, "next"},
        {ToolbarIcon::Last, "last"},
        {ToolbarIcon::Close, "close"},
    };
    // Collects the normal-state bytes of each icon. A set size equal to the table's 18 entries
    // means no two icons render the same.
    std::set<QByteArray> seen;
    for (const auto& [icon, name] : icons) {
        SCOPED_TRACE(name);
        const QIcon drawn = toolbarIcon(icon);
        ASSERT_FALSE(drawn.isNull());
        // Exactly one size is available, the toolbar size, so each state is made from that single
        // rendering.
        EXPECT_EQ(drawn.availableSizes(), QList<QSize>{QSize(kToolbarIconSize, kToolbarIconSize)});
        const QImage normal = drawn.pixmap(kToolbarIconSize).toImage();
        const QImage disabled =
            drawn.pixmap(QSize(kToolbarIconSize, kToolbarIconSize), QIcon::Disabled).toImage();
        ASSERT_EQ(normal.size(), QSize(kToolbarIconSize, kToolbarIconSize));
        ASSERT_EQ(disabled.size(), normal.size());
        const Coverage c = coverage(normal);
        EXPECT_GE(c.drawn, kLeastDrawn);
        EXPECT_GT(c.transparent, 0) << "transparent around the drawing";
        EXPECT_GE(coverage(disabled).drawn, kLeastDrawn);
        // The disabled pixmap must differ from the normal one, which shows that the style derived
        // its own look from the picture.
        EXPECT_NE(bytes(disabled), bytes(normal)) << "the disabled icon looks different";
        seen.insert(bytes(normal));
    }
    EXPECT_EQ(seen.size(), std::size(icons));
}

TEST(ToolbarIconsTest, EveryPictureFileIsDrawnOneToOne) {
    toolbarIcon(ToolbarIcon::Print); // registers the resource
    // The expected 18 is the number of entries in the table of the test above. The size callback
    // gives every file the toolbar size.
    EXPECT_EQ(test::expectSvgFilesDrawnOneToOne(QStringLiteral(":/qirlog/preview"),
                                                [](const QString&) { return kToolbarIconSize; }),
              18);
}

TEST(SvgPictureTest, AMissingOrBrokenPictureIsAnErrorNamingIt) {
    const QString missing = QStringLiteral(":/qirlog/preview/toolbar/no-such-picture.svg");
    try {
        // FAIL is reached only if no Error was thrown, and the message must quote the requested
        // path.
        renderSvgPicture(missing, 24);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The picture \"%1\" is missing from the program").arg(missing));
    }
    // A file that is there but holds no picture.
    QTemporaryFile notAPicture;
    ASSERT_TRUE(notAPicture.open());
    // The text stops inside an element, so the file exists but cannot be drawn.
    notAPicture.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    notAPicture.close();
    // Only the type of the error is checked here, not its message.
    EXPECT_THROW(renderSvgPicture(notAPicture.fileName(), 24), Error);
}

} // namespace
} // namespace qir::preview
