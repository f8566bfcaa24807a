#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The wait window: a small borderless panel above every other window that
// tells the user to wait while a long step blocks the interface. It has no
// logic beyond keeping the percent text in step with its progress line and
// clearing the program-wide reference when it goes.
namespace qir::ui {

class ThinProgressLine;

class Tfrmaguarde : public QWidget {
    Q_OBJECT
public:
    // Created without a parent, as a window of its own; whoever creates it
    // stores it in frmaguarde and removes it again (delete, or close()).
    Tfrmaguarde();
    ~Tfrmaguarde() override; // FormDestroy

    QLabel* Image1;
    QLabel* LCab;
    QLabel* LMens;
    QLabel* LMens1;
    QLabel* LMens2;
    QLabel* LMTempo;
    QLabel* LTempo;
    QLabel* LPer;
    ThinProgressLine* PB;
    // "Cancelar": hidden unless the step can be stopped (setCancellable()).
    QPushButton* BtnCancelar;

    // Shows "Cancelar" with the keyboard focus: it and Escape then ask the
    // step to stop (cancelRequested()).
    void setCancellable();

    // The progress line's percent changed: show it as "45 %" and repaint at
    // once, since the event loop is not running while the window is up.
    void PBChange(int percent);

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The wait window while it exists, null otherwise.
extern Tfrmaguarde* frmaguarde;

} // namespace qir::ui
