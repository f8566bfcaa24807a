/*
 * Loads each button picture by name from the "buttons/" pictures at kPictureSize and derives a
 * greyed form pixel by pixel. buttonPicture() keeps both forms as pixmaps, so each is loaded and
 * converted once.
 */
#include "ui/ButtonPictures.h"

#include "ui/Pictures.h"

#include <QHash>

namespace qir::ui {
namespace {

// Base names of the picture files; a value outside the enum gives an empty name.
QString fileName(ButtonPicture picture) {
    switch (picture) {
    case ButtonPicture::Search:
        return QStringLiteral("search");
    case ButtonPicture::NewSearch:
        return QStringLiteral("new-search");
    case ButtonPicture::Print:
        return QStringLiteral("print");
    case ButtonPicture::ExportXml:
        return QStringLiteral("export-xml");
    case ButtonPicture::Exit:
        return QStringLiteral("exit");
    case ButtonPicture::First:
        return QStringLiteral("first");
    case ButtonPicture::Prior:
        return QStringLiteral("prior");
    case ButtonPicture::Next:
        return QStringLiteral("next");
    case ButtonPicture::Last:
        return QStringLiteral("last");
    }
    return {};
}

} // namespace

QImage drawButtonPicture(ButtonPicture picture) {
    return ui::picture(QStringLiteral("buttons/") + fileName(picture), kPictureSize);
}

QImage greyedTwin(const QImage& image) {
    // ARGB32, so each scan line can be read and rewritten as QRgb values with their alpha.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // Dark strokes become mid grey, white stays near white: the
            // drawing stays readable but plainly out of use.
            const int level = 128 + qGray(line[x]) * 100 / 255;
            line[x] = qRgba(level, level, level, alpha);
        }
    }
    return grey;
}

QPixmap buttonPicture(ButtonPicture picture, bool greyed) {
    // Filled on the first request for each key and never emptied.
    static QHash<int, QPixmap> cache;
    // Two keys per picture: even for colour, odd for greyed. Print (2) gives 4 and 5.
    const int key = static_cast<int>(picture) * 2 + (greyed ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QImage colour = drawButtonPicture(picture);
        it = cache.insert(key, QPixmap::fromImage(greyed ? greyedTwin(colour) : colour));
    }
    return *it;
}

} // namespace qir::ui
