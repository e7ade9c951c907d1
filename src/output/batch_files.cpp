#include "output/batch_files.h"

#include "jpeg/jpeg_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// ".NAME.fotavel-PID-NNNNNNNN.part": hidden, beside the target, and telling
// which process wrote it.
QString TemporaryPath(const QString& target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral(".%1.fotavel-%2-%3.part")
                             .arg(info.fileName())
                             .arg(getpid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    return info.dir().filePath(name);
}

const QRegularExpression& TemporaryName()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.fotavel-(\d+)-[0-9a-f]{8}\.part$)"));
    return pattern;
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Opens a folder and runs `sync` on it: fsync syncs its entry list, so that
// renames in it are on the disk; syncfs syncs the whole file system that
// holds it, once for every file of a group there.
bool SyncThrough(const QString& folder, int (*sync)(int))
{
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = sync(fd) == 0;
    close(fd);
    return synced;
}

} // namespace

BatchFiles::BatchFiles(Limits limits)
    : m_limits(limits)
{
}

BatchFiles::BatchFiles()
    : BatchFiles(Limits {})
{
}

BatchFiles::~BatchFiles()
{
    Finish();
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_committer.reset(); // runs CommitGroups to its end first
}

SaveResult BatchFiles::Write(const QString& path, const std::function<void(QIODevice&)>& write, Done done)
{
    const QString temporary = TemporaryPath(path);
    // O_EXCL: a name taken by anything at all is never written through.
    const int fd = open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return {QStringLiteral("Cannot create %1: %2").arg(path, ErrnoText())};
    QFile file;
    QString failure;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        failure = file.errorString();
    } else {
        try {
            write(file);
            if (file.error() != QFileDevice::NoError) {
                failure = file.errorString();
            } else if (!file.flush()) {
                // A flush that writes part of the buffer fails without the
                // system's reason; the next one tries the rest and fails with it.
                if (file.bytesToWrite() > 0)
                    file.flush();
                failure = file.errorString();
            } else {
                // The disk starts on the file now, so that the group's sync
                // finds little of it left to write.
                sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
            }
        } catch (const JpegError& e) {
            // A refused write surfaces as libjpeg's generic write error; the
            // device knows the real reason.
            failure = file.error() != QFileDevice::NoError ? file.errorString() : QString::fromUtf8(e.what());
        }
        file.close();
    }
    if (!failure.isEmpty()) {
        QFile::remove(temporary);
        return {QStringLiteral("Cannot write %1: %2").arg(path, failure)};
    }

    {
        const std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_group.empty())
            m_groupStart = now;
        m_group.push_back({temporary, path, std::move(done)});
        if (int(m_group.size()) >= m_limits.groupFiles || now - m_groupStart >= m_limits.groupTime) {
            m_full.push_back(std::move(m_group));
            m_group.clear();
            StartCommitterLocked();
        }
    }
    m_changed.notify_all();
    return {};
}

void BatchFiles::CloseGroup()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_group.empty())
            return;
        m_full.push_back(std::move(m_group));
        m_group.clear();
        StartCommitterLocked();
    }
    m_changed.notify_all();
}

void BatchFiles::StartCommitterLocked()
{
    if (m_committer)
        return;
    m_committer = std::make_unique<TaskRunner>(1);
    m_committer->Post([this] { CommitGroups(); });
}

void BatchFiles::WaitForGroups()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_full.empty() && !m_committing; });
}

void BatchFiles::Finish()
{
    std::vector<Pending> rest;
    {
        std::unique_lock lock(m_mutex);
        rest.swap(m_group);
        m_changed.wait(lock, [&] { return m_full.empty() && !m_committing; });
    }
    if (!rest.empty())
        Commit(std::move(rest));
}

void BatchFiles::CommitGroups()
{
    for (;;) {
        std::vector<Pending> group;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_full.empty() || m_stop; });
            if (m_full.empty())
                return;
            // Every group closed while the last one was being put in place
            // goes in at once: one sync for all of them, so that a disk
            // slower than the batch does not leave a queue of syncs behind.
            group = std::move(m_full.front());
            m_full.pop_front();
            for (; !m_full.empty(); m_full.pop_front())
                std::move(m_full.front().begin(), m_full.front().end(), std::back_inserter(group));
            m_committing = true;
        }
        Commit(std::move(group));
        {
            const std::lock_guard lock(m_mutex);
            m_committing = false;
        }
        m_changed.notify_all();
    }
}

void BatchFiles::Commit(std::vector<Pending> group)
{
    const auto folderOf = [](const Pending& file) { return QFileInfo(file.target).absolutePath(); };
    QSet<QString> folders;
    for (const Pending& file : group)
        folders.insert(folderOf(file));
    QString syncFailure;
    for (const QString& folder : folders) {
        if (!SyncThrough(folder, syncfs))
            syncFailure = ErrnoText();
    }
    std::vector<SaveResult> results(group.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
        const Pending& file = group[i];
        // A file not known to be on the disk never replaces its target.
        if (!syncFailure.isEmpty())
            results[i].error = QStringLiteral("Cannot write %1: %2").arg(file.target, syncFailure);
        else if (std::rename(QFile::encodeName(file.temporary).constData(), QFile::encodeName(file.target).constData())
            != 0)
            results[i].error = QStringLiteral("Cannot write %1: %2").arg(file.target, ErrnoText());
        if (!results[i].ok())
            QFile::remove(file.temporary);
    }
    for (const QString& folder : folders) {
        if (SyncThrough(folder, fsync))
            continue;
        const QString reason = ErrnoText();
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (results[i].ok() && folderOf(group[i]) == folder)
                results[i].error = QStringLiteral("Cannot sync the folder of %1: %2").arg(group[i].target, reason);
        }
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (group[i].done)
            group[i].done(results[i]);
    }
}

void RemoveStaleBatchFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList hidden = dir.entryList({QStringLiteral(".*.fotavel-*.part")}, QDir::Files | QDir::Hidden);
    for (const QString& name : hidden) {
        const QRegularExpressionMatch match = TemporaryName().match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        // Only a writer that is gone: kill(pid, 0) fails with ESRCH.
        if (ok && pid > 0 && pid != getpid() && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(name));
    }
}
