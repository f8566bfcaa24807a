#pragma once

#include <QIcon>

// Small pictograms for the preview's toolbar, drawn rather than loaded so the
// library carries no picture files.
namespace qir::preview {

enum class ToolbarIcon {
    Print, Open, Save, Export, Pdf, ZoomIn, ZoomOut, FullScreen, Find, Outline, Thumbnails,
    PageSettings, Edit, First, Prior, Next, Last, Close
};

QIcon toolbarIcon(ToolbarIcon icon);

} // namespace qir::preview
