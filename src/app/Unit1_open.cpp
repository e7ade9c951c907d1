// Opening a photo or a folder from outside the window: the command line's
// argument and files dropped from a file manager.

#include "app/Unit1.h"

#include "widgets/file_lists.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The photos the file list shows: its mask, any case.
bool IsListedPhoto(const QFileInfo& file)
{
    return file.isFile() && MatchesMask(kPhotoMask, file.fileName());
}

// The one local file or folder a drag carries; empty for anything else
// (several files, a remote address, text).
QString DroppedPath(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

bool TForm1::CanOpen(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && (info.isDir() || IsListedPhoto(info));
}

bool TForm1::OpenPath(const QString& path)
{
    if (!CanOpen(path))
        return false;
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // The file list and the drive list follow the directory list; on the
    // same folder the file list reads it again for photos added since.
    const QString before = DirectoryListBox2->Directory();
    DirectoryListBox2->SetDirectory(folder);
    if (DirectoryListBox2->Directory() == before)
        FileListBox1->Reread();
    if (info.isDir())
        return true;
    for (int row = 0; row < FileListBox1->count(); ++row) {
        if (FileListBox1->item(row)->text() == info.fileName()) {
            FileListBox1->setCurrentRow(row);
            FileListBox1Click();
            return true;
        }
    }
    return false;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (CanOpen(DroppedPath(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (OpenPath(DroppedPath(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}
