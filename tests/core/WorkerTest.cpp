// The worker runs its tasks in order on a thread of its own and carries a
// task's failure back to the thread that gave it, at the next call.
#include "core/Worker.h"

#include "core/Error.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using qir::Error;
using qir::Worker;

TEST(WorkerTest, RunsTasksInOrderOnAThreadOfItsOwn) {
    std::vector<int> done;
    std::vector<std::thread::id> threads;
    {
        Worker worker;
        for (int i = 0; i < 50; ++i)
            worker.run([&, i] {
                done.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        worker.wait();
        ASSERT_EQ(done.size(), 50u);
    }
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(done[std::size_t(i)], i);
    for (const std::thread::id id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, threads.front());
    }
}

TEST(WorkerTest, AFailureComesBackAsThrownAndStopsTheNextTask) {
    struct Case {
        const char* name;
        bool throughRun; // the next run() throws it, else wait()
    };
    for (const Case c : {Case{"through run", true}, Case{"through wait", false}}) {
        SCOPED_TRACE(c.name);
        Worker worker;
        bool nextRan = false;
        worker.run([] { throw Error(QStringLiteral("disk full")); });
        try {
            if (c.throughRun)
                worker.run([&] { nextRan = true; });
            else
                worker.wait();
            ADD_FAILURE() << "the failure did not come back";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("disk full"));
        }
        worker.wait(); // told once: the worker is usable again
        EXPECT_FALSE(nextRan);
        worker.run([&] { nextRan = true; });
        worker.wait();
        EXPECT_TRUE(nextRan);
    }
}

TEST(WorkerTest, EndingWaitsForTheTaskInHandAndDropsAFailureNobodyAskedFor) {
    bool finished = false;
    {
        Worker worker;
        worker.run([&] {
            std::this_thread::yield();
            finished = true;
        });
        Worker failing;
        failing.run([] { throw Error(QStringLiteral("never asked")); });
    }
    EXPECT_TRUE(finished);
}

} // namespace
