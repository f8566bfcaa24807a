#pragma once

#include <QWidget>

// The teal caption bars above the filter panel, the result list and the
// detail pane: a horizontal gradient framed in the highlight colour, with
// white bold text at the top left.
namespace qir::ui {

class CaptionBar : public QWidget {
    Q_OBJECT
public:
    // `pixelHeight`: the text's em height; `height`: the bar's, in pixels.
    CaptionBar(const QString& text, int pixelHeight, int height, QWidget* parent = nullptr);

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace qir::ui
