/*
 * Converts the enumerated and flag properties of a template between their values and the names
 * written in template files. Each direction uses the same constant table of (value, name) pairs,
 * searched in order, so a name added or changed in a table changes both what is written and what
 * is accepted. Single values go through nameOf and valueOf. Flag sets go through flagsText and
 * flagsFrom, which join or split comma-separated names. numberText gives doubles their shortest
 * text that still reads back exactly.
 */
#include "report/template/TemplateXmlNames.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <utility>

namespace qir::report::xmlnames {
namespace {

// Linear search for the first entry holding `v`; a value with no entry gives an empty string, so
// the caller writes an empty name rather than failing.
template <typename E, std::size_t N>
QString nameOf(const std::array<std::pair<E, const char*>, N>& table, E v) {
    for (const auto& [value, name] : table) {
        if (value == v)
            return QLatin1String(name);
    }
    // Reached only for a value not listed in `table`.
    return {};
}

// Exact, case-sensitive match on the whole string: "haleft" or " haLeft" give nullopt, which
// callers turn into a load error.
template <typename E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char*>, N>& table, const QString& s) {
    for (const auto& [value, name] : table) {
        if (s == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// Entry order does not matter for single values. Each name must be unique so that reading and
// writing stay inverse.
constexpr std::array<std::pair<StretchMode, const char*>, 3> kStretch{{
    {StretchMode::DontStretch, "smDontStretch"},
    {StretchMode::ActualHeight, "smActualHeight"},
    {StretchMode::MaxHeight, "smMaxHeight"},
}};
// The name for Never is "smDontShift", not "smNever", so shiftMode="smNever" is refused on
// reading.
constexpr std::array<std::pair<ShiftMode, const char*>, 3> kShift{{
    {ShiftMode::Always, "smAlways"},
    {ShiftMode::Never, "smDontShift"},
    {ShiftMode::WhenOverlapped, "smWhenOverlapped"},
}};
constexpr std::array<std::pair<HAlign, const char*>, 4> kHAlign{{
    {HAlign::Left, "haLeft"},
    {HAlign::Right, "haRight"},
    {HAlign::Center, "haCenter"},
    {HAlign::Block, "haBlock"},
}};
constexpr std::array<std::pair<VAlign, const char*>, 3> kVAlign{{
    {VAlign::Top, "vaTop"},
    {VAlign::Bottom, "vaBottom"},
    {VAlign::Center, "vaCenter"},
}};
constexpr std::array<std::pair<DisplayKind, const char*>, 4> kKind{{
    {DisplayKind::Text, "fkText"},
    {DisplayKind::Numeric, "fkNumeric"},
    {DisplayKind::DateTime, "fkDateTime"},
    {DisplayKind::Boolean, "fkBoolean"},
}};
constexpr std::array<std::pair<Orientation, const char*>, 2> kOrientation{{
    {Orientation::Portrait, "poPortrait"},
    {Orientation::Landscape, "poLandscape"},
}};
constexpr std::array<std::pair<PictureScale, const char*>, 3> kPictureScale{{
    {PictureScale::KeepAspect, "psKeepAspect"},
    {PictureScale::Stretch, "psStretch"},
    {PictureScale::Center, "psCenter"},
}};
constexpr std::array<std::pair<SilentMode, const char*>, 3> kSilent{{
    {SilentMode::MessageBoxes, "simMessageBoxes"},
    {SilentMode::Silent, "simSilent"},
    {SilentMode::ReThrow, "simReThrow"},
}};
constexpr std::array<std::pair<ZoomMode, const char*>, 4> kZoom{{
    {ZoomMode::Default, "zmDefault"},
    {ZoomMode::WholePage, "zmWholePage"},
    {ZoomMode::PageWidth, "zmPageWidth"},
    {ZoomMode::ManyPages, "zmManyPages"},
}};
constexpr std::array<std::pair<PrintMode, const char*>, 3> kPrintMode{{
    {PrintMode::Default, "pmDefault"},
    {PrintMode::Split, "pmSplit"},
    {PrintMode::Scale, "pmScale"},
}};
constexpr std::array<std::pair<PrintPages, const char*>, 3> kPrintPages{{
    {PrintPages::All, "ppAll"},
    {PrintPages::Odd, "ppOdd"},
    {PrintPages::Even, "ppEven"},
}};
constexpr std::array<std::pair<Duplex, const char*>, 4> kDuplex{{
    {Duplex::None, "dmNone"},
    {Duplex::Simplex, "dmSimplex"},
    {Duplex::Horizontal, "dmHorizontal"},
    {Duplex::Vertical, "dmVertical"},
}};
// One bit per frame side; a frame's typ is the OR of its sides, e.g. left and bottom is 1|8 = 9.
constexpr std::array<std::pair<unsigned, const char*>, 4> kFrameLines{{
    {1u, "ftLeft"},
    {2u, "ftRight"},
    {4u, "ftTop"},
    {8u, "ftBottom"},
}};
// The entry order fixes the order in which buttonsText lists the names.
constexpr std::array<std::pair<unsigned, const char*>, 15> kButtons{{
    {pbPrint, "pbPrint"},
    {pbLoad, "pbLoad"},
    {pbSave, "pbSave"},
    {pbExport, "pbExport"},
    {pbZoom, "pbZoom"},
    {pbFind, "pbFind"},
    {pbOutline, "pbOutline"},
    {pbPageSetup, "pbPageSetup"},
    {pbTools, "pbTools"},
    {pbEdit, "pbEdit"},
    {pbNavigator, "pbNavigator"},
    {pbExportQuick, "pbExportQuick"},
    {pbNoClose, "pbNoClose"},
    {pbNoFullScreen, "pbNoFullScreen"},
    {pbNoEmail, "pbNoEmail"},
}};

// Walks the table in order and names each bit set in `flags`, e.g. 5 (1|4) in kFrameLines gives
// "ftLeft,ftTop". Set bits with no entry produce no text, and 0 gives an empty string.
template <std::size_t N>
QString flagsText(const std::array<std::pair<unsigned, const char*>, N>& table, unsigned flags) {
    QStringList names;
    for (const auto& [bit, name] : table) {
        if (flags & bit)
            names.append(QLatin1String(name));
    }
    return names.join(QLatin1Char(','));
}

// Inverse of flagsText: "ftTop, ftLeft" gives 1|4 = 5. Order and spaces around names do not
// matter. Empty parts such as in "ftLeft,,ftTop" are skipped.
template <std::size_t N>
std::optional<unsigned> flagsFrom(const std::array<std::pair<unsigned, const char*>, N>& table,
                                  const QString& s) {
    // Starting from 0 means an empty string reads as no flags, not as a failure.
    unsigned flags = 0;
    for (const QString& part : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto bit = valueOf(table, part.trimmed());
        // One unknown part rejects the whole text rather than dropping that name.
        if (!bit)
            return std::nullopt;
        flags |= *bit;
    }
    return flags;
}

} // namespace

// 'g' with FloatingPointShortest picks the fewest digits that parse back to the same double, e.g.
// 0.1 gives "0.1" and 2.5 gives "2.5". This keeps saved numbers short and a load–save cycle
// byte-stable.
QString numberText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Each *Name wrapper returns an empty string for a value missing from its table.
QString stretchModeName(StretchMode v) {
    return nameOf(kStretch, v);
}
QString shiftModeName(ShiftMode v) {
    return nameOf(kShift, v);
}
QString hAlignName(HAlign v) {
    return nameOf(kHAlign, v);
}
QString vAlignName(VAlign v) {
    return nameOf(kVAlign, v);
}
QString displayKindName(DisplayKind v) {
    return nameOf(kKind, v);
}
QString orientationName(Orientation v) {
    return nameOf(kOrientation, v);
}

QString pictureScaleName(PictureScale v) {
    return nameOf(kPictureScale, v);
}
QString silentModeName(SilentMode v) {
    return nameOf(kSilent, v);
}
QString zoomModeName(ZoomMode v) {
    return nameOf(kZoom, v);
}
QString printModeName(PrintMode v) {
    return nameOf(kPrintMode, v);
}
QString printPagesName(PrintPages v) {
    return nameOf(kPrintPages, v);
}
QString duplexName(Duplex v) {
    return nameOf(kDuplex, v);
}
// Writes a frame's side bits as comma-separated names; no sides gives an empty string.
QString frameTypText(unsigned typ) {
    return flagsText(kFrameLines, typ);
}
QString buttonsText(unsigned flags) {
    return flagsText(kButtons, flags);
}

// Each *From wrapper returns nullopt for any text that is not exactly one of the table's names.
std::optional<StretchMode> stretchModeFrom(const QString& s) {
    return valueOf(kStretch, s);
}
std::optional<ShiftMode> shiftModeFrom(const QString& s) {
    return valueOf(kShift, s);
}
std::optional<HAlign> hAlignFrom(const QString& s) {
    return valueOf(kHAlign, s);
}
std::optional<VAlign> vAlignFrom(const QString& s) {
    return valueOf(kVAlign, s);
}
std::optional<DisplayKind> displayKindFrom(const QString& s) {
    return valueOf(kKind, s);
}
std::optional<Orientation> orientationFrom(const QString& s) {
    return valueOf(kOrientation, s);
}

std::optional<PictureScale> pictureScaleFrom(const QString& s) {
    return valueOf(kPictureScale, s);
}
std::optional<SilentMode> silentModeFrom(const QString& s) {
    return valueOf(kSilent, s);
}
std::optional<ZoomMode> zoomModeFrom(const QString& s) {
    return valueOf(kZoom, s);
}
std::optional<PrintMode> printModeFrom(const QString& s) {
    return valueOf(kPrintMode, s);
}
std::optional<PrintPages> printPagesFrom(const QString& s) {
    return valueOf(kPrintPages, s);
}
std::optional<Duplex> duplexFrom(const QString& s) {
    return valueOf(kDuplex, s);
}
// Empty text gives 0, not nullopt.
std::optional<unsigned> frameTypFrom(const QString& s) {
    return flagsFrom(kFrameLines, s);
}
std::optional<unsigned> buttonsFrom(const QString& s) {
    return flagsFrom(kButtons, s);
}

} // namespace qir::report::xmlnames
