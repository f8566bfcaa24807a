/*
 * Presents the linked result set to a table view without copying rows: each cell is read from the
 * set when asked, through set column indexes resolved once per open. The data link calls the four
 * observer hooks. Opening and closing reset the model, while sorting only repaints. Every hook
 * ends by announcing the set's current record number, so the grid can follow it.
 */
#include "ui/grid/LogGridModel.h"

#include "resultset/ResultSet.h"
#include "ui/grid/SortMarks.h"

namespace qir::ui {

LogGridModel::LogGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Until a set opens, every grid column counts as missing from the set, so data() returns
    // nothing for it.
    setColumns_.fill(-1);
}

void LogGridModel::follow(rs::DataLink& link) {
    link.addObserver(this);
    // Brings the model into line with the link's present state right after joining.
    if (link.isActive())
        dataSetOpened();
    else
        dataSetClosed();
}

rs::ResultSet* LogGridModel::resultSet() const {
    return dataLink() ? dataLink()->resultSet() : nullptr;
}

QString LogGridModel::fieldName(int column) {
    return QString::fromLatin1(kLogGridColumns.at(static_cast<std::size_t>(column)).field);
}

int LogGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_ < 0 ? 0 : rows_;
}

int LogGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kLogGridColumns.size());
}

void LogGridModel::setMarkedId(std::optional<double> id) {
    markedId_ = id;
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::FontRole});
}

void LogGridModel::refreshTitles() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant LogGridModel::data(const QModelIndex& index, int role) const {
    // The bold mark compares each row's ID with markedId_. The ID column is looked up on every
    // call, and a set without an ID column marks nothing.
    if (role == Qt::FontRole && markedId_ && index.isValid() && rows_ > 0) {
        rs::ResultSet* set = resultSet();
        const int id = set ? set->fieldIndex(QStringLiteral("ID")) : -1;
        if (id < 0)
            return {};
        // Grid rows count from 0 and the set's record numbers from 1, so row 0 reads record 1.
        const rs::FieldValue v = set->value(index.row() + 1, id);
        if (const double* d = std::get_if<double>(&v); d && *d == *markedId_)
            return true; // bold
        return {};
    }
    if (role != Qt::DisplayRole || !index.isValid() || rows_ < 0)
        return {};
    // setColumns_ maps a grid column to the set's column index as resolved at the last open.
    const int column = setColumns_[static_cast<std::size_t>(index.column())];
    rs::ResultSet* set = resultSet();
    if (column < 0 || !set)
        return {};
    // The grid's columns are short ones: reading them never reaches the
    // database.
    return displayText(set->value(index.row() + 1, column));
}

QVariant LogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return QString::fromLatin1(kLogGridColumns[static_cast<std::size_t>(section)].title) +
               sortMark(resultSet(), fieldName(section));
    return {};
}

Qt::ItemFlags LogGridModel::flags(const QModelIndex& index) const {
    // Read-only: the set refuses every change, so the grid never edits.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LogGridModel::dataSetOpened() {
    beginResetModel();
    rs::ResultSet* set = resultSet();
    for (std::size_t c = 0; c < kLogGridColumns.size(); ++c)
        setColumns_[c] = set ? set->fieldIndex(QString::fromLatin1(kLogGridColumns[c].field)) : -1;
    // A rows_ of 0 means an open but empty set, which is distinct from -1 for no set.
    rows_ = set ? set->recordCount() : 0;
    endResetModel();
    announceCurrent();
}

void LogGridModel::dataSetClosed() {
    beginResetModel();
    rows_ = -1;
    setColumns_.fill(-1);
    endResetModel();
    announceCurrent();
}

void LogGridModel::dataSetSorted() {
    // Same rows, new order: every cell may show another row now, but the row
    // count and the view's geometry stay.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1), {Qt::DisplayRole});
    // The titles carry the sort marks, so they are rebuilt for the new order.
    refreshTitles();
    announceCurrent();
}

void LogGridModel::currentRowMoved() {
    announceCurrent();
}

void LogGridModel::announceCurrent() {
    rs::ResultSet* set = resultSet();
    // Record number 0 tells the grid there is no current row, for a missing set or an empty one.
    emit currentRecordChanged(set && rows_ > 0 ? set->recNo() : 0);
}

} // namespace qir::ui
