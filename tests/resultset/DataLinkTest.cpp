// What observers of a data link learn, and that neither side dangles.
#include "resultset/DataLink.h"

#include "resultset/ResultSet.h"
#include "support/LogRows.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <new>

namespace qir::test {
namespace {

using rs::DataLink;
using rs::ResultSet;

// Records each notification with the record number it saw.
class Recorder : public rs::DataLinkObserver {
public:
    QStringList events;
    void dataSetOpened() override { record("opened"); }
    void dataSetClosed() override { record("closed"); }
    void dataSetSorted() override { record("sorted"); }
    void currentRowMoved() override { record("moved"); }

private:
    void record(const char* what) {
        ResultSet* set = dataLink()->resultSet();
        events << QStringLiteral("%1 %2").arg(what).arg(set ? set->recNo() : -1);
    }
};

std::vector<LogRow> rows() {
    return {{1, {}, {}, "B"}, {2, {}, {}, "A"}, {3, {}, {}, "C"}};
}

TEST(DataLink, ObserversLearnOfEveryChangeAfterItHappened) {
    rs::MemoryProvider provider = logProvider(rows());
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    DataLink dsLog(&cds);
    Recorder grid, pane;
    dsLog.addObserver(&grid);
    dsLog.addObserver(&pane);

    cds.open();
    cds.next();
    cds.next();
    cds.next(); // on the last row: nothing moves, nobody is told
    cds.first();
    cds.first(); // already there
    cds.setIndexFieldNames("USUARIO");
    cds.close();

    const QStringList expected = {"opened 1", "moved 2",  "moved 3",
                                  "moved 1",  "sorted 2", "closed 0"};
    EXPECT_EQ(grid.events, expected);
    EXPECT_EQ(pane.events, expected);
}

TEST(DataLink, ReadsTheCurrentRowAndNothingWhenClosed) {
    rs::MemoryProvider provider = logProvider(rows());
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    DataLink dsLog(&cds);
    EXPECT_FALSE(dsLog.isActive());
    EXPECT_TRUE(rs::isNull(dsLog.fieldValue("USUARIO")));
    cds.open();
    cds.last();
    EXPECT_TRUE(dsLog.isActive());
    EXPECT_EQ(textOf(dsLog.fieldValue("USUARIO")), "C");
}

TEST(DataLink, PointingAtAnotherSetIsACloseAndAnOpen) {
    rs::MemoryProvider provider = logProvider(rows());
    ResultSet first(QStringLiteral("first")), second(QStringLiteral("second"));
    first.setProvider(&provider);
    second.setProvider(&provider);
    first.open();
    second.open();
    DataLink dsLog(&first);
    Recorder view;
    dsLog.addObserver(&view);
    dsLog.setResultSet(&second);
    first.close(); // no longer linked
    dsLog.setResultSet(nullptr);
    EXPECT_EQ(view.events, (QStringList{"closed -1", "opened 1", "closed -1"}));
}

// Room for one Recorder that outlives it: when the recorder is destroyed, a
// tombstone observer takes its place, so that a call through a stale pointer
// is counted instead of reaching freed memory (and a broken
// link fails here without a sanitizer).
class ObserverSlot {
public:
    ObserverSlot() { new (storage_) Recorder; }
    ~ObserverSlot() {
        if (destroyed_)
            tombstone()->~Tombstone();
        else
            recorder()->~Recorder();
    }
    ObserverSlot(const ObserverSlot&) = delete;
    ObserverSlot& operator=(const ObserverSlot&) = delete;

    Recorder* recorder() { return std::launder(reinterpret_cast<Recorder*>(storage_)); }
    void destroy() {
        recorder()->~Recorder();
        new (storage_) Tombstone(&callsAfterDestruction_);
        destroyed_ = true;
    }
    bool destroyed() const { return destroyed_; }
    int callsAfterDestruction() const { return callsAfterDestruction_; }

private:
    struct Tombstone : rs::DataLinkObserver {
        explicit Tombstone(int* calls) : calls(calls) {}
        int* calls;
        void dataSetOpened() override { ++*calls; }
        void dataSetClosed() override { ++*calls; }
        void dataSetSorted() override { ++*calls; }
        void currentRowMoved() override { ++*calls; }
    };
    Tombstone* tombstone() { return std::launder(reinterpret_cast<Tombstone*>(storage_)); }

    alignas(std::max_align_t) unsigned char storage_[std::max(sizeof(Recorder), sizeof(Tombstone))];
    bool destroyed_ = false;
    int callsAfterDestruction_ = 0;
};

TEST(DataLink, AnObserverMayLeaveWhileBeingTold) {
    rs::MemoryProvider provider = logProvider(rows());
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    DataLink dsLog(&cds);
    ObserverSlot second;
    struct Leaver : rs::DataLinkObserver {
        ObserverSlot* other;
        void dataSetOpened() override { other->destroy(); } // destroys the next observer
    } first;
    first.other = &second;
    dsLog.addObserver(&first);
    dsLog.addObserver(second.recorder());
    cds.open();
    ASSERT_TRUE(second.destroyed());
    EXPECT_EQ(second.callsAfterDestruction(), 0) << "a destroyed observer was told";
    cds.next();
    cds.close();
    EXPECT_EQ(second.callsAfterDestruction(), 0) << "a destroyed observer was told";
}

TEST(DataLink, NeitherSideDanglesWhenTheOtherGoesFirst) {
    rs::MemoryProvider provider = logProvider(rows());
    Recorder view;
    {
        auto cds = std::make_unique<ResultSet>(QStringLiteral("cdsPesq"));
        cds->setProvider(&provider);
        cds->open();
        DataLink dsLog(cds.get());
        dsLog.addObserver(&view);
        cds.reset(); // the set goes first: the link is told and points at none
        EXPECT_EQ(dsLog.resultSet(), nullptr);
        EXPECT_FALSE(dsLog.isActive());
    }
    EXPECT_EQ(view.dataLink(), nullptr); // the link went: the observer left it
    EXPECT_EQ(view.events, QStringList{"closed -1"});

    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    ObserverSlot shortLived;
    {
        DataLink dsLog(&cds);
        dsLog.addObserver(shortLived.recorder());
        shortLived.destroy(); // the observer goes before the link
        cds.open();
        EXPECT_EQ(shortLived.callsAfterDestruction(), 0) << "a destroyed observer was told";
    } // the link goes before the set
    cds.close();
    cds.open(); // nobody left to tell
    cds.next();
    EXPECT_EQ(shortLived.callsAfterDestruction(), 0);
}

} // namespace
} // namespace qir::test
