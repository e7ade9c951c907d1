// The task runner: every task runs once, no more threads than allowed, results
// and exceptions come back, a wait never needs a free thread, and ParallelFor
// covers every item once. Run under ThreadSanitizer by `make tsan-test`.

#include "tasks/task_runner.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Tasks that hold their thread until Open(); Wait(n) returns once n of them
// are holding.
class Gate {
public:
    void Hold()
    {
        std::unique_lock lock(m_mutex);
        ++m_holding;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    void WaitForHolders(int n)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_holding >= n; });
    }
    int Holding()
    {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }
    void Open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holding = 0;
    bool m_open = false;
};

} // namespace

class TestTaskRunner : public QObject {
    Q_OBJECT

private slots:
    void everyTaskRunsOnce()
    {
        std::vector<int> runs(500, 0);
        std::mutex mutex;
        {
            TaskRunner runner(4);
            for (int i = 0; i < int(runs.size()); ++i)
                runner.Post([&, i] {
                    const std::lock_guard lock(mutex);
                    ++runs[size_t(i)];
                });
        } // the destructor runs what is still queued
        QCOMPARE(std::count(runs.begin(), runs.end(), 1), qsizetype(runs.size()));
    }

    void threadsStopAtTheLimit()
    {
        Gate gate;
        std::atomic<int> done = 0;
        {
            TaskRunner runner(3);
            for (int i = 0; i < 5; ++i)
                runner.Post([&] {
                    gate.Hold();
                    ++done;
                });
            gate.WaitForHolders(3);
            QCOMPARE(runner.Threads(), 3);
            QCOMPARE(gate.Holding(), 3); // two wait in the queue
            gate.Open();
        }
        QCOMPARE(done.load(), 5);
    }

    void resultsAndExceptionsComeBack()
    {
        TaskRunner runner(2);
        TaskResult<int> answer = RunTask(runner, [] { return 6 * 7; });
        TaskResult<int> failure = RunTask(runner, []() -> int { throw std::runtime_error("no photo"); });
        QCOMPARE(answer.Get(), 42);
        QVERIFY(!answer.Valid());
        try {
            failure.Get();
            QFAIL("the task's exception was not rethrown");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("no photo"));
        }
    }

    // With the runner's only thread held, Get runs the task itself instead of
    // waiting for a thread that will not come.
    void getRunsAnUnstartedTaskItself()
    {
        Gate gate;
        TaskRunner runner(1);
        runner.Post([&] { gate.Hold(); });
        gate.WaitForHolders(1);
        TaskResult<std::thread::id> where = RunTask(runner, [] { return std::this_thread::get_id(); });
        QCOMPARE(where.Get(), std::this_thread::get_id());
        gate.Open();
    }

    // GetFromRunner leaves a task queued behind a busy thread to that thread,
    // and passes its exception on as Get does.
    void getFromRunnerWaitsForTheRunnersThread()
    {
        Gate gate;
        TaskRunner runner(1);
        std::thread::id runnerThread;
        runner.Post([&] {
            runnerThread = std::this_thread::get_id();
            gate.Hold();
        });
        gate.WaitForHolders(1);
        TaskResult<std::thread::id> where = RunTask(runner, [] { return std::this_thread::get_id(); });
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.Open();
        });
        QVERIFY(where.GetFromRunner() == runnerThread);
        opener.join();
        TaskResult<int> failure = RunTask(runner, []() -> int { throw std::runtime_error("no frame"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failure.GetFromRunner());
    }

    void aDroppedResultStillRuns()
    {
        std::atomic<int> ran = 0;
        {
            TaskRunner runner(1);
            (void)RunTask(runner, [&] { return ++ran; });
        }
        QCOMPARE(ran.load(), 1);
    }

    void parallelForCoversEveryItemOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("parallel");
        QTest::newRow("nothing") << 0 << 4;
        QTest::newRow("one item") << 1 << 4;
        QTest::newRow("fewer items than threads") << 3 << 8;
        QTest::newRow("many items") << 1000 << 4;
        QTest::newRow("on the calling thread") << 50 << 1;
    }
    void parallelForCoversEveryItemOnce()
    {
        QFETCH(int, count);
        QFETCH(int, parallel);
        TaskRunner runner(parallel);
        std::vector<int> runs(static_cast<size_t>(count), 0);
        std::vector<std::thread::id> threads(static_cast<size_t>(count));
        ParallelFor(runner, count, parallel, [&](int i) {
            ++runs[size_t(i)]; // each item is handed to one thread only
            threads[size_t(i)] = std::this_thread::get_id();
        });
        QCOMPARE(std::count(runs.begin(), runs.end(), 1), qsizetype(count));
        if (parallel == 1) {
            QCOMPARE(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), qsizetype(count));
            QCOMPARE(runner.Threads(), 0);
        }
    }

    // Items that wait for tasks of their own on the same small runner, as a
    // batch of page builds does: the waits run the tasks when no thread is
    // free, so the batch ends.
    void nestedWaitsEnd()
    {
        TaskRunner runner(2);
        std::vector<int> sums(64, 0);
        ParallelFor(runner, int(sums.size()), 3, [&](int i) {
            TaskResult<int> a = RunTask(runner, [i] { return i; });
            TaskResult<int> b = RunTask(runner, [i] { return 2 * i; });
            sums[size_t(i)] = a.Get() + b.Get();
        });
        for (int i = 0; i < int(sums.size()); ++i)
            QCOMPARE(sums[size_t(i)], 3 * i);
    }
};

QTEST_GUILESS_MAIN(TestTaskRunner)
#include "tst_task_runner.moc"
