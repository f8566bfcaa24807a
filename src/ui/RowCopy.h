#pragma once

#include <QObject>
#include <functional>

namespace qir::ui {

class LogGrid;

// Ctrl+C (the platform's copy keys) in the grid copies the current row as
// tab-separated text, all seven columns with the log text, instead of the
// one cell the item view would copy. The detail memo copies its selection
// as any text field does.
class RowCopy final : public QObject {
    Q_OBJECT
public:
    explicit RowCopy(LogGrid& grid);

    // Puts the current row on the clipboard. Without a current row nothing
    // is copied and `whenNothingToCopy` (if set) says why.
    void copyCurrentRow();
    std::function<void()> whenNothingToCopy;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LogGrid& grid_;
};

} // namespace qir::ui
