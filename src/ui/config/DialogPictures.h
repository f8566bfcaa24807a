#pragma once

#include <QImage>

// The 16 x 16 pictures of the configuration dialog's buttons, SVG files in
// images/config/.
namespace qir::ui::config {

QImage testConnectionPicture(); // two database cylinders joined by a red link
QImage savePicture();           // a diskette
QImage closePicture();          // an open door

} // namespace qir::ui::config
