#pragma once

#include "designer/model/DesignDocument.h"

#include <QWidget>
#include <memory>

namespace qir::report {
class PageRenderer;
class TbndPreviewPages;
} // namespace qir::report

// The page being designed at a zoom: the paper with its margins, rulers in
// millimetres, a grid, the bands stacked as the engine stacks them (each
// under a caption strip with its name and kind) and the objects drawn by the
// engine's own renderer. Selection and the mouse and keyboard editing live
// here; every change goes to the document as an edit.
namespace qir::designer {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(DesignDocument& document, QWidget* parent = nullptr);
    ~DesignCanvas() override;

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Grid step in template pixels (1 mm); snapping to it can be turned off.
    double gridStep() const;
    bool snapToGrid() const { return snap_; }
    void setSnapToGrid(bool on);

    const std::vector<ObjectRef>& selection() const { return selection_; }
    void setSelection(std::vector<ObjectRef> refs);
    // The band new objects and pastes go to: the selected band, else the
    // band of the first selected object.
    QString currentBand() const;
    void setCurrentBand(const QString& band);
    void selectNext(bool backwards);

    QSize sizeHint() const override;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct BandPlace {
        QString name;
        QRectF caption; // widget pixels
        QRectF area;    // widget pixels: the band's own height
    };
    void relayout();
    void drawRulers(QPainter& p) const;
    void drawGrid(QPainter& p, const QRectF& area) const;
    void drawObjects(QPainter& p);
    QRectF objectRect(const ObjectRef& ref) const; // widget pixels
    std::optional<ObjectRef> objectAt(QPointF pos) const;
    const BandPlace* bandAt(QPointF pos) const;
    const BandPlace* bandEdgeAt(QPointF pos) const;
    QPointF toTemplate(QPointF widgetDelta) const { return widgetDelta / zoom_; }
    double snappedDelta(double templatePixels) const;

    DesignDocument& document_;
    std::unique_ptr<report::TbndPreviewPages> pages_;
    std::unique_ptr<report::PageRenderer> renderer_;
    double zoom_ = 1.0;
    bool snap_ = true;
    std::vector<ObjectRef> selection_;
    QString currentBand_;

    QPointF pageOrigin_;     // the paper's top-left corner, widget pixels
    QSizeF paperSize_;       // widget pixels
    QPointF dataAreaOrigin_; // widget pixels
    std::vector<BandPlace> bands_;

    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    Drag drag_ = Drag::None;
    QPointF pressAt_;
    QPointF dragAt_;
    QString dragBand_;
};

} // namespace qir::designer
