#pragma once

#include <QFrame>

class QTableView;

// The left part of the result area: the caption bar "Resultado da Pesquisa",
// the grid of the entries found and the strip of four navigation buttons.
namespace qir::ui {

class CaptionBar;
class PictureButton;

class ResultPanel : public QFrame {
    Q_OBJECT
public:
    explicit ResultPanel(QWidget* parent = nullptr);

    CaptionBar* caption;
    QTableView* DBGrid1;
    QFrame* navigationStrip;
    PictureButton* BtnPrimeiro;
    PictureButton* BtnAnterior;
    PictureButton* BtnProximo;
    PictureButton* BtnUltimo;
};

} // namespace qir::ui
