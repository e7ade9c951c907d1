/*
 * Each thread sleeps on one condition variable until the queue has a task, pops the oldest under
 * the mutex and runs it with the mutex released, so tasks can overlap and can post others.
 * ParallelFor adds a shared counter on top, which the caller and its helpers draw items from.
 */
#include "tasks/task_runner.h"

#include <algorithm>
#include <atomic>

TaskRunner::TaskRunner(int maxThreads)
    : m_maxThreads(std::max(1, maxThreads))
{
}

TaskRunner::~TaskRunner()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, which the threads need to drain the queue and leave.
    for (std::thread& thread : m_threads)
        thread.join();
}

void TaskRunner::Post(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
        // The new task is already counted: with one idle thread and two tasks queued, 1 < 2 makes
        // another thread.
        if (m_idle < static_cast<int>(m_queue.size()) && static_cast<int>(m_threads.size()) < m_maxThreads)
            m_threads.emplace_back([this] { Work(); });
    }
    m_wake.notify_one();
}

int TaskRunner::Threads() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_threads.size());
}

void TaskRunner::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        --m_idle;
        // Stopping, the queue is run empty first.
        if (m_queue.empty())
            return;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        task();
        task = nullptr; // what the task held goes before the thread waits again
        lock.lock();
    }
}

TaskRunner& TaskRunner::Shared()
{
    static TaskRunner runner(kHelpersPerCore * std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    return runner;
}

void ParallelFor(TaskRunner& runner, int count, int parallel, const std::function<void(int)>& work)
{
    std::atomic<int> next = 0;
    const auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
        return true;
    };
    std::vector<TaskResult<bool>> helpers;
    for (int t = 1; t < std::min(parallel, count); ++t)
        helpers.push_back(RunTask(runner, worker));
    worker();
    // Get runs a helper no thread has started, which finds the counter used up. Waiting also keeps
    // `next` and `work`, captured by reference, alive for running helpers.
    for (TaskResult<bool>& helper : helpers)
        helper.Get();
}
