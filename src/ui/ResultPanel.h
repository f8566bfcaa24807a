#pragma once

#include <QFrame>

namespace qir::rs {
class DataLink;
}

// The left part of the result area: the caption bar "Resultado da Pesquisa",
// the grid of the entries found and the strip of four navigation buttons.
namespace qir::ui {

class CaptionBar;
class LogGrid;
class PictureButton;

class ResultPanel : public QFrame {
    Q_OBJECT
public:
    // The grid follows the result set behind `dsLog` (not owned).
    explicit ResultPanel(rs::DataLink& dsLog, QWidget* parent = nullptr);

    CaptionBar* caption;
    LogGrid* DBGrid1;
    QFrame* navigationStrip;
    PictureButton* BtnPrimeiro;
    PictureButton* BtnAnterior;
    PictureButton* BtnProximo;
    PictureButton* BtnUltimo;
};

} // namespace qir::ui
