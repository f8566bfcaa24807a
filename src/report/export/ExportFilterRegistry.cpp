/*
 * Holds the filters in registration order, which is the export menu's order. Short names are
 * compared without letter case when adding or removing. add replaces in place, so a replacement
 * keeps its position in the list. find maps three alternative names before it looks up a filter.
 */
#include "report/export/ExportFilterRegistry.h"

#include "report/export/CsvExportFilter.h"
#include "report/export/HtmlExportFilter.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PdfExportFilter.h"
#include "report/export/RtfExportFilter.h"
#include "report/export/TextExportFilter.h"
#include "report/export/XlsxExportFilter.h"
#include "report/export/XmlSpreadsheetExportFilter.h"

namespace qir::exports {

ExportFilter& ExportFilterRegistry::add(std::unique_ptr<ExportFilter> filter) {
    for (auto& existing : filters_) {
        // The old filter is destroyed here, so a reference add returned for it no longer refers to
        // a live filter.
        if (existing->shortName().compare(filter->shortName(), Qt::CaseInsensitive) == 0) {
            existing = std::move(filter);
            return *existing;
        }
    }
    filters_.push_back(std::move(filter));
    return *filters_.back();
}

void ExportFilterRegistry::remove(const QString& shortName) {
    // Removes every filter whose name matches; an unknown name changes nothing.
    std::erase_if(filters_, [&](const std::unique_ptr<ExportFilter>& f) {
        return f->shortName().compare(shortName, Qt::CaseInsensitive) == 0;
    });
}

ExportFilter* ExportFilterRegistry::find(const QString& shortName) const {
    // Only the query is lowered and the comparison below is exact, so this finds filters whose
    // short names are lower-case; for example, "JPG" becomes "jpg" and then "jpeg".
    QString name = shortName.toLower();
    if (name == QLatin1String("jpg"))
        name = QStringLiteral("jpeg");
    else if (name == QLatin1String("tif"))
        name = QStringLiteral("tiff");
    else if (name == QLatin1String("htm"))
        name = QStringLiteral("html");
    for (const auto& f : filters_) {
        if (f->shortName() == name)
            return f.get();
    }
    return nullptr;
}

QStringList ExportFilterRegistry::shortNames() const {
    QStringList names;
    for (const auto& f : filters_)
        names << f->shortName();
    return names;
}

// A second call replaces each filter with a fresh one at its same place.
void registerStandardFilters(ExportFilterRegistry& registry) {
    registry.add(std::make_unique<PdfExportFilter>());
    registry.add(std::make_unique<HtmlExportFilter>());
    registry.add(std::make_unique<XlsxExportFilter>());
    registry.add(std::make_unique<XmlSpreadsheetExportFilter>());
    registry.add(std::make_unique<RtfExportFilter>());
    registry.add(std::make_unique<BmpExportFilter>());
    registry.add(std::make_unique<JpegExportFilter>());
    registry.add(std::make_unique<TiffExportFilter>());
    registry.add(std::make_unique<GifExportFilter>());
    registry.add(std::make_unique<TextExportFilter>());
    registry.add(std::make_unique<CsvExportFilter>());
}

} // namespace qir::exports
