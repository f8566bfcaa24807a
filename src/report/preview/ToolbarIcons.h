#pragma once

#include <QIcon>

// Small pictograms for the preview's toolbar: SVG files in this library's
// resource (images/toolbar/), drawn at 24 x 24 pixels. The disabled look is
// the one the style makes from the picture.
namespace qir::preview {

enum class ToolbarIcon {
    Print,
    Open,
    Save,
    Export,
    Pdf,
    ZoomIn,
    ZoomOut,
    FullScreen,
    Find,
    Outline,
    Thumbnails,
    PageSettings,
    Edit,
    First,
    Prior,
    Next,
    Last,
    Close
};

// Side of every toolbar picture, in pixels.
inline constexpr int kToolbarIconSize = 24;

QIcon toolbarIcon(ToolbarIcon icon);

} // namespace qir::preview
