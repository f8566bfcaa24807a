#include "report/engine/BandAnalysis.h"

#include <algorithm>
#include <utility>

namespace qir::report {
namespace {

// The data-related bands of a page in design order.
std::vector<TbndBand*> inDesignOrder(const TbndReportPage& page) {
    std::vector<TbndBand*> ordered;
    for (const auto& band : page.bands) {
        if (band->kind() != BandKind::PageHeader && band->kind() != BandKind::PageFooter)
            ordered.push_back(band.get());
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TbndBand* a, const TbndBand* b) { return a->top < b->top; });
    return ordered;
}

// Walks a page's bands in design order, connecting each to the master data
// band it belongs to.
class MasterLinker {
public:
    explicit MasterLinker(QStringList& errors) : errors_(errors) {}

    void add(TbndBand& band) {
        switch (band.kind()) {
        case BandKind::GroupHeader:
            addGroupHeader(static_cast<TbndGroupHeader&>(band));
            break;
        case BandKind::Header:
            addHeader(band);
            break;
        case BandKind::MasterData:
            addMasterData(static_cast<TbndMasterData&>(band));
            break;
        case BandKind::Footer:
            addFooter(band);
            break;
        case BandKind::GroupFooter:
            addGroupFooter(static_cast<TbndGroupFooter&>(band));
            break;
        default:
            break;
        }
        followsMasterData_ = band.kind() == BandKind::MasterData;
    }

    std::vector<MasterBands> finish() {
        for (const TbndGroupHeader* group : groupsWaiting_)
            fault("No data band for the group", *group);
        if (headerWaiting_)
            fault("Unconnected header/footer", *headerWaiting_);
        return std::move(masters_);
    }

private:
    // A group whose footer has not come yet: group `group` of master `master`.
    struct OpenGroup {
        std::size_t master;
        std::size_t group;
    };

    // A data header waits for its data band; a group header in between
    // leaves it unconnected.
    void addGroupHeader(TbndGroupHeader& band) {
        if (headerWaiting_) {
            fault("Unconnected header/footer", *headerWaiting_);
            headerWaiting_ = nullptr;
        }
        groupsWaiting_.push_back(&band);
    }

    void addHeader(TbndBand& band) {
        if (headerWaiting_)
            fault("Unconnected header/footer", *headerWaiting_);
        headerWaiting_ = &band;
    }

    void addMasterData(TbndMasterData& band) {
        MasterBands master;
        master.band = &band;
        master.header = std::exchange(headerWaiting_, nullptr);
        master.groups = std::exchange(groupsWaiting_, {});
        master.groupFooters.assign(master.groups.size(), nullptr);
        for (std::size_t g = 0; g < master.groups.size(); ++g)
            openGroups_.push_back({masters_.size(), g});
        masters_.push_back(std::move(master));
    }

    // A data footer stands right under its data band.
    void addFooter(TbndBand& band) {
        if (followsMasterData_)
            masters_.back().footer = &band;
        else
            fault("Unconnected header/footer", band);
    }

    // A group footer closes the innermost group still open.
    void addGroupFooter(TbndGroupFooter& band) {
        if (!groupsWaiting_.empty()) {
            fault("Incorrect band position:", band);
            return;
        }
        if (openGroups_.empty()) {
            fault("No group header for", band);
            return;
        }
        const OpenGroup open = openGroups_.back();
        openGroups_.pop_back();
        masters_[open.master].groupFooters[open.group] = &band;
    }

    void fault(const char* text, const TbndBand& band) {
        errors_.append(QLatin1String(text) + QLatin1Char(' ') + band.name);
    }

    QStringList& errors_;
    std::vector<MasterBands> masters_;
    std::vector<TbndGroupHeader*> groupsWaiting_; // for their data band
    TbndBand* headerWaiting_ = nullptr;           // for its data band
    std::vector<OpenGroup> openGroups_;           // innermost last
    bool followsMasterData_ = false;
};

PageBands analysePage(TbndReportPage& page, QStringList& errors) {
    PageBands bands;
    bands.page = &page;
    bands.pageHeader = static_cast<TbndPageHeader*>(page.bandOfKind(BandKind::PageHeader));
    bands.pageFooter = static_cast<TbndPageFooter*>(page.bandOfKind(BandKind::PageFooter));
    MasterLinker linker(errors);
    for (TbndBand* band : inDesignOrder(page))
        linker.add(*band);
    bands.masters = linker.finish();
    return bands;
}

} // namespace

BandAnalysis analyseBands(const std::vector<TbndReportPage*>& pages) {
    BandAnalysis analysis;
    for (TbndReportPage* page : pages)
        analysis.pages.push_back(analysePage(*page, analysis.errors));
    return analysis;
}

} // namespace qir::report
