// The preview window's commands and the run it hosts.
#include "core/Dialogs.h"
#include "core/ErrorReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/preview/PageView.h"
#include "report/preview/PreparedReportFile.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportExporting.h"
#include "report/preview/ReportPrinting.h"
#include "report/render/PageRenderer.h"
#include "report/template/ReportUnits.h"
#include "report/text/TextMeasurer.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace qir::preview {
namespace {

// One filter string serves both the save and the open dialog, so both offer the same choices;
// entries are separated by ";;".
const QString kFileFilter = QStringLiteral("Prepared reports (*.qrp);;All files (*)");

// The window's side of a run: pages shown as they are finished, errors in a
// message box over it (unless the application shows its own), and a run the
// engine refused, which closes it once the run is over.
class WindowRunObserver final : public report::RunObserver {
public:
    // The observer lives on prepareReport's stack and holds the window by reference, so it must
    // not outlive that call.
    explicit WindowRunObserver(PreviewWindow& window) : window_(window) {}
    // Each finished page runs pagesChanged, so the navigator count and the thumbnail list grow
    // while the run goes on.
    void pageFinished() override { window_.pagesChanged(); }
    // This only records the refusal; prepareReport closes the window after the run, once
    // preparing_ is false again.
    void failedWithoutException() override { closeWindow = true; }
    // The box is parented to the preview window, so it appears over it; true is returned for each
    // box shown here.
    bool showErrorBox(const QString& title, const QString& text) override {
        dialogs().showMessage(&window_, title, text, MessageIcon::Error);
        return true;
    }

    // Set only by failedWithoutException and read once the run has ended.
    bool closeWindow = false;

private:
    PreviewWindow& window_;
};

} // namespace

void PreviewWindow::prepareReport() {
    // This guards against re-entry: a call made while a run is in progress returns at once.
    if (preparing_)
        return;
    // The observer is declared outside the inner block, so closeWindow can still be read after the
    // block has ended and the observer scope has been detached.
    WindowRunObserver observer(*this);
    {
        // preparing_ is set before updateCloseButton so that the button reads "Cancel". The
        // rollback restores the previous value when the block ends.
        const QScopedValueRollback preparing(preparing_, true);
        updateCloseButton();
        // The observer is declared after the rollback, so it is destroyed first: it is detached
        // while preparing_ is still true.
        const report::RunObserverScope observed(report_, observer);
        // This runs from a timer event: nothing may leave it. What the engine
        // does not collect itself (a template that cannot be saved or loaded
        // back, errors it is told to rethrow) goes to the default error report,
        // and the window stays with the pages finished so far.
        runReported([this] { report_.prepareReport(false); }, this);
    }
    // preparing_ is false again here, so the button reads "Close" and pagesChanged shows the final
    // count.
    updateCloseButton();
    pagesChanged();
    if (observer.closeWindow)
        done(QDialog::Rejected);
}

void PreviewWindow::pagesChanged() {
    const int count = pageCount();
    // With no pages, showPage(-1) leaves the view without a page.
    if (count == 0) {
        view_->showPage(-1);
    } else if (currentPage() < 0 || currentPage() >= count) {
        view_->showPage(std::clamp(currentPage(), 0, count - 1));
        if (fitMode_ == 1)
            zoomWholePage();
    } else {
        view_->showPage(currentPage()); // the page counter on it has changed
    }
    // Thumbnails: one item per page, drawn when scrolled into sight.
    if (thumbnails_->count() > count) {
        thumbnails_->clear();
        thumbnailDrawn_.clear();
    }
    QPixmap blank(thumbnails_->iconSize());
    blank.fill(Qt::white);
    // Items are added from the current item count up to the page count: with 3 items and 5 pages,
    // the items labelled "4" and "5" are added. thumbnailDrawn_ is kept parallel to the items.
    for (int i = thumbnails_->count(); i < count; ++i) {
        auto* item = new QListWidgetItem(QIcon(blank), QString::number(i + 1), thumbnails_);
        item->setTextAlignment(Qt::AlignHCenter);
        thumbnailDrawn_.push_back(false);
    }
    // Pages already drawn show the count of their time; redraw them all.
    std::fill(thumbnailDrawn_.begin(), thumbnailDrawn_.end(), false);
    renderVisibleThumbnails();
    updateNavigator();
}

void PreviewWindow::renderVisibleThumbnails() {
    // Nothing is drawn while the panel is hidden or shows the outline. The scroll, tab-change and
    // show handlers call this again when the list becomes visible.
    if (!sidePanel_->isVisible() || sidePanel_->currentWidget() != thumbnails_)
        return;
    const QRect visible = thumbnails_->viewport()->rect();
    const QSize icon = thumbnails_->iconSize();
    // Both bounds are checked because the item count and the page count can differ during a
    // rebuild.
    for (int i = 0; i < thumbnails_->count() && i < pageCount(); ++i) {
        if (thumbnailDrawn_[static_cast<std::size_t>(i)])
            continue;
        QListWidgetItem* item = thumbnails_->item(i);
        if (!thumbnails_->visualItemRect(item).intersects(visible))
            continue;
        QPixmap pixmap(icon);
        pixmap.fill(Qt::white);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            try {
                const auto page = report_.previewPages().page(i);
                // The smaller of the width and height ratios is used, so the whole page fits
                // inside the icon with its proportions kept.
                const double scale =
                    std::min(icon.width() / (page->paperWidth * report::kScreenPixelsPerMm),
                             icon.height() / (page->paperHeight * report::kScreenPixelsPerMm));
                report::PageRenderer renderer(report_.measurer());
                renderer.drawPage(painter, report_.previewPages(), i, QPointF(0, 0), scale);
            } catch (const std::exception&) {
                painter.fillRect(pixmap.rect(), Qt::lightGray); // the page itself shows why
            }
            painter.setPen(Qt::gray);
            painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
        }
        item->setIcon(QIcon(pixmap));
        thumbnailDrawn_[static_cast<std::size_t>(i)] = true;
    }
}

void PreviewWindow::showSidePanel(int tab) {
    // The panel toggles: choosing the tab that is already showing hides the panel.
    if (sidePanel_->isVisible() && sidePanel_->currentIndex() == tab) {
        sidePanel_->hide();
        return;
    }
    sidePanel_->setCurrentIndex(tab);
    sidePanel_->show();
    renderVisibleThumbnails();
}

int PreviewWindow::find(const QString& text, bool matchCase) {
    if (findEdit_->text() != text)
        findEdit_->setText(text);
    // Every search starts afresh and replaces all earlier hits; currentHit_ is -1 until showHit
    // picks one.
    hits_ =
        findText(report_.previewPages(), text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    currentHit_ = -1;
    if (hits_.empty()) {
        view_->setHits({}, -1);
        findStatus_->setText(text.isEmpty() ? QString() : QStringLiteral("Not found"));
        return 0;
    }
    // The first hit on or after the page being looked at.
    int first = 0;
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        if (hits_[i].page >= currentPage()) {
            first = static_cast<int>(i);
            break;
        }
    }
    showHit(first);
    return static_cast<int>(hits_.size());
}

void PreviewWindow::findNext() {
    // Next wraps around: with 3 hits, stepping on from hit 2 goes to hit 0.
    if (!hits_.empty())
        showHit((currentHit_ + 1) % static_cast<int>(hits_.size()));
}

void PreviewWindow::findPrevious() {
    if (!hits_.empty()) {
        const int n = static_cast<int>(hits_.size());
        // Adding n keeps the left operand non-negative, because % of a negative number is negative
        // in C++: from hit 0 with n = 3, (0 - 1 + 3) % 3 = 2.
        showHit((currentHit_ - 1 + n) % n);
    }
}

void PreviewWindow::showHit(int index) {
    currentHit_ = index;
    // index must be within hits_; every caller computes it from a non-empty list.
    const FindHit& hit = hits_[static_cast<std::size_t>(index)];
    if (hit.page != currentPage())
        goToPage(hit.page);
    view_->setHits(hits_, currentHit_);
    const QRectF r = hit.rect;
    // The hit rectangle is scaled by the zoom and offset by the page margin to get widget
    // coordinates. Half its size plus 20 pixels keeps the whole hit in sight with some context
    // around it.
    scroll_->ensureVisible(kPageViewMargin + qRound(r.center().x() * zoom()),
                           kPageViewMargin + qRound(r.center().y() * zoom()),
                           qRound(r.width() * zoom() / 2) + 20,
                           qRound(r.height() * zoom() / 2) + 20);
    // The status is 1-based, for example "2 of 5".
    findStatus_->setText(QStringLiteral("%1 of %2").arg(index + 1).arg(hits_.size()));
}

void PreviewWindow::print() {
    // Printing is refused during a run and when there is nothing to print.
    if (preparing_ || pageCount() == 0)
        return;
    runReported([&] { printReport(this, report_, pageSettings_); }, this);
}

void PreviewWindow::saveReport() {
    if (preparing_ || pageCount() == 0)
        return;
    QString name = previewDialogs().saveFileName(this, QStringLiteral("Save prepared report"),
                                                 QStringLiteral("report.qrp"), kFileFilter, true);
    if (name.isEmpty())
        return;
    // A failed save is reported and the window stays as it was.
    runReported([&] { savePreparedReport(report_.previewPages(), name); }, this);
}

void PreviewWindow::openReport() {
    // Opening is refused during a run, because the run is still writing these pages.
    if (preparing_)
        return;
    const QString name =
        previewDialogs().openFileName(this, QStringLiteral("Open prepared report"), kFileFilter);
    if (name.isEmpty())
        return;
    runReported(
        [&] {
            // If loading fails, it throws and leaves the pages unchanged, so the resets below run
            // only after a successful load.
            loadPreparedReport(report_.previewPages(), name);
            hits_.clear();
            currentHit_ = -1;
            view_->setHits({}, -1);
            // The thumbnails are cleared so every item is rebuilt for the new pages. showPage(-1)
            // makes the current page invalid, so pagesChanged clamps it to 0 and refits the zoom
            // in whole-page mode.
            thumbnails_->clear();
            thumbnailDrawn_.clear();
            view_->showPage(-1);
            pagesChanged();
            goToPage(0);
        },
        this);
}

void PreviewWindow::exportWith(int filterIndex) {
    if (preparing_ || !filters_ || pageCount() == 0)
        return;
    const auto& list = filters_->filters();
    // The index comes from a menu item built from the same list; an index outside it is ignored.
    if (filterIndex < 0 || filterIndex >= static_cast<int>(list.size()))
        return;
    exportReport(this, report_, *list[static_cast<std::size_t>(filterIndex)], currentPage());
}

void PreviewWindow::exportQuickPdf() {
    if (preparing_ || !filters_ || pageCount() == 0)
        return;
    // Quick export needs a registered filter named "pdf"; without one, nothing happens.
    if (exports::ExportFilter* pdf = filters_->find(QStringLiteral("pdf")))
        exportReport(this, report_, *pdf, currentPage());
}

void PreviewWindow::editPageSettings() {
    // The dialog edits a copy, so cancelling leaves pageSettings_ untouched.
    PrintPageSettings settings = pageSettings_;
    if (previewDialogs().pageSettings(this, settings))
        pageSettings_ = settings;
}

void PreviewWindow::toggleFullScreen() {
    // Only the full-screen bit is toggled, so a maximized state is kept across the switch.
    if (isFullScreen())
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    else
        setWindowState(windowState() | Qt::WindowFullScreen);
}

} // namespace qir::preview
