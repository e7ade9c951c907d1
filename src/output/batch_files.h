#pragma once

// Files written by a batch, put in place in groups with one sync each.
//
// Each file is written whole to a temporary file beside its target
// (".NAME.fotavel-PID-NNNNNNNN.part") and left there. Every `groupFiles`
// files, or once the group's first file is `groupTime` old, and at Finish,
// the file system is synced once (syncfs), the group's temporary files are
// renamed over their targets and the folders they are in are synced, on a
// thread of the batch's own while the batch goes on writing. Groups closed
// while that thread was busy are put in place together, with one sync.
// So a target is only ever replaced by a complete file that is on the disk,
// a killed batch leaves no partial file under a target's name (it loses at
// most the files not yet put in place), and no file costs a flush of its
// own.
//
// The groups are small so that the disk works beside the batch: what is
// left for Finish is the last few files, not every file waiting on one sync
// and on the freeing of the files they replace.

#include "output/jpeg_save.h"
#include "tasks/task_runner.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QIODevice;

class BatchFiles {
public:
    struct Limits {
        int groupFiles = 4;
        std::chrono::milliseconds groupTime {100};
    };

    explicit BatchFiles(Limits limits);
    BatchFiles();
    // Finishes what is pending.
    ~BatchFiles();
    BatchFiles(const BatchFiles&) = delete;
    BatchFiles& operator=(const BatchFiles&) = delete;

    // Writes what `write` produces to a temporary file beside `path`; a
    // failure (of the file or of `write`, which throws JpegError) gives its
    // reason and leaves nothing behind. A written file is put in place with
    // its group, on the batch's own thread, and `done` then says how that
    // went. Safe from any thread.
    using Done = std::function<void(const SaveResult&)>;
    SaveResult Write(const QString& path, const std::function<void(QIODevice&)>& write, Done done);

    // Returns once every complete group is in place and its `done` have run;
    // the group being gathered waits on.
    void WaitForGroups();
    // Closes the group being gathered: the batch's thread puts it in place
    // while the caller goes on. Finish waits for it.
    void CloseGroup();
    // Puts every pending file in place; returns once their `done` have run.
    void Finish();

private:
    struct Pending {
        QString temporary;
        QString target;
        Done done;
    };
    static void Commit(std::vector<Pending> group);
    void CommitGroups();
    void StartCommitterLocked();

    const Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Pending> m_group; // being gathered
    std::chrono::steady_clock::time_point m_groupStart;
    std::deque<std::vector<Pending>> m_full; // waiting for the committing thread
    bool m_committing = false; // the committing thread is at a group
    bool m_stop = false;
    // One thread of the batch's own, which CommitGroups keeps for as long as
    // the batch lasts (it waits for groups), started with the first full group.
    std::unique_ptr<TaskRunner> m_committer;
};

// Removes the temporary files that batches killed before they finished left
// in `folder`: those named as BatchFiles names them, by a process that no
// longer runs. Files of a batch still running there are left alone.
void RemoveStaleBatchFiles(const QString& folder);
