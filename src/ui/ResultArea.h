#pragma once

#include <QWidget>

class QSplitter;
class QPlainTextEdit;

namespace qir::rs {
class DataLink;
}

namespace qir::ui {

class LogDetailPane;
class LogGrid;
class PictureButton;

// The result area `pnDetail` of the main window: on the left the panel with
// the caption "Resultado da Pesquisa", the grid `DBGrid1` and the four
// navigation buttons; then `Splitter1`; on the right the detail pane. All of
// it follows the result set behind `dsLog`.
class ResultArea final : public QWidget {
    Q_OBJECT
public:
    // Width of the left panel when the window opens, in pixels.
    static constexpr int kInitialListWidth = 320;

    // `dsLog` is not owned and must outlive the area.
    explicit ResultArea(rs::DataLink& dsLog, QWidget* parent = nullptr);

    LogGrid* DBGrid1() const { return grid_; }
    LogDetailPane* detailPane() const { return detail_; }
    QPlainTextEdit* DBMemo1() const;
    QSplitter* Splitter1() const { return splitter_; }
    QWidget* leftPanel() const { return leftPanel_; }
    PictureButton* BtnPrimeiro() const { return first_; }
    PictureButton* BtnAnterior() const { return prior_; }
    PictureButton* BtnProximo() const { return next_; }
    PictureButton* BtnUltimo() const { return last_; }

    // The first and the last control of the area in the window's focus
    // order (DBGrid1 ... DBMemo1), for the window to chain its own to.
    QWidget* firstInFocusOrder() const;
    QWidget* lastInFocusOrder() const;

    // Each moves the set's current row when the set is open, and does
    // nothing otherwise; the grid follows and scrolls the row into view.
    void BtnPrimeiroClick();
    void BtnAnteriorClick();
    void BtnProximoClick();
    void BtnUltimoClick();

private:
    QWidget* buildLeftPanel();

    rs::DataLink& dsLog_;
    QSplitter* splitter_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    LogGrid* grid_ = nullptr;
    LogDetailPane* detail_ = nullptr;
    PictureButton* first_ = nullptr;
    PictureButton* prior_ = nullptr;
    PictureButton* next_ = nullptr;
    PictureButton* last_ = nullptr;
};

} // namespace qir::ui
