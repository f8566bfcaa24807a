#pragma once

#include "report/template/TemplateBands.h"

#include <QStringList>
#include <vector>

// How the bands of a report template relate, worked out from the template
// alone before a run begins. Data bands, their headers, footers and group
// bands are related by their design Top; page header and footer by kind.
namespace qir::report {

// The bands that print around one master data band.
struct MasterBands {
    TbndMasterData* band = nullptr;
    TbndBand* header = nullptr;
    TbndBand* footer = nullptr;
    std::vector<TbndGroupHeader*> groups;       // outermost first
    std::vector<TbndGroupFooter*> groupFooters; // one per group, may be null
};

struct PageBands {
    TbndReportPage* page = nullptr;
    TbndPageHeader* pageHeader = nullptr;
    TbndPageFooter* pageFooter = nullptr;
    std::vector<MasterBands> masters; // in design order
};

struct BandAnalysis {
    std::vector<PageBands> pages; // one per report page, in order
    // Bands that fit nowhere ("Unconnected header/footer F1"), in page and
    // design order; a run does not begin while there is one.
    QStringList errors;
};

BandAnalysis analyseBands(const std::vector<TbndReportPage*>& pages);

} // namespace qir::report
