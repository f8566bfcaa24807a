#pragma once

#include "resultset/DataLink.h"
#include "ui/grid/LogGridColumns.h"

#include <QAbstractTableModel>
#include <array>
#include <optional>

namespace qir::rs {
class ResultSet;
}

namespace qir::ui {

// The result set as the grid sees it: row r is the row with record number
// r + 1 in the set's current order, column c is kLogGridColumns[c].
//
// Nothing is copied: every cell the view asks for is read from the set at
// that moment, so a million rows cost the view no more than the rows on
// screen. The model follows the set through the data link (`dsLog`) and
// turns its notifications into the model's own signals.
class LogGridModel final : public QAbstractTableModel, public rs::DataLinkObserver {
    Q_OBJECT
public:
    explicit LogGridModel(QObject* parent = nullptr);

    // Joins `link` (leaving any other) and shows its set as it stands now.
    void follow(rs::DataLink& link);

    // The set behind the link, or null.
    rs::ResultSet* resultSet() const;
    // Whether there is an open set to show.
    bool isActive() const { return rows_ >= 0; }

    // The result set's column that grid column `column` shows.
    static QString fieldName(int column);

    // The entry whose rows are marked (data role Qt::FontRole gives a bold
    // font for its cells); nullopt marks none.
    void setMarkedId(std::optional<double> id);
    // The titles show the set's order anew (after a change made while closed).
    void refreshTitles();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The set's current row is now the one with record number `recNo`
    // (0: there is none). Sent after opening, sorting and every move.
    void currentRecordChanged(int recNo);

private:
    void dataSetOpened() override;
    void dataSetClosed() override;
    void dataSetSorted() override;
    void currentRowMoved() override;

    void announceCurrent();

    int rows_ = -1; // -1 while no open set is linked
    std::optional<double> markedId_;
    std::array<int, kLogGridColumns.size()> setColumns_{}; // -1: the set lacks the field
};

} // namespace qir::ui
