#pragma once

#include "resultset/DataLink.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QPlainTextEdit;

namespace qir::ui {

// The detail pane of the result area: a caption bar, five disabled fields
// with the date, time, user, action and table of the current entry, and
// `DBMemo1` with its full log text.
//
// The pane follows the current row through `dsLog`. Showing a row reads its
// LOG text, which the result set fetches from the database the first time;
// the pane never reads any other row's text, so a million-row result costs
// one fetch per row actually shown.
class LogDetailPane final : public QWidget, public rs::DataLinkObserver {
    Q_OBJECT
public:
    // Follows `dsLog` (not owned; must outlive the pane).
    explicit LogDetailPane(rs::DataLink& dsLog, QWidget* parent = nullptr);
    ~LogDetailPane() override;

    // DBEdit1 .. DBEdit5: DATA, HORA, USUARIO, ACAO, TABELA.
    QLineEdit* dataField(int number) const { return fields_.at(static_cast<std::size_t>(number - 1)); }
    QPlainTextEdit* DBMemo1() const { return memo_; }

    // Shows the current row (or nothing) again. A text fetch that fails is
    // thrown after the short fields are shown; the memo is then empty.
    void showCurrentRow();

private:
    void dataSetOpened() override { showCurrentRow(); }
    void dataSetClosed() override { showCurrentRow(); }
    void dataSetSorted() override { showCurrentRow(); }
    void currentRowMoved() override { showCurrentRow(); }

    rs::DataLink& dsLog_;
    std::array<QLineEdit*, 5> fields_{};
    QPlainTextEdit* memo_ = nullptr;
};

} // namespace qir::ui
