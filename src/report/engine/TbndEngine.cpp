/*
 * Runs a report template into prepared pages. It resolves data sets and fonts and compiles any
 * scripts, then walks each template page's master data bands row by row, showing group headers and
 * footers as the group values change. New pages repeat the listed headers and are closed with the
 * page footer. The engine also answers memos and scripts that ask for field values and for system
 * variables such as Page, TotalPages and Line. With DoublePass, the first pass only counts pages:
 * its pages are cut off again before the final pass.
 */
#include "report/engine/TbndEngine.h"

#include "core/Clock.h"
#include "report/engine/TbndReport.h"
#include "report/template/ReportError.h"
#include "report/template/ReportUnits.h"
#include "report/template/VariantKinds.h"
#include "report/text/TextMeasurer.h"

#include <QCoreApplication>
#include <algorithm>

namespace qir::report {
namespace {

// Bools count as numbers, so true matches 1.
bool isNumberLike(const QVariant& v) {
    return isNumericVariant(v) || v.typeId() == QMetaType::Bool;
}

// Group conditions compare as values: numbers as numbers, dates and times as
// themselves, everything else by its text.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    if (isNumberLike(a) && isNumberLike(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

} // namespace

TbndEngine::TbndEngine(TbndReport& report) : report_(report) {}
TbndEngine::~TbndEngine() = default;

// Gives nullopt when the data set or the field is missing. Otherwise it evaluates the quoted
// reference DataSet."Field" as an expression.
std::optional<QVariant> TbndEngine::fieldValue(const QString& dataSet, const QString& field) {
    TbndDBDataset* ds = this->dataSet(dataSet);
    if (!ds || !ds->hasField(field))
        return std::nullopt;
    return expressionValue(dataSet + QStringLiteral(".\"") + field + QLatin1Char('"'), QString(),
                           *this);
}

// Uses the data set's own message when the set exists.
QString TbndEngine::fieldNotFoundText(const QString& dataSet, const QString& field) {
    if (TbndDBDataset* ds = this->dataSet(dataSet))
        return ds->fieldNotFoundText(field);
    return QStringLiteral("Field not found: %1.\"%2\"").arg(dataSet, field);
}

QVariant TbndEngine::systemVariable(const QString& name) {
    return systemValue(name).value_or(QVariant());
}

// A template without code never starts the script engine.
void TbndEngine::compileScripts() {
    // Gathers the report-level code, plus each band and object that has scripts.
    ScriptedTemplate code{report_.name,      report_.script,         report_.startScript,
                          report_.endScript, report_.reportDataSets, {}};
    for (TbndReportPage* page : report_.reportPages()) {
        for (const auto& band : page->bands) {
            if (!band->scripts.empty())
                code.components.push_back(band.get());
            for (const auto& object : band->objects) {
                if (!object->scripts.empty())
                    code.components.push_back(object.get());
            }
        }
    }
    if (anyScript(code))
        scripts_ = ReportScripts::compile(code, *this);
}

void TbndEngine::runPass(const BandAnalysis& analysis) {
    // The start event fires on every pass, but the end event fires only when the run was not
    // terminated.
    if (scripts_)
        scripts_->started();
    runReportPages(analysis);
    if (scripts_ && !report_.terminated())
        scripts_->finished();
}

TbndDBDataset* TbndEngine::dataSet(const QString& userName) {
    return report_.findDataSet(userName);
}

std::optional<QVariant> TbndEngine::systemValue(const QString& name) {
    const auto is = [&](const char* n) {
        return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    // Page is 1-based: the first preview page, index 0, reads as 1.
    const int pageNumber = report_.previewPages().curPage() + 1;
    if (is("Date"))
        return QVariant(startDate_);
    if (is("Time"))
        return QVariant(startTime_);
    if (is("Page") || is("Page#"))
        return QVariant(pageNumber);
    // Stays 0 in a single-pass run and during the first pass of DoublePass.
    if (is("TotalPages") || is("TotalPages#"))
        return QVariant(totalPages_);
    if (is("Line"))
        return QVariant(curLine_);
    if (is("Line#"))
        return QVariant(curLineThrough_);
    if (is("CopyName#"))
        return QVariant(QString()); // no global variable "CopyName0" in this program
    // Any other name goes to the script variables; with no scripts it gives nullopt.
    if (scripts_)
        return scripts_->variable(name);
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

double TbndEngine::footerHeight() const {
    return page_ && page_->pageFooter ? page_->pageFooter->height : 0;
}

double TbndEngine::freeSpace() const {
    // For example, pageHeight 270, a footer of 20 and curY 100 leave 150.
    return pageHeight_ - footerHeight() - curY_;
}

bool TbndEngine::run() {
    // Date and time are read once, so every page of both passes shows the same values.
    const QDateTime now = qir::clock().now();
    startDate_ = now.date();
    startTime_ = now.time();
    totalPages_ = 0;

    const BandAnalysis analysis = analyseBands(report_.reportPages());
    for (const QString& error : analysis.errors)
        report_.addError(error);
    if (!report_.errors().isEmpty())
        return false;

    // Built after the error return, so data sets are finalized only once initialization starts.
    // They are finalized even when an exception unwinds, and a finalize error is recorded rather
    // than thrown, so the remaining sets still finalize.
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
        // Relies on prepareReport having rejected every name that has no data set.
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

    compileScripts();

    TbndPreviewPages& pages = report_.previewPages();
    // False only during the first of two passes.
    finalPass_ = !report_.engineOptions.doublePass;
    // Pages left from an earlier run stay. For example, with 3 existing pages and 5 added by the
    // first pass, TotalPages becomes 5 and the list is cut back to 3.
    const int passStart = pages.count();
    runPass(analysis);
    if (report_.engineOptions.doublePass && !report_.terminated()) {
        totalPages_ = pages.count() - passStart;
        pages.truncate(passStart);
        finalPass_ = true;
        runPass(analysis);
    }
    return true;
}

void TbndEngine::runReportPages(const BandAnalysis& analysis) {
    // Invisible template pages are skipped, and each page runs pageCount times but at least once.
    for (std::size_t i = 0; i < analysis.pages.size() && !report_.terminated(); ++i) {
        const PageBands& page = analysis.pages[i];
        if (!page.page->visible)
            continue;
        pageIndex_ = static_cast<int>(i);
        page_ = &page;
        for (int copy = 0; copy < std::max(page.page->pageCount, 1) && !report_.terminated();
             ++copy)
            runPage(page);
    }
}

void TbndEngine::runPage(const PageBands& page) {
    // Without printIfEmpty, a page whose masters all have empty data sets gives no prepared page
    // at all.
    if (!report_.engineOptions.printIfEmpty) {
        bool anyRow = false;
        for (const MasterBands& m : page.masters) {
            if (TbndDBDataset* ds = dataSet(m.band->dataSet)) {
                ds->first();
                anyRow = anyRow || !ds->eof();
            }
        }
        if (!anyRow)
            return;
    }
    // The header list restarts with just the page header on each template page.
    headerList_.clear();
    if (page.pageHeader)
        headerList_.push_back(page.pageHeader);
    pageHeight_ = page.page->dataAreaHeight();
    pageWidth_ = page.page->dataAreaWidth();
    curY_ = 0;
    firstPage_ = true;
    lastPage_ = false;
    beginPreparedPage();

    for (const MasterBands& m : page.masters) {
        if (report_.terminated())
            break;
        runDataBands(m);
    }

    // Set only around the final endPage, so the footer's printOnLastPage rule applies there alone.
    lastPage_ = true;
    endPage();
    lastPage_ = false;
    pageFinished();
}

void TbndEngine::runDataBands(const MasterBands& bands) {
    TbndDBDataset* ds = dataSet(bands.band->dataSet);
    if (!ds)
        return;
    ds->first();
    MasterRun m{bands, std::vector<QVariant>(bands.groups.size()), 1, 1};
    for (const auto& object : bands.band->objects) {
        if (auto* memo = dynamic_cast<TbndMemoView*>(object.get()))
            memo->lastPrintedText.clear();
    }
    // Headers wait for the first row, and footers print only when at least one row was shown.
    bool shown = false;
    bool firstRow = true;
    while (!ds->eof() && !report_.terminated()) {
        if (firstRow) {
            if (bands.header)
                showBand(bands.header);
            initGroups(m, 0);
            firstRow = false;
        } else {
            checkGroups(m);
        }
        // curLine_ counts rows since the last group change, while curLineThrough_ counts every row
        // of the run.
        curLine_ = m.lineN;
        curLineThrough_ = m.lineThrough;
        showBand(bands.band, false, m.lineN);
        ++m.lineN;
        ++m.lineThrough;
        shown = true;
        ds->next();
        // With rowCount 2, lineN is 3 after the second row and the loop ends. Because lineN
        // restarts at each group change, the limit counts rows since the last group start.
        if (bands.band->rowCount != 0 && bands.band->rowCount < m.lineN)
            break;
    }
    if (shown) {
        endGroups(m, 0);
        if (bands.footer)
            showBand(bands.footer);
    }
}

QVariant TbndEngine::groupValue(TbndGroupHeader& group) {
    return expressionValue(group.condition, group.name, *this);
}

void TbndEngine::initGroups(MasterRun& m, std::size_t from) {
    for (std::size_t k = from; k < m.bands.groups.size(); ++k) {
        TbndGroupHeader* g = m.bands.groups[k];
        m.groupValues[k] = groupValue(*g);
        showBand(g, false, m.lineN);
        // Headers marked reprintOnNewPage join the list that beginPreparedPage shows again on each
        // new page.
        if (g->reprintOnNewPage)
            headerList_.push_back(g);
    }
}

void TbndEngine::checkGroups(MasterRun& m) {
    TbndDBDataset* ds = dataSet(m.bands.band->dataSet);
    // The first group whose value changed ends itself and all deeper groups, which then restart.
    // Only one change is handled per row.
    for (std::size_t k = 0; k < m.bands.groups.size(); ++k) {
        if (sameValue(groupValue(*m.bands.groups[k]), m.groupValues[k]))
            continue;
        // The footers print on the last row of the ending group, the headers
        // on the first row of the new one.
        bool moved = true;
        // Steps back so the footers see the last row of the ending group. When prior throws, there
        // was nothing to undo, so next is skipped.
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

void TbndEngine::endGroups(MasterRun& m, std::size_t from) {
    // Runs from the innermost group outward, down to `from`.
    for (std::size_t k = m.bands.groups.size(); k-- > from;) {
        TbndGroupFooter* footer = m.bands.groupFooters[k];
        // lineN is one past the group's row count: a group with one row gives 2, which is below 3,
        // so its footer is hidden.
        if (footer && !(footer->hideIfSingleDataRecord && m.lineN < 3))
            showBand(footer);
        // The ended group's header stops repeating on new pages.
        auto it = std::find(headerList_.begin(), headerList_.end(), m.bands.groups[k]);
        if (it != headerList_.end())
            headerList_.erase(it);
    }
}

void TbndEngine::beginPreparedPage() {
    PreparedPage settings;
    settings.sourcePage = pageIndex_;
    const TbndReportPage& page = *page_->page;
    // Landscape swaps the paper's width and height.
    settings.paperWidth =
        page.orientation == Orientation::Portrait ? page.paperWidth : page.paperHeight;
    settings.paperHeight =
        page.orientation == Orientation::Portrait ? page.paperHeight : page.paperWidth;
    settings.leftMargin = page.leftMargin;
    settings.topMargin = page.topMargin;
    report_.previewPages().addPage(settings);
    curY_ = 0;
    // Copied: showing a band may change the list.
    const std::vector<TbndBand*> headers = headerList_;
    for (TbndBand* band : headers) {
        // A page header is skipped on the first page when it does not print there.
        if (firstPage_ && band->kind() == BandKind::PageHeader &&
            !static_cast<TbndPageHeader*>(band)->printOnFirstPage)
            continue;
        showBand(band, true);
    }
}

void TbndEngine::newPage() {
    // Holds the band being output while the page closes; it is cleared once the new page has
    // begun.
    lastBandOnPage_ = outputBand_;
    endPage();
    pageFinished();
    beginPreparedPage();
    lastBandOnPage_ = nullptr;
}

void TbndEngine::endPage() {
    if (TbndPageFooter* footer = page_->pageFooter) {
        const double designHeight = footer->height;
        // The footer sits at its design height above the bottom of the data area.
        curY_ = pageHeight_ - designHeight;
        const SavedState saved = fillBand(*footer);
        const bool skip =
            (firstPage_ && !footer->printOnFirstPage) || (lastPage_ && !footer->printOnLastPage);
        // Skipped on the first or last page according to its flags, when it is invisible, or when
        // the page already holds a band of that name.
        if (!skip && footer->visible && !report_.previewPages().currentPageHasBand(footer->name)) {
            PreparedBand prepared = snapshot(*footer, footer->height, asTheyStand(*footer));
            prepared.top = curY_;
            report_.previewPages().addBand(std::move(prepared));
        }
        curY_ += footer->height;
        // Restoring to the design height keeps the template unchanged for the next page.
        restoreBand(*footer, saved, designHeight);
    }
    firstPage_ = false;
}

// The preview paints the finished page and reads Cancel here.
void TbndEngine::pageFinished() {
    report_.observer().pageFinished();
    // Events are processed only when thread-safe mode is off and an application exists.
    if (!report_.engineOptions.enableThreadSafe && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace qir::report
