/*
 * Runs a task queue with real worker threads and checks order, states, follow-up tasks and
 * shutdown. A task goes from new to queued to running to idle, and Wait blocks until a queued run
 * is over, so the tests add a task, wait and then read its counters. FnTask supplies the work and
 * the counters, Gate holds a run open so that its running state can be examined, and SharedLog
 * records the order of runs. The queue is given bare pointers to tasks that the tests own, so a
 * task must be finished or let go before it is destroyed.
 */
#include "base/ZException.h"
#include "base/ZTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

class FnTask : public ZTask {
public:
    explicit FnTask(std::function<void()> body = nullptr) : body(std::move(body)) {}
    void Run(ZTaskQueue*, ZTaskWorker*) override {
        // Counted before the body, so the body can tell which run it is in. A body that throws
        // counts in starts but not in runs.
        starts.fetch_add(1);
        if (body) body();
        runs.fetch_add(1);
    }
    bool IsReady() override { return ready.load(); }

    std::function<void()> body;
    // Atomic because workers ask for it while the test thread changes it.
    std::atomic<bool> ready{true};
    std::atomic<int> starts{0}, runs{0};
};

// A log several workers append to.
class SharedLog {
public:
    void Add(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(s);
    }
    // Returns a copy made under the lock, so the caller can read it while workers go on adding.
    std::vector<std::string> Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Blocks a task's run until opened.
class Gate {
public:
    // May be called once only, as a promise takes a single value. After that the gate stays open
    // for later runs.
    void Open() { promise_.set_value(); }
    void Pass() { future_.wait(); }

private:
    std::promise<void> promise_;
    // Must stay declared after promise_: members are initialised in order of declaration, and this
    // one reads the promise.
    std::shared_future<void> future_ = promise_.get_future().share();
};

TEST(ZTaskQueue, DefaultWorkerCountIsTheHardwareThreadsButAtLeastEight) {
    ZTaskQueue queue;
    queue.StartWorkers(false, -1);
    int32_t expected = std::max(platform::GetHardwareThreadCount(), 8);
    EXPECT_EQ(queue.WorkerCount(), expected);
    queue.StartWorkers(false, -1);
    EXPECT_EQ(queue.WorkerCount(), expected);
    // The count becomes 2, not 2 more than before, so the earlier workers do not stay on beside
    // the new ones.
    queue.StartWorkers(true, 2);
    EXPECT_EQ(queue.WorkerCount(), 2);
    queue.StopWorkers();
    EXPECT_EQ(queue.WorkerCount(), 0);
    queue.StopWorkers();
}

TEST(ZTaskQueue, QueuedTaskIsNotQueuedTwice) {
    ZTaskQueue queue;
    FnTask task;
    EXPECT_EQ(task.GetState(), ZTask::kNew);
    // No worker runs yet, so the task stays queued and the checks below cannot race with its run.
    EXPECT_TRUE(queue.Add(&task, 1, true));
    EXPECT_EQ(task.GetState(), ZTask::kQueued);
    EXPECT_FALSE(queue.Add(&task, 1, true));
    // A refused add does not move the task to the other priority either.
    EXPECT_FALSE(queue.Add(&task, 3, false));
    EXPECT_EQ(queue.QueuedCount(1), 1);
    EXPECT_EQ(queue.QueuedCount(3), 0);
    queue.StartWorkers(false, 1);
    task.Wait();
    EXPECT_EQ(task.runs.load(), 1);
}

TEST(ZTaskQueue, HigherPrioritiesRunFirstAndEachInQueuingOrder) {
    ZTaskQueue queue;
    SharedLog log;
    std::vector<std::unique_ptr<FnTask>> tasks;
    const int priorities[] = {0, 2, 4, 2, 1, 4, 3, 0};
    for (int i = 0; i < 8; ++i) {
        // The name is the priority and the place in the queuing order, so "4.2" is the third task
        // added, at priority 4.
        std::string name = std::to_string(priorities[i]) + "." + std::to_string(i);
        tasks.push_back(std::make_unique<FnTask>([&log, name] { log.Add(name); }));
        queue.Add(tasks.back().get(), priorities[i], false);
    }
    // Starting a single worker only after all tasks are queued makes the order of the log certain.
    queue.StartWorkers(false, 1);
    for (auto& t : tasks)
        t->Wait();
    EXPECT_EQ(log.Get(), (std::vector<std::string>{"4.2", "4.5", "3.6", "2.1", "2.3", "1.4", "0.0", "0.7"}));
    for (auto& t : tasks)
        EXPECT_EQ(t->GetState(), ZTask::kIdle);
}

TEST(ZTaskQueue, TaskThatIsNotReadyStaysQueuedWhileOthersRun) {
    ZTaskQueue queue;
    FnTask waiting, sameLevel, lower;
    waiting.ready = false;
    queue.Add(&waiting, 3, false);
    queue.Add(&sameLevel, 3, false);
    queue.Add(&lower, 0, false);
    queue.StartWorkers(false, 2);
    sameLevel.Wait();
    lower.Wait();
    EXPECT_EQ(waiting.GetState(), ZTask::kQueued);
    EXPECT_EQ(waiting.runs.load(), 0);
    // Nothing tells the queue about this change, so the workers have to ask a waiting task again
    // by themselves.
    waiting.ready = true;
    waiting.Wait();
    EXPECT_EQ(waiting.runs.load(), 1);
}

TEST(ZTaskQueue, RunningTaskAddedWithFollowUpRunsExactlyOnceMore) {
    ZTaskQueue queue;
    Gate gate;
    std::atomic<bool> inside{false};
    FnTask task([&] {
        inside = true;
        // Only the first run stops at the gate.
        if (task.starts.load() == 1) gate.Pass();
    });
    queue.StartWorkers(false, 2);
    queue.Add(&task, 2, false);
    // Until the body has been entered the task may still be queued, and the adds below would then
    // be refused.
    while (!inside.load())
        std::this_thread::yield();
    EXPECT_EQ(task.GetState(), ZTask::kRunning);
    EXPECT_FALSE(queue.Add(&task, 2, false));
    EXPECT_TRUE(queue.Add(&task, 2, true));
    EXPECT_TRUE(queue.Add(&task, 4, true)); // its follow-up is itself already
    gate.Open();
    task.Wait();
    // Two adds were accepted during the run, but they share one follow-up: 1 + 1 = 2 runs.
    EXPECT_EQ(task.runs.load(), 2);
    EXPECT_EQ(task.followUp, nullptr);
}

TEST(ZTaskQueue, RunningTaskWithAnotherFollowUpRefusesToBeAddedAgain) {
    ZTaskQueue queue;
    Gate gate;
    std::atomic<bool> inside{false};
    FnTask next;
    FnTask task([&] {
        inside = true;
        gate.Pass();
    });
    task.SetNextTask(&next);
    // Setting the same next task again is accepted; only a different one is a conflict.
    task.SetNextTask(&next);
    queue.StartWorkers(false, 1);
    queue.Add(&task, 2, false);
    while (!inside.load())
        std::this_thread::yield();
    try {
        // Running once more would need the follow-up slot, which already holds next, so the add
        // throws and leaves that link in place.
        queue.Add(&task, 2, true);
        FAIL() << "no exception";
    } catch (const ZException& e) {
        EXPECT_EQ(e.GetMessage(), "Next task already set.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    gate.Open();
    task.Wait();
    next.Wait();
    EXPECT_EQ(task.runs.load(), 1);
    EXPECT_EQ(next.runs.load(), 1);
}

TEST(ZTaskQueue, FollowUpTaskIsQueuedBeforeTheFirstBecomesIdle) {
    ZTaskQueue queue;
    FnTask second;
    FnTask first([&] {});
    first.SetNextTask(&second);
    queue.StartWorkers(false, 1);
    queue.Add(&first, 0, true);
    first.Wait();
    // The worker queues the follow-up before it marks the first task idle, so whoever wakes from
    // Wait can rely on the second being under way.
    EXPECT_NE(second.GetState(), ZTask::kNew);
    second.Wait();
    EXPECT_EQ(second.runs.load(), 1);
}

TEST(ZTaskQueue, FailuresOfEveryRunEndUpInTheErrorText) {
    ZTaskQueue queue;
    // The text grows by one line for each failed run. A ZException adds its message, while any
    // other exception adds a fixed line without its own text.
    FnTask task([&] {
        if (task.starts.load() == 1) throw ZException(ZString("first failure"), 0);
        if (task.starts.load() == 2) throw ZException(ZString("second failure"), 256);
        throw std::runtime_error("third");
    });
    queue.StartWorkers(false, 1);
    for (int i = 0; i < 3; ++i) {
        queue.Add(&task, 0, false);
        // Needed between the adds: with false as the last argument, a task that is still queued or
        // running would be refused.
        task.Wait();
    }
    EXPECT_EQ(task.GetErrorText(), "first failure\nsecond failure\nSYSTEM EXCEPTION! ZTaskQueue::RunTask");
    // The worker went on.
    FnTask after;
    queue.Add(&after, 0, false);
    after.Wait();
    EXPECT_EQ(after.runs.load(), 1);
    EXPECT_TRUE(after.GetErrorText().IsEmpty());
}

TEST(ZTaskQueue, WaitOnNewTaskReturnsOnlyAfterItWasQueuedAndRun) {
    ZTaskQueue queue;
    queue.StartWorkers(false, 1);
    FnTask task;
    std::atomic<int> runsSeen{-1};
    std::thread waiter([&] {
        // The task may still be new here. Were Wait to return at once in that state, runsSeen
        // could be 0.
        task.Wait();
        runsSeen = task.runs.load();
    });
    queue.Add(&task, 0, false);
    waiter.join();
    EXPECT_EQ(runsSeen.load(), 1);
}

TEST(ZTaskQueue, AddRacingTheEndOfARunNeverLosesTheNextRun) {
    ZTaskQueue queue;
    FnTask task;
    queue.StartWorkers(false, 2);
    for (int round = 0; round < 200; ++round) {
        int startsBefore = -1;
        for (int i = 0; i < 20; ++i) {
            int s = task.starts.load();
            // The count is read before the add, so an accepted add promises a start beyond it:
            // with 7 read here, starts must reach at least 8 once Wait returns.
            if (queue.Add(&task, 1, true)) startsBefore = s;
        }
        task.Wait();
        ASSERT_GT(task.starts.load(), startsBefore) << round;
    }
}

TEST(ZTaskQueue, ManyTasksOnManyWorkersAllComplete) {
    ZTaskQueue queue;
    queue.StartWorkers(false, 8);
    std::atomic<int> sum{0};
    std::vector<std::unique_ptr<FnTask>> tasks;
    for (int i = 0; i < 200; ++i) {
        tasks.push_back(std::make_unique<FnTask>([&sum, i] { sum += i; }));
        queue.Add(tasks.back().get(), i % 5, true);
    }
    for (auto& t : tasks)
        t->Wait(true);
    EXPECT_EQ(sum.load(), 199 * 200 / 2);
}

TEST(ZTaskQueue, ShutdownStopsWorkersAndLetsQueuedTasksGo) {
    ZTaskQueue queue;
    FnTask stuck;
    // Never becomes ready, so it is still in the queue when the workers stop.
    stuck.ready = false;
    queue.Add(&stuck, 2, false);
    queue.Shutdown(); // no workers: nothing changes
    EXPECT_EQ(queue.QueuedCount(2), 1);
    queue.StartWorkers(false, 2);
    queue.Shutdown();
    EXPECT_EQ(queue.WorkerCount(), 0);
    EXPECT_EQ(queue.QueuedCount(2), 0);
    // Shutdown empties the list and clears the link but leaves the state as it was.
    EXPECT_EQ(stuck.GetState(), ZTask::kQueued);
    EXPECT_EQ(stuck.next, nullptr);
}

TEST(ZTaskQueue, WorkersTakeThePriorityLevel) {
    ZTaskQueue queue;
    queue.SetPriorityLevel(1);
    queue.StartWorkers(false, 1);
    // Lies outside the nice range of -20 to 19, so a body that did not run would show.
    std::atomic<int32_t> nice{-100};
    // On Linux, 0 here means the calling thread, so the value has to be read inside the task.
    FnTask task([&] { nice = getpriority(PRIO_PROCESS, 0); });
    queue.Add(&task, 0, false);
    task.Wait();
    EXPECT_EQ(nice.load(), 10);
}

TEST(ZTask, NameIsTheAddressInSixteenHexDigits) {
    FnTask task;
    std::string name = task.GetName().ToStdString();
    // Leading zeros are kept, so the length is 16 whatever the address.
    ASSERT_EQ(name.size(), 16u);
    EXPECT_EQ(std::stoull(name, nullptr, 16), (unsigned long long)(uintptr_t)&task);
}

TEST(ZTaskQueue, GlobalQueuesAreThreeDistinctQueues) {
    EXPECT_NE(&ZTaskQueue::Global(0), &ZTaskQueue::Global(1));
    EXPECT_NE(&ZTaskQueue::Global(1), &ZTaskQueue::Global(2));
    // A global queue starts without workers; tasks added to it wait until someone starts them.
    EXPECT_EQ(ZTaskQueue::Global(0).WorkerCount(), 0);
    EXPECT_EQ(ZTaskQueue::Global(0).GetPriorityLevel(), 3);
}

} // namespace
