#pragma once

#include <QColor>

class QApplication;

// The flat look shared by every window of the viewer.
namespace qir::ui {

// Colours of the designed look (RGB).
namespace colors {
inline constexpr QColor buttonFace(236, 233, 216);
inline constexpr QColor highlight(49, 106, 197);
inline constexpr QColor captionLeft(83, 166, 167);
inline constexpr QColor captionRight(64, 128, 128);
inline constexpr QColor hotBorder(255, 199, 60);
inline constexpr QColor focusBorder(106, 141, 244);
inline constexpr QColor buttonFrame(0, 60, 116);
inline constexpr QColor countRed(255, 0, 0);
inline constexpr QColor navy(0, 0, 128);
inline constexpr QColor progressLime(0, 255, 0);
} // namespace colors

// Flat style, the button-face palette and the interface font for the whole
// application. Called once at start-up (and by tests that look at pixels).
void applySkin(QApplication& app);

} // namespace qir::ui
