// The ID floor's bookkeeping: when a pending floor takes hold, and when the
// index file has nothing new to record.
#include "index/IdFloor.h"

#include <gtest/gtest.h>

namespace qir::index {
namespace {

using Meta = ContentIndexFile::Meta;

TEST(IdFloor, APendingFloorHoldsOnceTheHorizonPassesTheTransactionAfterItsRead) {
    Meta meta;
    // A build read IDs up to 500 and began before transaction 100.
    EXPECT_TRUE(advanceIdFloor(meta, 90, 100, 500.0));
    EXPECT_FALSE(meta.idFloor);
    EXPECT_EQ(meta.pendingNext, 100);
    EXPECT_EQ(meta.pendingMaxId, 500.0);

    // Transaction 95, older than that read, is still running: it may have
    // taken an ID below 500 that nobody has seen yet.
    EXPECT_FALSE(advanceIdFloor(meta, 95, 130, std::nullopt));
    EXPECT_FALSE(meta.idFloor);

    // Every transaction still to be caught up with started after the read.
    EXPECT_TRUE(advanceIdFloor(meta, 100, 140, 520.0));
    ASSERT_TRUE(meta.idFloor);
    EXPECT_EQ(*meta.idFloor, 500.0);
    // The IDs read by this run wait for their turn.
    EXPECT_EQ(meta.pendingNext, 140);
    EXPECT_EQ(meta.pendingMaxId, 520.0);
    EXPECT_EQ(*meta.maxId, 520.0);
}

TEST(IdFloor, NothingToRecordWhenNothingWasWritten) {
    Meta meta;
    advanceIdFloor(meta, 10, 20, 300.0);
    advanceIdFloor(meta, 25, 30, std::nullopt);
    ASSERT_TRUE(meta.idFloor);
    EXPECT_EQ(*meta.idFloor, 300.0);
    EXPECT_EQ(meta.pendingNext, 0); // nothing above the floor to wait for
    const Meta settled = meta;
    EXPECT_FALSE(advanceIdFloor(meta, 40, 50, std::nullopt));
    EXPECT_FALSE(advanceIdFloor(meta, 60, 70, 300.0)); // an entry changed, none added
    EXPECT_EQ(meta.idFloor, settled.idFloor);
    EXPECT_EQ(meta.pendingNext, 0);
}

TEST(IdFloor, TheFloorNeverMovesDown) {
    Meta meta;
    meta.idFloor = 800.0;
    meta.maxId = 800.0;
    // A stray pending floor below it (an entry's ID lowered by hand) is dropped.
    meta.pendingNext = 5;
    meta.pendingMaxId = 700.0;
    advanceIdFloor(meta, 10, 20, std::nullopt);
    EXPECT_EQ(*meta.idFloor, 800.0);
    EXPECT_EQ(meta.pendingNext, 0);
}

} // namespace
} // namespace qir::index
