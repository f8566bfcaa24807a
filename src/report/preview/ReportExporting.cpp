/*
 * Runs one export with the dialogs from previewDialogs: the filter's options dialog, then the save
 * dialog, then the filter writes the selected pages of the prepared report. Returns false when
 * either dialog is cancelled or the export fails. Errors thrown while exporting are caught by
 * runReported, so written stays false and no file is opened.
 */
#include "report/preview/ReportExporting.h"

#include "core/ErrorReport.h"
#include "report/export/ExportFilter.h"
#include "report/export/PageRange.h"
#include "report/export/PreparedReportDocument.h"
#include "report/preview/PreviewDialogs.h"

#include <QApplication>
#include <QProgressDialog>
#include <memory>

namespace qir::preview {
namespace {

// Below this many pages an export is over before a progress bar could be read.
constexpr int kProgressFromPages = 3;

} // namespace

bool exportReport(QWidget* parent, report::TbndReport& report, exports::ExportFilter& filter,
                  int currentPage) {
    PreviewDialogs& dialogs = previewDialogs();
    ExportChoices choices;
    // Seeds the dialog with the filter's current range, so the last choice is proposed again.
    choices.pageRange = filter.pageRange().text();
    if (!dialogs.exportOptions(parent, filter, choices, currentPage))
        return false;
    const QString ext = filter.defaultExtension();
    const QString overwritePrompt = QStringLiteral("OverwritePrompt");
    // A missing OverwritePrompt setting counts as off.
    const bool confirmOverwrite =
        filter.settings().contains(overwritePrompt) && filter.settings().boolValue(overwritePrompt);
    const QString fileName = dialogs.saveFileName(
        parent, QStringLiteral("Save as"), filter.defaultFileName(),
        QStringLiteral("%1 (*%2);;All files (*)").arg(filter.description(), ext), confirmOverwrite);
    if (fileName.isEmpty())
        return false;

    bool written = false;
    runReported(
        [&] {
            // Parsing inside runReported lets a malformed range text be reported instead of
            // escaping.
            filter.setPageRange(exports::PageRange::parse(choices.pageRange));
            exports::PreparedReportDocument document(report);
            std::unique_ptr<QProgressDialog> progress;
            // Counts only the selected pages; a range of "1-2" in a 10-page report gives 2, below
            // kProgressFromPages, so no bar is made.
            const int pages =
                static_cast<int>(filter.pageRange().select(document.pageCount()).size());
            if (filter.settings().contains(QStringLiteral("ShowProgress")) &&
                filter.settings().boolValue(QStringLiteral("ShowProgress")) &&
                pages >= kProgressFromPages) {
                progress =
                    std::make_unique<QProgressDialog>(QStringLiteral("Exporting pages..."),
                                                      QStringLiteral("Cancel"), 0, pages, parent);
                progress->setObjectName(QStringLiteral("ExportProgress"));
                progress->setWindowTitle(filter.description());
                progress->setWindowModality(Qt::WindowModal);
                // The bar appears only if the export is still running after 300 ms.
                progress->setMinimumDuration(300);
                progress->setValue(0);
            }
            QProgressDialog* bar = progress.get();
            // The callback must not outlive the bar, also when the export throws.
            struct ResetCallback {
                exports::ExportFilter& filter;
                // Declared after progress, this is destroyed first, so the callback holding the
                // raw bar pointer is cleared before the bar is deleted.
                ~ResetCallback() { filter.setProgressCallback({}); }
            } reset{filter};
            filter.setProgressCallback([bar](int done, int total) {
                // Without a bar the export never stops early.
                if (!bar)
                    return true;
                bar->setMaximum(total);
                bar->setValue(done);
                bar->setLabelText(
                    QStringLiteral("Exporting page %1 of %2...").arg(done).arg(total));
                // Processing events lets a Cancel click register; returning false asks the filter
                // to stop.
                QApplication::processEvents();
                return !bar->wasCanceled();
            });
            written = filter.exportDocument(document, fileName);
        },
        parent);
    // The file is opened only after a successful write.
    if (written && choices.openAfterExport)
        dialogs.openFile(fileName);
    return written;
}

} // namespace qir::preview
