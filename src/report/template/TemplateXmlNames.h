/*
 * Declares the two-way name conversions for template files, plus the format number and the number
 * formatting shared by writing and reading.
 */
#pragma once

#include "report/template/ReportOptions.h"
#include "report/template/TemplateBands.h"

#include <QString>
#include <optional>

// Names of enumerated properties in template files, both ways.
namespace qir::report::xmlnames {

// The reader refuses any template whose root format attribute differs from this, including one
// with no format attribute, which reads as 0.
inline constexpr int kFormatVersion = 1;

// Shortest text that reads back as the same double.
QString numberText(double v);

// Returns an empty string for a value with no listed name.
QString stretchModeName(StretchMode v);
QString shiftModeName(ShiftMode v);
QString hAlignName(HAlign v);
QString vAlignName(VAlign v);
QString displayKindName(DisplayKind v);
QString orientationName(Orientation v);
QString pictureScaleName(PictureScale v);
QString silentModeName(SilentMode v);
QString zoomModeName(ZoomMode v);
QString printModeName(PrintMode v);
QString printPagesName(PrintPages v);
QString duplexName(Duplex v);
QString frameTypText(unsigned typ);  // "ftLeft,ftTop"
QString buttonsText(unsigned flags); // "pbPrint,pbLoad"

// Returns nullopt for unknown text, which the reader reports as an unknown attribute value.
std::optional<StretchMode> stretchModeFrom(const QString& s);
std::optional<ShiftMode> shiftModeFrom(const QString& s);
std::optional<HAlign> hAlignFrom(const QString& s);
std::optional<VAlign> vAlignFrom(const QString& s);
std::optional<DisplayKind> displayKindFrom(const QString& s);
std::optional<Orientation> orientationFrom(const QString& s);
std::optional<PictureScale> pictureScaleFrom(const QString& s);
std::optional<SilentMode> silentModeFrom(const QString& s);
std::optional<ZoomMode> zoomModeFrom(const QString& s);
std::optional<PrintMode> printModeFrom(const QString& s);
std::optional<PrintPages> printPagesFrom(const QString& s);
std::optional<Duplex> duplexFrom(const QString& s);
// Comma-separated names in any order; empty text is 0 flags.
std::optional<unsigned> frameTypFrom(const QString& s);
std::optional<unsigned> buttonsFrom(const QString& s);

} // namespace qir::report::xmlnames
