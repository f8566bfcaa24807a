#pragma once

#include <QTableView>

namespace qir::rs {
class DataLink;
}

namespace qir::ui {

class LogGridModel;
class RowIndicatorHeader;

// The result grid `DBGrid1`: the rows of the result set behind `dsLog`, one
// per line, with a title row, a row indicator and the colours of
// `DBGrid1DrawColumnCell`. The grid and the set share one current row: a
// click or a key in the grid moves the set, and a move of the set (buttons,
// sort, new search) moves the grid's current cell and scrolls it into view.
// A click on a column title sorts the set by that column.
//
// Rows are read from the set only as they are painted, all with one height,
// so a search of a million rows opens and scrolls like a small one.
class LogGrid final : public QTableView {
    Q_OBJECT
public:
    // Follows `dsLog` (not owned). The grid leaves the link when destroyed,
    // and a link destroyed first leaves the grid empty.
    explicit LogGrid(rs::DataLink& dsLog, QWidget* parent = nullptr);
    ~LogGrid() override;

    LogGridModel* logModel() const { return model_; }
    RowIndicatorHeader* rowIndicator() const { return indicator_; }
    // Height of every data row, in pixels.
    int rowHeight() const;

    // The title of `column` was clicked: record it as the set's sort field
    // and, with the set open, move to its first row.
    void DBGrid1TitleClick(int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void followCurrentRecord(int recNo);

    LogGridModel* model_;
    RowIndicatorHeader* indicator_;
    bool followingSet_ = false;
};

} // namespace qir::ui
