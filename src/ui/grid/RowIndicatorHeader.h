#pragma once

#include <QHeaderView>

// The grid's row-indicator column: a narrow fixed column left of the data
// whose only mark is a small black triangle beside the current row.
namespace qir::ui {

class RowIndicatorHeader final : public QHeaderView {
    Q_OBJECT
public:
    // Width of the indicator column in pixels.
    static constexpr int kWidth = 11;

    explicit RowIndicatorHeader(QWidget* parent = nullptr);

    // The row (from 0) that carries the mark; -1 for none.
    void setCurrentRow(int row);
    int currentRow() const { return currentRow_; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int currentRow_ = -1;
};

} // namespace qir::ui
