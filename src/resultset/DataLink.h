#pragma once

#include "resultset/FieldValue.h"

#include <QString>
#include <vector>

namespace qir::rs {

class DataLink;
class ResultSet;

// Something that follows a result set through a DataLink: the grid, the
// detail pane, the report's dataset.
//
// Each notification arrives after the set's state has changed, so the
// observer reads the new state (recNo(), fieldValue(), ...) from
// dataLink()->resultSet(). An exception thrown by an observer (for example a
// text fetch that fails while a pane shows the new row) reaches the caller
// that caused the change; the change itself stands.
//
// An observer joins one link at a time (DataLink::addObserver) and leaves it
// by itself when destroyed, so neither side can dangle.
class DataLinkObserver {
public:
    DataLinkObserver() = default;
    DataLinkObserver(const DataLinkObserver&) = delete;
    DataLinkObserver& operator=(const DataLinkObserver&) = delete;
    virtual ~DataLinkObserver();

    // The link this observer follows, or null.
    DataLink* dataLink() const { return link_; }

    // The set opened (or the link was pointed at an open set): rows, columns
    // and the current row are new. The current row is the first.
    virtual void dataSetOpened() {}
    // The set closed (or the link left an open set): there are no rows.
    virtual void dataSetClosed() {}
    // The presented order changed (a new sort field): record numbers are new;
    // the current row is the same row at its new record number.
    virtual void dataSetSorted() {}
    // Another row became current (navigation). Not sent by open or sort.
    virtual void currentRowMoved() {}

private:
    friend class DataLink;
    DataLink* link_ = nullptr;
};

// The link between one result set and the views that show it (the role of
// `dsLog`). The set tells its links what happened; the link passes it on to
// its observers, in the order they joined. The link does not own the set or
// the observers; it may be pointed at another set (or none) at any time, and
// a set destroyed under it leaves it pointing at none.
class DataLink {
public:
    explicit DataLink(ResultSet* resultSet = nullptr);
    ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    ResultSet* resultSet() const { return set_; }
    // Observers learn of the change as a close of the old set (when it was
    // open) and an open of the new one (when it is open).
    void setResultSet(ResultSet* resultSet);

    // An observer already on another link leaves that one first.
    void addObserver(DataLinkObserver* observer);
    void removeObserver(DataLinkObserver* observer);

    // Whether there is a set and it is open.
    bool isActive() const;
    // The current row's value of the named column; null when there is no
    // open set or no current row. Reading a pending text fetches it
    // (see ResultSet::fieldValue).
    FieldValue fieldValue(const QString& fieldName) const;

private:
    friend class ResultSet;
    void resultSetOpened();
    void resultSetClosed();
    void resultSetSorted();
    void currentRowMoved();
    void resultSetDestroyed();

    template <typename Call> void tellObservers(Call call);

    ResultSet* set_ = nullptr;
    std::vector<DataLinkObserver*> observers_;
};

} // namespace qir::rs
