/*
 * Keeps a two-way tie between one link and its observers: each observer's link_ and the link's
 * observers_ list are always changed together. The result set's private calls become observer
 * notifications through tellObservers, which walks a copy of the list so that observers may join,
 * leave or be destroyed while being told. Pointing the link at another set is reported as a close
 * of the old open set, then an open of the new one.
 */
#include "resultset/DataLink.h"

#include "resultset/ResultSet.h"

#include <algorithm>

namespace qir::rs {

DataLinkObserver::~DataLinkObserver() {
    if (link_)
        link_->removeObserver(this);
}

DataLink::DataLink(ResultSet* resultSet) {
    setResultSet(resultSet);
}

DataLink::~DataLink() {
    if (set_)
        set_->detachLink(this);
    // Clearing each back-pointer stops an observer destroyed later from calling removeObserver on
    // this dead link.
    for (DataLinkObserver* o : observers_)
        o->link_ = nullptr;
}

void DataLink::setResultSet(ResultSet* resultSet) {
    if (resultSet == set_)
        return;
    if (set_) {
        const bool wasActive = set_->isActive();
        set_->detachLink(this);
        // Cleared before notifying, so observers told of the close already see no set on the link.
        set_ = nullptr;
        if (wasActive)
            resultSetClosed();
    }
    set_ = resultSet;
    if (set_) {
        set_->attachLink(this);
        if (set_->isActive())
            resultSetOpened();
    }
}

void DataLink::addObserver(DataLinkObserver* observer) {
    if (observer->link_ == this)
        return;
    if (observer->link_)
        observer->link_->removeObserver(observer);
    observers_.push_back(observer);
    observer->link_ = this;
}

void DataLink::removeObserver(DataLinkObserver* observer) {
    if (observer->link_ != this)
        return;
    std::erase(observers_, observer);
    observer->link_ = nullptr;
}

bool DataLink::isActive() const {
    return set_ && set_->isActive();
}

FieldValue DataLink::fieldValue(const QString& fieldName) const {
    if (!isActive())
        return std::monostate{};
    return set_->fieldValue(fieldName);
}

template <typename Call> void DataLink::tellObservers(Call call) {
    // A copy: an observer may leave (or another join, or one be destroyed)
    // while being told; only those still on the link are told.
    const std::vector<DataLinkObserver*> observers = observers_;
    for (DataLinkObserver* o : observers) {
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
            call(*o);
    }
}

void DataLink::resultSetOpened() {
    tellObservers([](DataLinkObserver& o) { o.dataSetOpened(); });
}

void DataLink::resultSetClosed() {
    tellObservers([](DataLinkObserver& o) { o.dataSetClosed(); });
}

void DataLink::resultSetSorted() {
    tellObservers([](DataLinkObserver& o) { o.dataSetSorted(); });
}

void DataLink::currentRowMoved() {
    tellObservers([](DataLinkObserver& o) { o.currentRowMoved(); });
}

void DataLink::resultSetDestroyed() {
    // The set is being destroyed, so unlike setResultSet this neither detaches from it nor reads
    // it after this line.
    const bool wasActive = set_ && set_->isActive();
    set_ = nullptr;
    if (wasActive)
        resultSetClosed();
}

} // namespace qir::rs
