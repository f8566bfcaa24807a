#pragma once

// Units of the report engine. Template and prepared-page coordinates are
// pixels at 96 dpi; text is laid out in device units at 600 dpi.
namespace qir::report {

// Pixels at 96 dpi per millimetre: the engine's constant for paper sizes and
// margins (not 96 / 25.4, which differs in the sixth digit).
inline constexpr double kPixelsPerMm = 3.77953;

// Text is measured at 600 dpi and converted to 96 dpi by this factor.
inline constexpr double kDesignDpi = 600.0;
inline constexpr double kScreenDpi = 96.0;
inline constexpr double kDesignToScreen = kDesignDpi / kScreenDpi; // 6.25

} // namespace qir::report
