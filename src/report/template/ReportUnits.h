#pragma once

// The one place the report's resolutions are named. Template, prepared-page
// and export coordinates are screen pixels at 96 dpi; text is measured and
// laid out in text units at 600 dpi, so line breaks do not depend on the
// device that draws them.
namespace qir::report {

// Page, band and object geometry: pixels at 96 dpi.
inline constexpr double kScreenDpi = 96.0;

// Screen pixels per millimetre: the engine's constant for paper sizes and
// margins (not 96 / 25.4, which differs in the sixth digit).
inline constexpr double kScreenPixelsPerMm = 3.77953;

// Text measurement and layout: units at 600 dpi.
inline constexpr double kTextDpi = 600.0;

// Text units per screen pixel.
inline constexpr double kTextToScreen = kTextDpi / kScreenDpi; // 6.25

} // namespace qir::report
