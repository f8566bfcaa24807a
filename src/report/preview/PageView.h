#pragma once

#include "report/preview/PageFind.h"

#include <QWidget>
#include <vector>

// One prepared page drawn at the preview's zoom, with the hits of the last
// Find marked on it. Zoom 1 draws a 96-dpi pixel as one logical pixel; text
// is laid out at 600 dpi and scaled, so lines break where they do in print.
namespace qir::report {
class TbndReport;
}

namespace qir::preview {

class PageView : public QWidget {
public:
    PageView(report::TbndReport& report, QWidget* parent);

    // −1 shows nothing (no pages yet).
    void showPage(int index);
    int page() const { return page_; }
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // The page's paper size in 96-dpi pixels (A4 while nothing is shown).
    QSizeF paperSize() const;

    void setHits(std::vector<FindHit> hits, int current);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateSize();
    void updateSpokenText();

    report::TbndReport& report_;
    int page_ = -1;
    double zoom_ = 1.0;
    std::vector<FindHit> hits_;
    int currentHit_ = -1;
};

// Margin around the page inside the view, logical pixels.
inline constexpr int kPageViewMargin = 10;

} // namespace qir::preview
