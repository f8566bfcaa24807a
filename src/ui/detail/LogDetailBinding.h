#pragma once

#include "resultset/DataLink.h"

#include <QObject>

namespace qir::ui {

class DetailPane;

// Binds the detail pane's five fields and `DBMemo1` to the current row of
// the result set behind `dsLog`.
//
// Showing a row reads its LOG text, which the result set fetches from the
// database the first time; no other row's text is ever read here, so a
// million-row result costs one fetch per row actually shown.
class LogDetailBinding final : public QObject, public rs::DataLinkObserver {
    Q_OBJECT
public:
    // Follows `dsLog` (not owned) into `pane`, the binding's parent.
    LogDetailBinding(rs::DataLink& dsLog, DetailPane& pane);
    ~LogDetailBinding() override;

    // Shows the current row (or nothing) again. A text fetch that fails is
    // thrown after the short fields are shown; the memo is then empty.
    void showCurrentRow();

private:
    void dataSetOpened() override { showCurrentRow(); }
    void dataSetClosed() override { showCurrentRow(); }
    void dataSetSorted() override { showCurrentRow(); }
    void currentRowMoved() override { showCurrentRow(); }

    DetailPane& pane_;
};

} // namespace qir::ui
