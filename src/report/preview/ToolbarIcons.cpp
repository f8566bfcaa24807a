/*
 * Maps each ToolbarIcon to an SVG file name in the preview toolbar resource and turns it into a
 * QIcon. toolbarIcon registers the resource and builds the path. It then draws the picture at
 * kToolbarIconSize through renderSvgPicture and wraps the image in a pixmap. A missing picture
 * surfaces as the Error renderSvgPicture throws.
 */
#include "report/preview/ToolbarIcons.h"

#include "report/preview/SvgPicture.h"

#include <QPixmap>

// A static library's resources must be registered by name.
static void initToolbarResource() {
    // Q_INIT_RESOURCE must be used outside any namespace, so it sits in this file-level helper.
    Q_INIT_RESOURCE(preview_toolbar);
}

namespace qir::preview {
namespace {

QString fileName(ToolbarIcon icon) {
    switch (icon) {
    case ToolbarIcon::Print:
        return QStringLiteral("print");
    case ToolbarIcon::Open:
        return QStringLiteral("open");
    case ToolbarIcon::Save:
        return QStringLiteral("save");
    case ToolbarIcon::Export:
        return QStringLiteral("export");
    case ToolbarIcon::Pdf:
        return QStringLiteral("pdf");
    case ToolbarIcon::ZoomIn:
        return QStringLiteral("zoom-in");
    case ToolbarIcon::ZoomOut:
        return QStringLiteral("zoom-out");
    case ToolbarIcon::FullScreen:
        return QStringLiteral("full-screen");
    case ToolbarIcon::Find:
        return QStringLiteral("find");
    case ToolbarIcon::Outline:
        return QStringLiteral("outline");
    case ToolbarIcon::Thumbnails:
        return QStringLiteral("thumbnails");
    case ToolbarIcon::PageSettings:
        return QStringLiteral("page-settings");
    case ToolbarIcon::Edit:
        return QStringLiteral("edit");
    case ToolbarIcon::First:
        return QStringLiteral("first");
    case ToolbarIcon::Prior:
        return QStringLiteral("prior");
    case ToolbarIcon::Next:
        return QStringLiteral("next");
    case ToolbarIcon::Last:
        return QStringLiteral("last");
    case ToolbarIcon::Close:
        return QStringLiteral("close");
    }
    // A value outside the enumerators gets an empty name.
    return {};
}

} // namespace

QIcon toolbarIcon(ToolbarIcon icon) {
    // Registration happens before each lookup, so the path resolves regardless of what was
    // registered earlier.
    initToolbarResource();
    const QString path = QStringLiteral(":/qirlog/preview/toolbar/%1.svg").arg(fileName(icon));
    return QIcon(QPixmap::fromImage(renderSvgPicture(path, kToolbarIconSize)));
}

} // namespace qir::preview
