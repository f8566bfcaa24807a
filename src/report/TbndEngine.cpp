/*
 * Lays out a report into preview pages. analyse links each page's data bands with their headers,
 * footers and group bands into masters_, in order of design Top. run resets the run state, rejects
 * the report on any error, opens the datasets and checks every font. It then runs the pages, a
 * second time when double pass is on so that the total page count is known. runPage walks each
 * master band over its dataset rows, opening and closing groups, with newPage and endPage handling
 * page headers and footers. systemValue supplies date, time, page and line values to expressions.
 */
#include "report/TbndEngine.h"

#include "core/Clock.h"
#include "report/ReportError.h"
#include "report/ReportUnits.h"
#include "report/TbndReport.h"
#include "report/TextMeasurer.h"
#include "report/VariantKinds.h"

#include <QCoreApplication>

#include <algorithm>

namespace qir::report {
namespace {

// Booleans count as numbers, so true equals 1.
bool isNumberLike(const QVariant& v) {
    return isNumericVariant(v) || v.typeId() == QMetaType::Bool;
}

// Group conditions compare as values: numbers as numbers, dates and times as
// themselves, everything else by its text.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Two null or invalid values are equal; a null never equals a non-null value.
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    // Numbers compare as doubles, so an int 2 equals a double 2.0.
    if (isNumberLike(a) && isNumberLike(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == b.typeId())
        return a == b;
    // Values of different, non-numeric types fall back to comparing their text.
    return a.toString() == b.toString();
}

} // namespace

TbndEngine::TbndEngine(TbndReport& report) : report_(report) {}

TbndDBDataset* TbndEngine::dataSet(const QString& userName) {
    return report_.findDataSet(userName);
}

std::optional<QVariant> TbndEngine::systemValue(const QString& name) {
    const auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // The preview's current page is zero-based, so Page and Page# are one-based.
    const int pageNumber = report_.previewPages().curPage() + 1;
    if (is("Date"))
        return QVariant(startDate_);
    if (is("Time"))
        return QVariant(startTime_);
    if (is("Page") || is("Page#"))
        return QVariant(pageNumber);
    // Stays 0 unless double pass has counted the pages of the first pass.
    if (is("TotalPages") || is("TotalPages#"))
        return QVariant(totalPages_);
    if (is("Line"))
        return QVariant(curLine_);
    if (is("Line#"))
        return QVariant(curLineThrough_);
    if (is("CopyName#"))
        return QVariant(QString()); // no global variable "CopyName0" in this program
    return std::nullopt;
}

const EngineOptions& TbndEngine::engineOptions() const {
    return report_.engineOptions;
}

const RegionalSettings& TbndEngine::regional() const {
    return report_.regionalSettings;
}

void TbndEngine::addError(const QString& text) {
    report_.addError(text);
}

// Zero when no page is being run or the page has no footer band. headerHeight below works the same
// way.
double TbndEngine::footerHeight() const {
    TbndBand* footer = page_ ? page_->bandOfKind(BandKind::PageFooter) : nullptr;
    return footer ? footer->height : 0;
}

double TbndEngine::headerHeight() const {
    TbndBand* header = page_ ? page_->bandOfKind(BandKind::PageHeader) : nullptr;
    return header ? header->height : 0;
}

double TbndEngine::freeSpace() const {
    // Space left between the current position and the top of the page footer.
    return pageHeight_ - footerHeight() - curY_;
}

// Data bands, their headers, footers and group bands are related by their
// design Top. Page header and footer are found by kind.
bool TbndEngine::analyse(TbndReportPage& page) {
    // Page header and footer are excluded because they are found by kind, not by position.
    std::vector<TbndBand*> ordered;
    for (const auto& band : page.bands) {
        if (band->kind() != BandKind::PageHeader && band->kind() != BandKind::PageFooter)
            ordered.push_back(band.get());
    }
    // A stable sort keeps bands with equal Top in their list order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TbndBand* a, const TbndBand* b) { return a->top < b->top; });

    // masters_ is rebuilt on every call, so the links always belong to the page passed in.
    masters_.clear();
    bool ok = true;
    const auto fail = [&](const char* text, const TbndBand* band) {
        report_.addError(QLatin1String(text) + QLatin1Char(' ') + band->name);
        ok = false;
    };
    std::vector<TbndGroupHeader*> chain; // group headers waiting for their data band
    TbndBand* pendingHeader = nullptr;
    // Group headers already connected, innermost last, with their footers.
    struct OpenGroup {
        TbndGroupHeader* header;
        std::size_t master;
        bool hasFooter;
    };
    std::vector<OpenGroup> open;
    TbndBand* previous = nullptr;

    for (TbndBand* band : ordered) {
        switch (band->kind()) {
        case BandKind::GroupHeader:
            // A plain header still waiting when a group header arrives is reported and dropped,
            // since a header must come directly before its data band.
            if (pendingHeader) {
                fail("Unconnected header/footer", pendingHeader);
                pendingHeader = nullptr;
            }
            chain.push_back(static_cast<TbndGroupHeader*>(band));
            break;
        case BandKind::Header:
            // A second header replaces the first, which is reported as unconnected.
            if (pendingHeader)
                fail("Unconnected header/footer", pendingHeader);
            pendingHeader = band;
            break;
        // A master band takes the waiting header and every waiting group header. Each of those
        // groups stays open for a later group footer.
        case BandKind::MasterData: {
            MasterLinks links;
            links.band = static_cast<TbndMasterData*>(band);
            links.header = pendingHeader;
            pendingHeader = nullptr;
            links.groups = chain;
            // groupFooters and groupValues are sized to match groups, so the same index addresses
            // all three lists.
            links.groupFooters.assign(chain.size(), nullptr);
            links.groupValues.assign(chain.size(), QVariant());
            masters_.push_back(std::move(links));
            for (auto* g : chain)
                open.push_back({g, masters_.size() - 1, false});
            chain.clear();
            break;
        }
        case BandKind::Footer:
            // A footer connects only when the band just before it in Top order is the last master
            // band.
            if (previous && previous->kind() == BandKind::MasterData && !masters_.empty() &&
                masters_.back().band == previous) {
                masters_.back().footer = band;
            } else {
                fail("Unconnected header/footer", band);
            }
            break;
        case BandKind::GroupFooter: {
            if (!chain.empty()) {
                // Between a group header and its data band.
                fail("Incorrect band position:", band);
                break;
            }
            // A group footer closes the innermost open group still lacking a footer, searching
            // from the end of the list.
            auto it = std::find_if(open.rbegin(), open.rend(), [](const OpenGroup& g) { return !g.hasFooter; });
            if (it == open.rend()) {
                fail("No group header for", band);
                break;
            }
            it->hasFooter = true;
            MasterLinks& m = masters_[it->master];
            const auto pos = std::find(m.groups.begin(), m.groups.end(), it->header) - m.groups.begin();
            m.groupFooters[static_cast<std::size_t>(pos)] = static_cast<TbndGroupFooter*>(band);
            break;
        }
        default:
            break;
        }
        previous = band;
    }
    // Group headers never followed by a master band, and a header left waiting at the end, are
    // errors.
    for (auto* g : chain)
        fail("No data band for the group", g);
    if (pendingHeader)
        fail("Unconnected header/footer", pendingHeader);
    return ok;
}

bool TbndEngine::run() {
    // Date and time are taken once, so every page shows the same start time.
    const QDateTime now = qir::clock().now();
    startDate_ = now.date();
    startTime_ = now.time();
    totalPages_ = 0;

    // Every page is analysed first, so all link errors are collected before any output. The result
    // of analyse is not used; the report's error list decides.
    for (TbndReportPage* page : report_.reportPages()) {
        page_ = page;
        analyse(*page);
    }
    page_ = nullptr;
    if (!report_.errors().isEmpty())
        return false;

    // The destructor finalizes every dataset on any exit from run, including exceptions. Errors
    // from finalize are recorded, not thrown.
    struct Finalizer {
        TbndReport& report;
        ~Finalizer() {
            for (const auto& ds : report.datasets) {
                try {
                    ds->finalize();
                } catch (const std::exception& e) {
                    report.addError(QString::fromStdString(e.what()));
                }
            }
        }
    } finalizer{report_};
    for (const QString& name : report_.reportDataSets) {
        TbndDBDataset* ds = report_.findDataSet(name);
        ds->initialize(report_.dataSource(ds->dataSource));
    }

    // Every font is resolved before the first page: a missing one stops the
    // run here rather than after pages were laid out in another font.
    for (TbndReportPage* page : report_.reportPages()) {
        for (const auto& band : page->bands) {
            for (const auto& object : band->objects) {
                if (const auto* memo = dynamic_cast<const TbndMemoView*>(object.get()))
                    report_.measurer().font(memo->font);
            }
        }
    }

    TbndPreviewPages& pages = report_.previewPages();
    finalPass_ = !report_.engineOptions.doublePass;
    // Pages already in the preview are kept. Only pages added by this run are counted, and only
    // those are discarded before the second pass.
    const int passStart = pages.count();
    runReportPages();
    if (report_.engineOptions.doublePass && !report_.terminated()) {
        // The first pass only counts pages. Its pages are removed, and the final pass runs with
        // TotalPages known.
        totalPages_ = pages.count() - passStart;
        pages.truncate(passStart);
        finalPass_ = true;
        runReportPages();
    }
    return true;
}

void TbndEngine::runReportPages() {
    const auto pages = report_.reportPages();
    // Termination is checked before each page and each copy, so a cancel stops the run between
    // pages.
    for (std::size_t i = 0; i < pages.size() && !report_.terminated(); ++i) {
        TbndReportPage* page = pages[i];
        if (!page->visible)
            continue;
        pageIndex_ = static_cast<int>(i);
        page_ = page;
        analyse(*page);
        // A page count below 1 still runs the page once.
        for (int copy = 0; copy < std::max(page->pageCount, 1) && !report_.terminated(); ++copy)
            runPage(*page);
    }
}

void TbndEngine::runPage(TbndReportPage& page) {
    // Every master dataset is rewound; the page is skipped when none of them has a row.
    if (!report_.engineOptions.printIfEmpty) {
        bool anyRow = false;
        for (MasterLinks& m : masters_) {
            if (TbndDBDataset* ds = dataSet(m.band->dataSet)) {
                ds->first();
                anyRow = anyRow || !ds->eof();
            }
        }
        if (!anyRow)
            return;
    }
    headerList_.clear();
    // The page header leads the reprint list; group headers that reprint on new pages are added as
    // groups open.
    if (TbndBand* header = page.bandOfKind(BandKind::PageHeader))
        headerList_.push_back(header);
    pageHeight_ = page.dataAreaHeight();
    pageWidth_ = page.dataAreaWidth();
    curY_ = 0;
    firstPage_ = true;
    lastPage_ = false;
    beginPreparedPage();

    for (MasterLinks& m : masters_) {
        if (report_.terminated())
            break;
        runDataBands(m);
    }

    // lastPage_ is set only while the closing footer is produced, so the footer's printOnLastPage
    // applies just here.
    lastPage_ = true;
    endPage();
    lastPage_ = false;
    pageFinished();
}

void TbndEngine::runDataBands(MasterLinks& m) {
    TbndDBDataset* ds = dataSet(m.band->dataSet);
    if (!ds)
        return;
    // Each master band restarts at the first row with line numbers 1, and its memos forget their
    // last printed text.
    ds->first();
    m.lineN = 1;
    m.lineThrough = 1;
    for (const auto& object : m.band->objects) {
        if (auto* memo = dynamic_cast<TbndMemoView*>(object.get()))
            memo->lastPrintedText.clear();
    }
    bool shown = false;
    bool firstRow = true;
    while (!ds->eof() && !report_.terminated()) {
        // The first row prints the master header and opens every group; later rows only check
        // groups for changes.
        if (firstRow) {
            if (m.header)
                showBand(m.header);
            initGroups(m, 0);
            firstRow = false;
        } else {
            checkGroups(m);
        }
        curLine_ = m.lineN;
        curLineThrough_ = m.lineThrough;
        showBand(m.band, false, m.lineN);
        ++m.lineN;
        ++m.lineThrough;
        shown = true;
        ds->next();
        // A nonzero rowCount limits the rows. With rowCount 3, lineN becomes 4 after the third
        // row, so the loop ends.
        if (m.band->rowCount != 0 && m.band->rowCount < m.lineN)
            break;
    }
    // Group footers and the master footer print only when at least one row was shown.
    if (shown) {
        endGroups(m, 0);
        if (m.footer)
            showBand(m.footer);
    }
}

QVariant TbndEngine::groupValue(TbndGroupHeader& group) {
    return expressionValue(group.condition, group.name, *this);
}

void TbndEngine::initGroups(MasterLinks& m, std::size_t from) {
    for (std::size_t k = from; k < m.groups.size(); ++k) {
        TbndGroupHeader* g = m.groups[k];
        m.groupValues[k] = groupValue(*g);
        showBand(g, false, m.lineN);
        if (g->reprintOnNewPage)
            headerList_.push_back(g);
    }
}

void TbndEngine::checkGroups(MasterLinks& m) {
    TbndDBDataset* ds = dataSet(m.band->dataSet);
    for (std::size_t k = 0; k < m.groups.size(); ++k) {
        // The first group whose value changed ends that group and every group nested in it; outer
        // groups stay open.
        if (sameValue(groupValue(*m.groups[k]), m.groupValues[k]))
            continue;
        // The footers print on the last row of the ending group, the headers
        // on the first row of the new one.
        bool moved = true;
        // Stepping back one row lets the footers read the group's last row. If prior throws, the
        // footers read the current row and no step forward follows.
        try {
            ds->prior();
        } catch (const std::exception&) {
            moved = false;
        }
        endGroups(m, k);
        if (moved)
            ds->next();
        initGroups(m, k);
        m.lineN = 1;
        break;
    }
}

void TbndEngine::endGroups(MasterLinks& m, std::size_t from) {
    // Counts down, so the innermost footer prints first.
    for (std::size_t k = m.groups.size(); k-- > from;) {
        TbndGroupFooter* footer = m.groupFooters[k];
        // lineN is already one past the last shown row, so a value below 3 means the group had
        // exactly one row.
        if (footer && !(footer->hideIfSingleDataRecord && m.lineN < 3))
            showBand(footer);
        // A closed group stops reprinting on new pages.
        auto it = std::find(headerList_.begin(), headerList_.end(), m.groups[k]);
        if (it != headerList_.end())
            headerList_.erase(it);
    }
}

void TbndEngine::beginPreparedPage() {
    PreparedPage settings;
    settings.sourcePage = pageIndex_;
    // Landscape swaps paper width and height for the prepared page.
    settings.paperWidth = page_->orientation == Orientation::Portrait ? page_->paperWidth : page_->paperHeight;
    settings.paperHeight = page_->orientation == Orientation::Portrait ? page_->paperHeight : page_->paperWidth;
    settings.leftMargin = page_->leftMargin;
    settings.topMargin = page_->topMargin;
    report_.previewPages().addPage(settings);
    curY_ = 0;
    // Copied: showing a band may change the list.
    const std::vector<TbndBand*> headers = headerList_;
    for (TbndBand* band : headers) {
        // The page header is skipped on the first page when it is not set to print there.
        if (firstPage_ && band->kind() == BandKind::PageHeader &&
            !static_cast<TbndPageHeader*>(band)->printOnFirstPage)
            continue;
        showBand(band, true);
    }
}

void TbndEngine::newPage() {
    // lastBandOnPage_ holds the band being output only while the old page is closed; it is cleared
    // once the new page has begun.
    lastBandOnPage_ = outputBand_;
    endPage();
    pageFinished();
    beginPreparedPage();
    lastBandOnPage_ = nullptr;
}

void TbndEngine::endPage() {
    if (auto* footer = static_cast<TbndPageFooter*>(page_->bandOfKind(BandKind::PageFooter))) {
        const double designHeight = footer->height;
        // The footer is laid out at the bottom of the data area by its design height. restoreBand
        // then puts back the state that fillBand changed.
        curY_ = pageHeight_ - designHeight;
        const SavedState saved = fillBand(*footer);
        const bool skip = (firstPage_ && !footer->printOnFirstPage) || (lastPage_ && !footer->printOnLastPage);
        // The footer is added only if it is visible, not skipped for the first or last page, and
        // not already on the current page under its name.
        if (!skip && footer->visible && !report_.previewPages().currentPageHasBand(footer->name)) {
            PreparedBand prepared = snapshot(*footer, footer->height, asTheyStand(*footer));
            prepared.top = curY_;
            report_.previewPages().addBand(std::move(prepared));
        }
        curY_ += footer->height;
        restoreBand(*footer, saved, designHeight);
    }
    // Cleared after the first footer, so later pages are no longer first pages.
    firstPage_ = false;
}

// The preview paints the finished page and reads Cancel here.
void TbndEngine::pageFinished() {
    report_.observer().pageFinished();
    // Events are processed only when thread-safe mode is off and an application object exists.
    if (!report_.engineOptions.enableThreadSafe && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace qir::report
