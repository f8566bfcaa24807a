/*
 * Runs one export. The pages come from the range, the progress counters are reset, and the pages
 * go to the format's write(), which reports each finished page through pageWritten(). A cancel
 * from the progress callback unwinds write() with a private exception that only exportDocument()
 * catches, and it returns false. exportedObjects() picks which objects of a page the format
 * writes.
 */
#include "report/export/ExportFilter.h"

#include "core/Error.h"
#include "core/Interruption.h"

#include <QFileInfo>

namespace qir::exports {
namespace {

// Unwinds a cancelled export through the filter's own RAII outputs.
struct ExportCancelled {};

} // namespace

// Declared in the base constructor, so these four come first in entries(), before any setting a
// derived filter declares.
ExportFilter::ExportFilter() {
    settings_.declare(QStringLiteral("UseFileCache"), true);
    settings_.declare(QStringLiteral("ShowProgress"), true);
    settings_.declare(QStringLiteral("OverwritePrompt"), false);
    settings_.declare(QStringLiteral("DataOnly"), false);
}

QString ExportFilter::defaultFileName() const {
    if (!defaultFileName_.isEmpty())
        return defaultFileName_;
    return QStringLiteral("report") + defaultExtension();
}

QStringList ExportFilter::outputFileNames(const QString& fileName, const std::vector<int>&) const {
    return {fileName};
}

bool ExportFilter::exportDocument(const ExportDocument& document, const QString& fileName) {
    const std::vector<int> pages = pageRange_.select(document.pageCount());
    // An empty selection is an error, never an empty file.
    if (pages.empty()) {
        throw Error(
            QStringLiteral("No pages to export: the report has %1 page(s), the range is \"%2\"")
                .arg(document.pageCount())
                .arg(pageRange_.isAll() ? QStringLiteral("all") : pageRange_.text()));
    }
    // Reset on every call, so a reused filter counts this run's pages from 1 to total.
    done_ = 0;
    total_ = static_cast<int>(pages.size());
    try {
        write(document, pages, fileName);
    } catch (const ExportCancelled&) {
        return false;
    }
    return true;
}

void ExportFilter::pageWritten() {
    // Checked before counting, so an interrupted export stops without counting the page.
    throwIfInterrupted();
    ++done_;
    // With no callback, or ShowProgress off, the page is only counted; a false from the callback
    // cancels.
    if (progress_ && settings_.boolValue(QStringLiteral("ShowProgress")) &&
        !progress_(done_, total_))
        throw ExportCancelled{};
}

std::vector<ExportObject> ExportFilter::exportedObjects(ExportPage page, bool firstPage,
                                                        bool lastPage,
                                                        bool suppressHeadersFooters) const {
    const bool dataOnly = settings_.boolValue(QStringLiteral("DataOnly"));
    std::vector<ExportObject> kept;
    kept.reserve(page.objects.size());
    // The page was taken by value, so its objects are moved out, not copied.
    for (ExportObject& object : page.objects) {
        if (dataOnly && object.band != BandKind::Data)
            continue;
        if (object.kind == ObjectKind::Picture && !carriesPictures())
            continue;
        // For example, with three exported pages the page header stays only on the first and the
        // page footer only on the last.
        if (suppressHeadersFooters) {
            if (object.band == BandKind::PageHeader && !firstPage)
                continue;
            if (object.band == BandKind::PageFooter && !lastPage)
                continue;
        }
        kept.push_back(std::move(object));
    }
    return kept;
}

} // namespace qir::exports
