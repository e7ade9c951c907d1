#pragma once

// The one way Fotavel runs work off the calling thread: a runner of a few
// threads taking tasks from one queue, results handed back through
// TaskResult, and ParallelFor for a batch over many items.
//
// Built on std::thread, std::mutex and std::condition_variable only, so
// ThreadSanitizer sees every hand-over (Qt's thread pool synchronises inside
// the uninstrumented Qt library, where it cannot).

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

class TaskRunner {
public:
    // Up to `maxThreads` threads (at least one). A thread is made when a task
    // finds none idle, and stays until the runner goes, so the memory a task
    // freed is there for the next one.
    explicit TaskRunner(int maxThreads);
    // Runs every task still queued, then ends the threads.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Queues `task`, to run on one of the runner's threads. A task must not
    // throw (TaskResult carries a task's exception back instead).
    void Post(std::function<void()> task);

    int MaxThreads() const { return m_maxThreads; }
    // The threads made so far.
    int Threads() const;

    // The runner the page builders share for the steps they run beside
    // their own thread (decoding, preparing the canvas, flattening ahead of
    // the encoder), for the whole life of the process: kHelpersPerCore per
    // core, so builds running side by side never wait for each other's
    // helpers. A task on it may wait for its own thread's progress, never
    // for another task queued on it.
    static TaskRunner& Shared();
    static constexpr int kHelpersPerCore = 3;

private:
    void Work();

    const int m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    int m_idle = 0; // threads waiting for a task
    bool m_stop = false;
};

// The result of a task run through RunTask: Get waits for it. A task that no
// thread has started yet when Get is called runs on the thread that calls
// Get, so waiting never depends on a free thread of the runner.
template <typename T> class TaskResult {
public:
    TaskResult() = default;

    bool Valid() const { return m_state != nullptr; }

    // Returns once the task has run, whatever its outcome; the result stays
    // for Get.
    void Wait() const { Finish(*m_state); }

    // The task's value, or its exception rethrown. Once only.
    T Get()
    {
        const std::shared_ptr<State> state = std::move(m_state);
        Finish(*state);
        return Take(*state);
    }
    // Get, but the task always runs on a thread of its runner, however long
    // it waits there: for work that gains from the runner's own threads (their
    // font engines, say) and a runner whose tasks never wait for anything.
    T GetFromRunner()
    {
        const std::shared_ptr<State> state = std::move(m_state);
        std::unique_lock lock(state->mutex);
        state->finished.wait(lock, [&] { return state->done; });
        lock.unlock();
        return Take(*state);
    }

private:
    template <typename Function> friend auto RunTask(TaskRunner& runner, Function function);

    struct State {
        std::function<T()> work;
        std::mutex mutex;
        std::condition_variable finished;
        bool claimed = false; // a thread has taken the work
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };

    static void Execute(State& state)
    {
        try {
            state.value.emplace(state.work());
        } catch (...) {
            state.error = std::current_exception();
        }
        state.work = nullptr; // what the work holds goes on this thread
        {
            const std::lock_guard lock(state.mutex);
            state.done = true;
        }
        state.finished.notify_all();
    }

    static T Take(State& state)
    {
        if (state.error)
            std::rethrow_exception(state.error);
        return std::move(*state.value);
    }
    // Runs the work here unless a thread has taken it, then waits for it.
    static void Finish(State& state)
    {
        std::unique_lock lock(state.mutex);
        if (!state.claimed) {
            state.claimed = true;
            lock.unlock();
            Execute(state);
            lock.lock();
        }
        state.finished.wait(lock, [&] { return state.done; });
    }

    // Runs the work unless Get or Wait has taken it already.
    static void RunQueued(const std::shared_ptr<State>& state)
    {
        {
            const std::lock_guard lock(state->mutex);
            if (state->claimed)
                return;
            state->claimed = true;
        }
        Execute(*state);
    }

    std::shared_ptr<State> m_state;
};

// Runs function() on `runner`; the result comes through the TaskResult (which
// may be dropped: the task still runs). `function` returns a value.
template <typename Function> auto RunTask(TaskRunner& runner, Function function)
{
    using T = std::invoke_result_t<Function&>;
    static_assert(!std::is_void_v<T>, "a task run through RunTask returns a value");
    TaskResult<T> result;
    result.m_state = std::make_shared<typename TaskResult<T>::State>();
    result.m_state->work = std::move(function);
    runner.Post([state = result.m_state] { TaskResult<T>::RunQueued(state); });
    return result;
}

// Runs work(0) .. work(count - 1), each once, on up to `parallel` threads at
// once: the calling thread and tasks of `runner`. Items are handed out in
// order; returns when all are done. `work` must not throw.
void ParallelFor(TaskRunner& runner, int count, int parallel, const std::function<void(int)>& work);
