#pragma once

#include <QImage>

namespace qir::ui {

// Size of the wait window's background picture, in pixels. The window is two
// rows lower, so the picture's bottom rows are cut off.
inline constexpr int kWaitPictureWidth = 440;
inline constexpr int kWaitPictureHeight = 98;

// The wait window's background: an almost black bar with a lighter band along
// its top edge, a white clock at the top left and a grey emblem at the right
// end. None of its pixels has the button-face colour, which the window treats
// as see-through.
QImage drawWaitPicture();

} // namespace qir::ui
