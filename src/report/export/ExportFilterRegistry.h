#pragma once

#include "report/export/ExportFilter.h"

#include <memory>
#include <vector>

namespace qir::exports {

// The export filters a report offers. The preview's Export menu lists them
// in registration order by description; the command line picks one by its
// short name. The registry owns its filters.
class ExportFilterRegistry {
public:
    // Adds `filter`, replacing one of the same short name. Returns it.
    ExportFilter& add(std::unique_ptr<ExportFilter> filter);
    void remove(const QString& shortName);

    const std::vector<std::unique_ptr<ExportFilter>>& filters() const { return filters_; }
    // Matched without regard to letter case; "jpg"/"tif"/"htm" name the
    // JPEG, TIFF and HTML filters too. nullptr when there is none.
    ExportFilter* find(const QString& shortName) const;
    QStringList shortNames() const;

private:
    std::vector<std::unique_ptr<ExportFilter>> filters_;
};

// The eleven filters of the log report, in the order of its export menu, with
// the report's settings: PDF, HTML, Excel workbook, Excel XML spreadsheet,
// RTF, BMP, JPEG, TIFF, GIF, plain text, CSV.
void registerStandardFilters(ExportFilterRegistry& registry);

} // namespace qir::exports
