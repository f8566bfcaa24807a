#pragma once

#include <QObject>

namespace qir::ui {

class LogGrid;

// Ctrl+click on a column title of the grid: the column becomes the next sort
// key (ascending), or a column that is a key already turns its direction,
// and the set moves to its first row. A plain click is left to the grid's
// own title click. The titles then show each key's position and direction.
class MultiColumnSort final : public QObject {
    Q_OBJECT
public:
    explicit MultiColumnSort(LogGrid& grid);

    // Adds `column` (a grid column) as a key or turns its direction.
    void ctrlTitleClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LogGrid& grid_;
    int pressedSection_ = -1;
};

} // namespace qir::ui
