#pragma once

#include "data/PesqProvider.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"

#include <QDate>
#include <QTime>
#include <QWidget>

class QLabel;
class QSpinBox;

namespace qir {
class TdmLog;
}

namespace qir::ui {

class ResultArea;

// The entry a window of surrounding entries is about.
struct ChosenEntry {
    double id = 0;
    QDate date;
    QTime time;
};

// "Registros próximos": the entries of every user within N minutes before
// and after one entry, in a window of their own with the result area of the
// main window (grid, buttons, detail pane) over a result set of their own;
// the main window's result stays as it is. The chosen entry is drawn bold
// and is the current row when the window opens. N starts at 5 and is
// changed in `spMinutos`, which searches again.
class AroundWindow final : public QWidget {
    Q_OBJECT
public:
    // Searches at once; the search's error reaches the caller.
    AroundWindow(TdmLog& dm, const ChosenEntry& entry, QWidget* parent = nullptr);
    ~AroundWindow() override;

    ResultArea* resultArea() const { return area_; }
    QSpinBox* minutesBox() const { return minutes_; }
    rs::ResultSet& result() { return cdsProximos_; }

    // Searches the entries within `minutes` of the chosen one and makes the
    // chosen entry current.
    void search(int minutes);

private:
    TdmLog& dm_;
    ChosenEntry entry_;
    QString statement_;
    PesqProvider provider_;
    rs::ResultSet cdsProximos_{QStringLiteral("cdsProximos")};
    rs::DataLink dsProximos_;
    ResultArea* area_ = nullptr;
    QSpinBox* minutes_ = nullptr;
    QLabel* range_ = nullptr;
};

} // namespace qir::ui
