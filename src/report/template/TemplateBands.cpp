/*
 * Lookups and a factory for template bands, and the report page's data area converted from
 * millimetres to 96-dpi pixels.
 */
#include "report/template/TemplateBands.h"

#include "report/template/ReportUnits.h"

namespace qir::report {

// Linear search by exact, case-sensitive name; the first match wins, and nullptr means none.
TbndView* TbndBand::findObject(const QString& objectName) const {
    for (const auto& object : objects) {
        if (object->name == objectName)
            return object.get();
    }
    return nullptr;
}

// Maps a stored class name to a new, empty band; an unknown name yields nullptr, which the caller
// must handle.
std::unique_ptr<TbndBand> createBand(const QString& className) {
    if (className == QLatin1String("TbndPageHeader"))
        return std::make_unique<TbndPageHeader>();
    if (className == QLatin1String("TbndPageFooter"))
        return std::make_unique<TbndPageFooter>();
    if (className == QLatin1String("TbndHeader"))
        return std::make_unique<TbndHeader>();
    if (className == QLatin1String("TbndFooter"))
        return std::make_unique<TbndFooter>();
    if (className == QLatin1String("TbndMasterData"))
        return std::make_unique<TbndMasterData>();
    if (className == QLatin1String("TbndGroupHeader"))
        return std::make_unique<TbndGroupHeader>();
    if (className == QLatin1String("TbndGroupFooter"))
        return std::make_unique<TbndGroupFooter>();
    return nullptr;
}

double TbndReportPage::dataAreaWidth() const {
    const double paper = orientation == Orientation::Portrait ? paperWidth : paperHeight;
    return (paper - leftMargin - rightMargin) * kScreenPixelsPerMm;
}

double TbndReportPage::dataAreaHeight() const {
    const double paper = orientation == Orientation::Portrait ? paperHeight : paperWidth;
    return (paper - topMargin - bottomMargin) * kScreenPixelsPerMm;
}

TbndBand* TbndReportPage::findBand(const QString& bandName) const {
    for (const auto& band : bands) {
        if (band->name == bandName)
            return band.get();
    }
    return nullptr;
}

// Only the first band of that kind in page order is returned, even when the page holds several.
TbndBand* TbndReportPage::bandOfKind(BandKind k) const {
    for (const auto& band : bands) {
        if (band->kind() == k)
            return band.get();
    }
    return nullptr;
}

} // namespace qir::report
