#pragma once

// Work over many files on several threads, with a progress line on a
// terminal.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// "[done/total] name" on standard error, rewritten in place, when standard
// error is a terminal; silent otherwise, so scripts see results only.
class Progress {
public:
    explicit Progress(int total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // One more item is finished; safe from any thread.
    void Done(const std::string& name);
    // `done` items are finished, the last of them `name`.
    void At(int done, const std::string& name);
    // Prints a message on standard error on a line of its own, the progress
    // line shown again below it.
    void Message(std::string_view text);
    // Ends the progress line, so that what follows starts on a new line.
    void End();

private:
    void Show();

    std::mutex m_mutex;
    const int m_total;
    int m_done = 0;
    std::string m_name; // the last item finished
    bool m_shown = false; // a progress line stands unfinished on the terminal
    const bool m_enabled;
};

// Runs work(0) .. work(count - 1), each once, on `jobs` threads (the calling
// thread among them); returns when all are done. Items are handed out in
// order, and freed page-sized bitmaps are kept for reuse by as many builds as
// run at once. `work` must not throw.
void RunParallel(int count, int jobs, const std::function<void(int)>& work);

// The number of threads --jobs means by default: every processor the
// process may use (its CPU affinity and its control group's quota).
int DefaultJobs();
