/*
 * The preview window is a dialog built around a TbndReport. It holds a toolbar, a hidden find bar,
 * a side panel with an outline and thumbnails, and a scroll area with the page view, and it keeps
 * them in step with the prepared pages. Which buttons are shown follows the report's preview
 * options bitmask. Many slots are wrapped by reported() so that exceptions from reading pages go
 * to the error report instead of the event loop. fitMode_ holds the zoom mode: 0 for a fixed zoom,
 * 1 for whole page and 2 for page width; the fit modes are recomputed on show and on resize. While
 * preparing_ is true, closing is refused and the Close button becomes Cancel, which ends the run.
 */
#include "report/preview/PreviewWindow.h"

#include "core/ErrorReport.h"
#include "report/engine/TbndReport.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/preview/PageView.h"
#include "report/preview/ToolbarIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <concepts>

namespace qir::preview {
namespace {

// Slots of the window read prepared pages, which may have to come back from
// the page cache file: whatever they raise goes to the default error report
// instead of through the event loop.
template <class Handler> auto reported(QWidget* parent, Handler handler) {
    // The requires clause makes the wrapper callable only with argument lists the handler accepts.
    // Qt tries the signal's full argument list and then shorter ones, so a no-argument handler
    // connected to QAction::triggered(bool) receives nothing instead of failing to compile.
    return [ parent,
             handler ](auto&&... args) requires std::invocable<const Handler&, decltype(args)...> {
        runReported([&] { handler(std::forward<decltype(args)>(args)...); }, parent);
    };
}

using report::PreviewButton;

// The zoom is kept between 10% and 800%.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
// Each step multiplies or divides the zoom by 1.25: from 100%, zooming in gives 125% and then
// about 156%, and zooming out gives 80%.
constexpr double kZoomStep = 1.25;

// This caption is used when the report has no name.
const QString kDefaultCaption = QStringLiteral("Preview");

} // namespace

PreviewWindow::PreviewWindow(report::TbndReport& report,
                             const exports::ExportFilterRegistry* filters, QWidget* parent)
    : QDialog(parent), report_(report), filters_(filters) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(report.reportOptions.name.isEmpty() ? kDefaultCaption
                                                       : report.reportOptions.name);
    setSizeGripEnabled(true);
    resize(900, 700);

    // The print page settings start as the report's first page lays itself out.
    if (report.previewPages().count() > 0) {
        const auto first = report.previewPages().page(0);
        pageSettings_.paperWidth = first->paperWidth;
        pageSettings_.paperHeight = first->paperHeight;
        pageSettings_.leftMargin = first->leftMargin;
        pageSettings_.topMargin = first->topMargin;
    } else if (auto pages = report.reportPages(); !pages.empty()) {
        pageSettings_.paperWidth = pages.front()->paperWidth;
        pageSettings_.paperHeight = pages.front()->paperHeight;
        pageSettings_.leftMargin = pages.front()->leftMargin;
        pageSettings_.topMargin = pages.front()->topMargin;
        pageSettings_.rightMargin = pages.front()->rightMargin;
        pageSettings_.bottomMargin = pages.front()->bottomMargin;
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolbar();
    layout->addWidget(toolbar_);
    buildFindBar();
    layout->addWidget(findBar_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    buildSidePanel();
    splitter->addWidget(sidePanel_);
    scroll_ = new QScrollArea(splitter);
    scroll_->setObjectName(QStringLiteral("PageScroll"));
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The page inside takes the focus (and passes the scroll keys on).
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The view is given the report itself and reads the pages from it.
    view_ = new PageView(report_, scroll_);
    scroll_->setWidget(view_);
    splitter->addWidget(scroll_);
    // Stretch goes to the scroll area, so extra width enlarges the page rather than the side
    // panel.
    splitter->setStretchFactor(1, 1);
    // The side panel starts at the options' outlineWidth; 800 is the page area's starting share.
    splitter->setSizes({report.previewOptions.outlineWidth, 800});
    layout->addWidget(splitter, 1);

    // The options are applied first, so that pagesChanged and renderVisibleThumbnails see the
    // configured zoom and side-panel visibility.
    applyOptions();
    pagesChanged();
}

PreviewWindow::~PreviewWindow() = default;

QAction* PreviewWindow::addButton(const QString& name, const QString& text, int icon, bool visible,
                                  const QKeySequence& keys, const QString& keyText) {
    // icon is an int cast to ToolbarIcon.
    auto* a = toolbar_->addAction(toolbarIcon(static_cast<ToolbarIcon>(icon)), text);
    a->setObjectName(name);
    a->setShortcut(keys);
    // The window's shortcuts work wherever the focus is in it.
    a->setShortcutContext(Qt::WindowShortcut);
    // keyText is shown only in the tooltip, for keys that pageKey or the dialog handle rather than
    // the action itself.
    const QString key = keys.isEmpty() ? keyText : keys.toString(QKeySequence::NativeText);
    // The tooltip drops any tab-separated part and the '&' mnemonic markers: "&Open\tCtrl+O"
    // becomes "Open", and the tooltip becomes "Open (key)" when a key is known.
    const QString tip = text.split(QLatin1Char('\t')).first().remove(QLatin1Char('&'));
    a->setToolTip(key.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, key));
    a->setVisible(visible);
    // Toolbar buttons take no focus by default: a keyboard user could not
    // reach them with Tab.
    if (QWidget* button = toolbar_->widgetForAction(a))
        button->setFocusPolicy(Qt::StrongFocus);
    return a;
}

void PreviewWindow::buildToolbar() {
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("PreviewToolbar"));
    toolbar_->setIconSize(QSize(24, 24));
    const auto& options = report_.previewOptions;
    toolbar_->setToolButtonStyle(options.showCaptions ? Qt::ToolButtonTextUnderIcon
                                                      : Qt::ToolButtonIconOnly);
    // Each has() call tests one PreviewButton flag in the options' bitmask.
    const unsigned b = options.buttons;
    auto has = [b](PreviewButton flag) { return (b & flag) != 0; };

    connect(addButton(QStringLiteral("btnPrint"), QStringLiteral("Print"), int(ToolbarIcon::Print),
                      has(report::pbPrint), QKeySequence::Print),
            &QAction::triggered, this, &PreviewWindow::print);
    connect(addButton(QStringLiteral("btnOpen"), QStringLiteral("Open"), int(ToolbarIcon::Open),
                      has(report::pbLoad), QKeySequence::Open),
            &QAction::triggered, this, &PreviewWindow::openReport);
    connect(addButton(QStringLiteral("btnSave"), QStringLiteral("Save"), int(ToolbarIcon::Save),
                      has(report::pbSave), QKeySequence::Save),
            &QAction::triggered, this, &PreviewWindow::saveReport);

    QAction* exportAction =
        addButton(QStringLiteral("btnExport"), QStringLiteral("Export"), int(ToolbarIcon::Export),
                  has(report::pbExport) && filters_, QKeySequence(Qt::CTRL | Qt::Key_E));
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    if (filters_) {
        const auto& list = filters_->filters();
        for (std::size_t i = 0; i < list.size(); ++i) {
            QAction* item = exportMenu->addAction(list[i]->description() + QStringLiteral("..."));
            item->setObjectName(QStringLiteral("export_") + list[i]->shortName());
            // The index is captured by value, so each menu item exports with its own filter.
            const int index = static_cast<int>(i);
            connect(item, &QAction::triggered, this,
                    reported(this, [this, index] { exportWith(index); }));
        }
    }
    exportAction->setMenu(exportMenu);
    if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(exportAction))) {
        // With InstantPopup, a click opens the menu instead of triggering the action.
        button->setPopupMode(QToolButton::InstantPopup);
        // The shortcut triggers the action, which has no command of its
        // own: it opens the menu under the button, as a click does.
        connect(exportAction, &QAction::triggered, button, &QToolButton::showMenu);
    }

    const bool quickPdf =
        has(report::pbExportQuick) && filters_ && filters_->find(QStringLiteral("pdf"));
    connect(addButton(QStringLiteral("btnPdf"), QStringLiteral("Export to PDF"),
                      int(ToolbarIcon::Pdf), quickPdf,
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
            &QAction::triggered, this, &PreviewWindow::exportQuickPdf);
    toolbar_->addSeparator();

    const bool zoom = has(report::pbZoom);
    connect(addButton(QStringLiteral("btnZoomIn"), QStringLiteral("Zoom in"),
                      int(ToolbarIcon::ZoomIn), zoom, QKeySequence::ZoomIn),
            &QAction::triggered, this,
            reported(this, [this] { setZoom(this->zoom() * kZoomStep); }));
    connect(addButton(QStringLiteral("btnZoomOut"), QStringLiteral("Zoom out"),
                      int(ToolbarIcon::ZoomOut), zoom, QKeySequence::ZoomOut),
            &QAction::triggered, this,
            reported(this, [this] { setZoom(this->zoom() / kZoomStep); }));
    zoomBox_ = new QComboBox(toolbar_);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    zoomBox_->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                        QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                        QStringLiteral("400%"), QStringLiteral("Page width"),
                        QStringLiteral("Whole page")});
    zoomBox_->setMinimumContentsLength(10);
    // The box itself is read out by the zoom it shows.
    zoomBox_->lineEdit()->setAccessibleName(QStringLiteral("Zoom"));
    connect(zoomBox_, &QComboBox::textActivated, this, reported(this, [this](const QString& text) {
                if (text == QLatin1String("Page width")) {
                    zoomPageWidth();
                } else if (text == QLatin1String("Whole page")) {
                    zoomWholePage();
                } else {
                    bool ok = false;
                    // "150%" is parsed as 150 and set as 1.5. Text that does not parse, or a value
                    // of 0 or less, puts the current zoom back into the box.
                    const double percent =
                        QString(text).remove(QLatin1Char('%')).trimmed().toDouble(&ok);
                    if (ok && percent > 0)
                        setZoom(percent / 100.0);
                    else
                        updateZoomBox();
                }
            }));
    // addWidget returns the action holding the combo box; hiding that action hides the box.
    toolbar_->addWidget(zoomBox_)->setVisible(zoom);
    connect(addButton(QStringLiteral("btnFullScreen"), QStringLiteral("Full screen"),
                      int(ToolbarIcon::FullScreen), zoom && !has(report::pbNoFullScreen),
                      QKeySequence(Qt::Key_F11)),
            &QAction::triggered, this, &PreviewWindow::toggleFullScreen);
    toolbar_->addSeparator();

    QAction* findAction =
        addButton(QStringLiteral("btnFind"), QStringLiteral("Find"), int(ToolbarIcon::Find),
                  has(report::pbFind), QKeySequence::Find);
    connect(findAction, &QAction::triggered, this, reported(this, [this] {
                findBar_->setVisible(true);
                findEdit_->setFocus();
                // The existing text is selected, so typing replaces it.
                findEdit_->selectAll();
            }));
    connect(addButton(QStringLiteral("btnOutline"), QStringLiteral("Outline"),
                      int(ToolbarIcon::Outline), has(report::pbOutline),
                      QKeySequence(Qt::CTRL | Qt::Key_1)),
            &QAction::triggered, this, reported(this, [this] { showSidePanel(0); }));
    // The thumbnails button shares the outline flag.
    connect(addButton(QStringLiteral("btnThumbnails"), QStringLiteral("Thumbnails"),
                      int(ToolbarIcon::Thumbnails), has(report::pbOutline),
                      QKeySequence(Qt::CTRL | Qt::Key_2)),
            &QAction::triggered, this, reported(this, [this] { showSidePanel(1); }));
    connect(addButton(QStringLiteral("btnPageSettings"), QStringLiteral("Page settings"),
                      int(ToolbarIcon::PageSettings), has(report::pbPageSetup),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
            &QAction::triggered, this, &PreviewWindow::editPageSettings);
    // Prepared pages are final output; editing them needs the designer, so
    // the button is there (as the options ask) but only enabled with AllowEdit.
    QAction* edit = addButton(QStringLiteral("btnEdit"), QStringLiteral("Edit"),
                              int(ToolbarIcon::Edit), has(report::pbEdit));
    // This action has no slot connected here; only its enabled state follows allowEdit.
    edit->setEnabled(options.allowEdit);
    toolbar_->addSeparator();

    const bool nav = has(report::pbNavigator);
    // The navigation buttons have no shortcuts of their own. The keys named in their tooltips are
    // handled by pageKey.
    connect(addButton(QStringLiteral("btnFirst"), QStringLiteral("First page"),
                      int(ToolbarIcon::First), nav, {}, QStringLiteral("Ctrl+Home")),
            &QAction::triggered, this, reported(this, [this] { goToPage(0); }));
    connect(addButton(QStringLiteral("btnPrior"), QStringLiteral("Prior page"),
                      int(ToolbarIcon::Prior), nav, {}, QStringLiteral("PgUp")),
            &QAction::triggered, this, reported(this, [this] { goToPage(currentPage() - 1); }));
    pageBox_ = new QSpinBox(toolbar_);
    pageBox_->setObjectName(QStringLiteral("pageNumber"));
    pageBox_->setAccessibleName(QStringLiteral("Page number"));
    // The range stays 0..0 until updateNavigator sets 1..count.
    pageBox_->setRange(0, 0);
    // Without keyboard tracking, valueChanged fires on Enter or on loss of focus rather than for
    // each digit, so typing "12" does not jump to page 1 first.
    pageBox_->setKeyboardTracking(false);
    connect(pageBox_, &QSpinBox::valueChanged, this, reported(this, [this](int value) {
                // The value is 1-based; 0, shown when there are no pages, is ignored.
                if (value > 0 && value - 1 != currentPage())
                    goToPage(value - 1);
            }));
    toolbar_->addWidget(pageBox_)->setVisible(nav);
    pageCountLabel_ = new QLabel(toolbar_);
    pageCountLabel_->setObjectName(QStringLiteral("pageCount"));
    pageCountLabel_->setContentsMargins(4, 0, 4, 0);
    toolbar_->addWidget(pageCountLabel_)->setVisible(nav);
    connect(addButton(QStringLiteral("btnNext"), QStringLiteral("Next page"),
                      int(ToolbarIcon::Next), nav, {}, QStringLiteral("PgDown")),
            &QAction::triggered, this, reported(this, [this] { goToPage(currentPage() + 1); }));
    connect(addButton(QStringLiteral("btnLast"), QStringLiteral("Last page"),
                      int(ToolbarIcon::Last), nav, {}, QStringLiteral("Ctrl+End")),
            &QAction::triggered, this, reported(this, [this] { goToPage(pageCount() - 1); }));
    toolbar_->addSeparator();

    closeAction_ =
        addButton(QStringLiteral("btnClose"), QStringLiteral("Close"), int(ToolbarIcon::Close),
                  !has(report::pbNoClose), {}, QStringLiteral("Esc"));
    if (auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(closeAction_)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon); // "Cancel" must be readable
    connect(closeAction_, &QAction::triggered, this, &PreviewWindow::closeClicked);
}

void PreviewWindow::buildFindBar() {
    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(findBar_);
    row->setContentsMargins(6, 3, 6, 3);
    auto* findLabel = new QLabel(QStringLiteral("Find:"), findBar_);
    row->addWidget(findLabel);
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(QStringLiteral("findText"));
    findLabel->setBuddy(findEdit_);
    row->addWidget(findEdit_, 1);
    matchCase_ = new QCheckBox(QStringLiteral("Match case"), findBar_);
    row->addWidget(matchCase_);
    auto* previous = new QPushButton(QStringLiteral("Previous"), findBar_);
    auto* next = new QPushButton(QStringLiteral("Next"), findBar_);
    row->addWidget(previous);
    row->addWidget(next);
    findStatus_ = new QLabel(findBar_);
    findStatus_->setObjectName(QStringLiteral("findStatus"));
    row->addWidget(findStatus_);
    auto* hide = new QPushButton(QStringLiteral("Close"), findBar_);
    row->addWidget(hide);
    connect(findEdit_, &QLineEdit::returnPressed, this, reported(this, [this] {
                // The first Enter searches; later presses step to the next hit.
                if (!hits_.empty())
                    findNext();
                else
                    find(findEdit_->text(), matchCase_->isChecked());
            }));
    // textEdited fires only for user edits, not for the setText call in find. Dropping the hits
    // makes the next Enter or Next search again.
    connect(findEdit_, &QLineEdit::textEdited, this, reported(this, [this] {
                hits_.clear();
                currentHit_ = -1;
                view_->setHits({}, -1);
                findStatus_->clear();
            }));
    // Toggling the case option re-runs the search at once.
    connect(matchCase_, &QCheckBox::toggled, this,
            reported(this, [this] { find(findEdit_->text(), matchCase_->isChecked()); }));
    connect(next, &QPushButton::clicked, this, reported(this, [this] {
                if (hits_.empty())
                    find(findEdit_->text(), matchCase_->isChecked());
                else
                    findNext();
            }));
    // Previous does nothing until a search has found hits.
    connect(previous, &QPushButton::clicked, this, &PreviewWindow::findPrevious);
    connect(hide, &QPushButton::clicked, this, reported(this, [this] {
                findBar_->hide();
                view_->setHits({}, -1);
            }));
    findBar_->hide();
}

void PreviewWindow::buildSidePanel() {
    sidePanel_ = new QTabWidget(this);
    sidePanel_->setObjectName(QStringLiteral("SidePanel"));
    // Tab 0 is the outline and tab 1 the thumbnails. showSidePanel, applyOptions and the
    // Ctrl+1/Ctrl+2 buttons rely on this order.
    outline_ = new QTreeWidget(sidePanel_);
    outline_->setObjectName(QStringLiteral("outline"));
    outline_->setHeaderHidden(true);
    thumbnails_ = new QListWidget(sidePanel_);
    thumbnails_->setObjectName(QStringLiteral("thumbnails"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setIconSize(QSize(90, 127));
    thumbnails_->setSpacing(6);
    thumbnails_->setUniformItemSizes(true);
    sidePanel_->addTab(outline_, QStringLiteral("Outline"));
    sidePanel_->addTab(thumbnails_, QStringLiteral("Thumbnails"));
    connect(thumbnails_, &QListWidget::currentRowChanged, this, reported(this, [this](int row) {
                // The comparison with the current page stops a loop, because goToPage itself sets
                // the current row.
                if (row >= 0 && row != currentPage())
                    goToPage(row);
            }));
    // Scrolling draws the thumbnails that have just come into sight.
    connect(thumbnails_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            reported(this, [this] { renderVisibleThumbnails(); }));
    connect(sidePanel_, &QTabWidget::currentChanged, this,
            reported(this, [this] { renderVisibleThumbnails(); }));
}

void PreviewWindow::applyOptions() {
    const auto& o = report_.previewOptions;
    sidePanel_->setVisible(o.outlineVisible || o.thumbnailVisible);
    // The thumbnails tab is chosen only when thumbnails are wanted and the outline is not.
    sidePanel_->setCurrentIndex(o.thumbnailVisible && !o.outlineVisible ? 1 : 0);
    if (o.outlineExpand)
        outline_->expandAll();
    // A modal preview is shown by exec(), a free one by show(); the window
    // state must be set before either.
    if (o.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // A zoom of 0 or less in the options means 100%. This sets the view directly, bypassing
    // setZoom's clamp, and does not change fitMode_.
    view_->setZoom(o.zoom > 0 ? o.zoom : 1.0);
    updateZoomBox();
}

void PreviewWindow::applyZoomMode() {
    switch (report_.previewOptions.zoomMode) {
    case report::ZoomMode::WholePage:
    // Several pages are not laid out side by side; ManyPages fits one whole page. Other modes keep
    // the zoom from applyOptions.
    case report::ZoomMode::ManyPages:
        zoomWholePage();
        break;
    case report::ZoomMode::PageWidth:
        zoomPageWidth();
        break;
    default:
        break;
    }
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The viewport has its real size only now.
    QTimer::singleShot(0, this, [this] {
        runReported(
            [this] {
                applyZoomMode();
                renderVisibleThumbnails();
            },
            this);
    });
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    runReported(
        [this] {
            // Only the fit modes follow the window size; a fixed zoom is left as it is.
            if (fitMode_ == 1)
                zoomWholePage();
            else if (fitMode_ == 2)
                zoomPageWidth();
        },
        this);
}

double PreviewWindow::zoom() const {
    return view_->zoom();
}

void PreviewWindow::setZoom(double zoom) {
    // Any explicit zoom leaves the fit mode.
    fitMode_ = 0;
    view_->setZoom(std::clamp(zoom, kMinZoom, kMaxZoom));
    updateZoomBox();
}

void PreviewWindow::zoomWholePage() {
    // The margin is taken off both sides, and the smaller of the two ratios wins: for an area of
    // 600x400 and a paper of 300x400, the result is min(2, 1) = 1.
    const QSize area =
        scroll_->viewport()->size() - QSize(2 * kPageViewMargin, 2 * kPageViewMargin);
    const QSizeF paper = view_->paperSize();
    view_->setZoom(
        std::clamp(std::min(area.width() / paper.width(), area.height() / paper.height()), kMinZoom,
                   kMaxZoom));
    fitMode_ = 1;
    updateZoomBox();
}

void PreviewWindow::zoomPageWidth() {
    // The scroll bar's width is subtracted because a page fitted to the width is usually taller
    // than the viewport, so the bar then takes up room.
    const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
    const double width = scroll_->viewport()->width() - 2 * kPageViewMargin - scrollBar;
    view_->setZoom(std::clamp(width / view_->paperSize().width(), kMinZoom, kMaxZoom));
    fitMode_ = 2;
    updateZoomBox();
}

void PreviewWindow::updateZoomBox() {
    // A zoom of 1.5 shows as "150%".
    zoomBox_->setEditText(QStringLiteral("%1%").arg(qRound(view_->zoom() * 100)));
}

int PreviewWindow::currentPage() const {
    return view_->page();
}
int PreviewWindow::pageCount() const {
    return report_.previewPages().count();
}

void PreviewWindow::goToPage(int index) {
    const int count = pageCount();
    if (count == 0)
        return;
    // Out-of-range requests are clamped, so Prior on the first page and Next on the last page stay
    // where they are.
    index = std::clamp(index, 0, count - 1);
    view_->showPage(index);
    // Each new page is shown from its top.
    scroll_->verticalScrollBar()->setValue(0);
    updateNavigator();
    // The row is set only when it differs, to avoid a second goToPage through currentRowChanged,
    // and only once the thumbnail item exists.
    if (thumbnails_->currentRow() != index && index < thumbnails_->count())
        thumbnails_->setCurrentRow(index);
}

void PreviewWindow::updateNavigator() {
    const int count = pageCount();
    // Signals are blocked, so setting the value here does not call goToPage.
    const QSignalBlocker block(pageBox_);
    // With no pages, the range is 0..0 and currentPage() is -1, so the value shown is 0.
    pageBox_->setRange(count > 0 ? 1 : 0, count);
    pageBox_->setValue(currentPage() + 1);
    pageCountLabel_->setText(QStringLiteral("of %1").arg(count));
}

void PreviewWindow::updateCloseButton() {
    closeAction_->setText(preparing_ ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    closeAction_->setToolTip(closeAction_->text() + QStringLiteral(" (Esc)"));
}

void PreviewWindow::closeClicked() {
    // Cancel only asks the engine to stop; the run then ends and preparing_ is reset in
    // prepareReport.
    if (preparing_)
        report_.terminate();
    else
        close();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    if (preparing_) {
        event->ignore(); // the run refers to this window; Cancel ends it first
        return;
    }
    QDialog::closeEvent(event);
}

void PreviewWindow::reject() {
    // Esc and other rejections are ignored while a run refers to this window.
    if (!preparing_)
        QDialog::reject();
}

// Returns true when the key was consumed. Plain Home and End are not consumed and go on to the
// dialog. F3 steps to the next hit and Shift+F3 to the previous one.
bool PreviewWindow::pageKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        goToPage(currentPage() + 1);
        return true;
    case Qt::Key_PageUp:
        goToPage(currentPage() - 1);
        return true;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            goToPage(0);
            return true;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            goToPage(pageCount() - 1);
            return true;
        }
        break;
    case Qt::Key_F3:
        if (event->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return true;
    default:
        break;
    }
    return false;
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    // Moving to a page reads it, maybe back from the page cache file.
    bool handled = false;
    runReported([&] { handled = pageKey(event); }, this);
    // If pageKey throws, handled stays false and the key also goes on to QDialog.
    if (handled)
        return;
    QDialog::keyPressEvent(event);
}

QAction* PreviewWindow::action(const QString& objectName) const {
    // Buttons are looked up by object name, for example "btnPrint"; the result is null when there
    // is no such action.
    return findChild<QAction*>(objectName);
}

} // namespace qir::preview
