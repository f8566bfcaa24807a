#pragma once

#include <QWidget>

class QSplitter;
class QPlainTextEdit;

namespace qir::rs {
class DataLink;
}

namespace qir::ui {

class DetailPane;
class LogDetailBinding;
class LogGrid;
class PictureButton;
class ResultPanel;

// The result area `pnDetail` of the main window: on the left the panel with
// the caption "Resultado da Pesquisa", the grid `DBGrid1` and the four
// navigation buttons; then `Splitter1`; on the right the detail pane. All of
// it follows the result set behind `dsLog`: the grid and the detail pane
// show its current row, the buttons move it.
class ResultArea final : public QWidget {
    Q_OBJECT
public:
    // Width of the left panel when the window opens, in pixels.
    static constexpr int kInitialListWidth = 320;

    // `dsLog` is not owned; the area's views leave it when destroyed, and a
    // link destroyed first leaves them empty.
    explicit ResultArea(rs::DataLink& dsLog, QWidget* parent = nullptr);

    ResultPanel* resultPanel() const { return left_; }
    DetailPane* detailPane() const { return detail_; }
    LogDetailBinding* detailBinding() const { return binding_; }
    LogGrid* DBGrid1() const;
    QPlainTextEdit* DBMemo1() const;
    QSplitter* Splitter1() const { return splitter_; }
    PictureButton* BtnPrimeiro() const;
    PictureButton* BtnAnterior() const;
    PictureButton* BtnProximo() const;
    PictureButton* BtnUltimo() const;

    // A panel that stays below the list and the detail pane across the whole
    // width (hidden ones take no room).
    void addPanelBelow(QWidget* panel);

    // Each moves the set's current row when the set is open, and does
    // nothing otherwise; the grid follows and scrolls the row into view.
    void BtnPrimeiroClick();
    void BtnAnteriorClick();
    void BtnProximoClick();
    void BtnUltimoClick();

private:
    QSplitter* splitter_ = nullptr;
    ResultPanel* left_ = nullptr;
    DetailPane* detail_ = nullptr;
    LogDetailBinding* binding_ = nullptr;
};

} // namespace qir::ui
