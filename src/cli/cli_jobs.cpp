#include "cli/cli_jobs.h"

#include "cli/cli_args.h"
#include "cli/cli_budget.h"
#include "raster/bitmap_memory.h"
#include "tasks/task_runner.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

Progress::Progress(int total)
    : m_total(total)
    , m_enabled(isatty(STDERR_FILENO) == 1)
{
}

Progress::~Progress()
{
    End();
}

void Progress::Done(const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    ++m_done;
    m_name = name;
    Show();
}

void Progress::At(int done, const std::string& name)
{
    const std::lock_guard lock(m_mutex);
    m_done = done;
    m_name = name;
    Show();
}

void Progress::Message(std::string_view text)
{
    const std::lock_guard lock(m_mutex);
    // \r\x1b[K takes the progress line away; the message goes in its place.
    if (m_shown)
        std::fputs("\r\x1b[K", stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    if (m_shown)
        Show();
}

void Progress::End()
{
    const std::lock_guard lock(m_mutex);
    if (m_shown)
        std::fputs("\n", stderr);
    m_shown = false;
}

void Progress::Show()
{
    if (!m_enabled)
        return;
    m_shown = true;
    // \x1b[K clears what a longer earlier name left on the line.
    std::fprintf(stderr, "\r[%d/%d] %s\x1b[K", m_done, m_total, EscapePath(m_name).c_str());
    std::fflush(stderr);
}

void RunParallel(int count, int jobs, const std::function<void(int)>& work)
{
    const int parallel = std::max(1, std::min(jobs, count));
    // Each build frees the same few page-sized bitmaps its successor needs.
    SetBitmapReuseForBuilds(parallel);
    // The builds have threads of their own, apart from TaskRunner::Shared(),
    // whose helpers they wait for.
    TaskRunner builds(parallel - 1);
    ParallelFor(builds, count, parallel, work);
}

int DefaultJobs()
{
    return ProcessCpuCount();
}
