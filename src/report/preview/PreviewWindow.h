#pragma once

#include "report/preview/PageFind.h"
#include "report/preview/PreviewDialogs.h"

#include <QDialog>
#include <QKeySequence>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QTreeWidget;

namespace qir::exports {
class ExportFilterRegistry;
}
namespace qir::report {
class TbndReport;
}

// The preview window of a report: its prepared pages one at a time with a
// toolbar (print, open, save, export, zoom, find, outline and thumbnails,
// page settings, edit, navigator, close), laid out by the report's preview
// options. While the report is being prepared from the window's event loop
// it shows pages as they are finished and its Close button reads "Cancel".
namespace qir::preview {

class PageView;

class PreviewWindow : public QDialog {
public:
    // `filters` may be null (no export menu). Neither is owned.
    PreviewWindow(report::TbndReport& report, const exports::ExportFilterRegistry* filters,
                  QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Runs the engine from this window's event loop (PrepareReport without
    // clearing). A cancelled run keeps the window open with the pages
    // finished so far; only a run that the engine refuses before its first
    // page (errors in the template) closes it. An error the run raises goes to the default error
    // report and never leaves this call.
    void prepareReport();
    bool preparing() const { return preparing_; }

    // Navigation, 0-based; out of range is clamped.
    void goToPage(int index);
    int currentPage() const;
    int pageCount() const;
    double zoom() const;
    void setZoom(double zoom);
    void zoomWholePage();
    void zoomPageWidth();

    // Find: every memo containing `text`; moves to the first hit. Returns
    // the number of hits.
    int find(const QString& text, bool matchCase = false);
    void findNext();
    void findPrevious();
    const std::vector<FindHit>& hits() const { return hits_; }
    int currentHit() const { return currentHit_; }

    const PrintPageSettings& printPageSettings() const { return pageSettings_; }

    // The toolbar commands, as the buttons run them.
    void print();
    void openReport();
    void saveReport();
    void exportWith(int filterIndex);
    void exportQuickPdf();
    void editPageSettings();
    void toggleFullScreen();
    void showSidePanel(int tab); // 0 outline, 1 thumbnails; again hides it

    QAction* action(const QString& objectName) const;
    PageView* pageView() const { return view_; }
    QListWidget* thumbnails() const { return thumbnails_; }

    // Redraws and renumbers after pages were added or replaced.
    void pagesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildToolbar();
    void buildFindBar();
    void buildSidePanel();
    void applyOptions();
    void applyZoomMode();
    void updateNavigator();
    void updateZoomBox();
    void updateCloseButton();
    void renderVisibleThumbnails();
    void showHit(int index);
    void closeClicked();
    // The page and find keys; true when `event` was one of them.
    bool pageKey(const QKeyEvent* event);
    // A toolbar button that takes the focus; `keys` is its shortcut, `keyText`
    // a key handled by the window itself: either is shown in its tooltip.
    QAction* addButton(const QString& name, const QString& text, int icon, bool visible,
                       const QKeySequence& keys = {}, const QString& keyText = {});

    report::TbndReport& report_;
    const exports::ExportFilterRegistry* filters_;
    PrintPageSettings pageSettings_;
    bool preparing_ = false;
    bool zoomFollowsWindow_ = false; // whole page / page width keep fitting on resize
    int fitMode_ = 0;                // 1 whole page, 2 page width

    QToolBar* toolbar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QAction* closeAction_ = nullptr;
    QTabWidget* sidePanel_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QLabel* findStatus_ = nullptr;

    std::vector<FindHit> hits_;
    int currentHit_ = -1;
    std::vector<bool> thumbnailDrawn_;
};

} // namespace qir::preview
