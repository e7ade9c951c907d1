/*
 * Fills three Qt controls from the file system: the files of a folder that match a mask, a folder
 * with its ancestors and subfolders, and the user's places with the mounted volumes. Each entry
 * carries its full path as item data, so labels can be indented or translated while signals and
 * lookups use the path. Folder paths are made absolute and cleaned before they are stored, which
 * lets plain string comparison decide whether two are the same. Refilling blocks the control's own
 * signals.
 */
#include "widgets/file_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

namespace {

constexpr int kPathRole = Qt::UserRole;

// Case-insensitive order, with a case-sensitive tie-break so that the order
// is the same on every run.
bool NameLess(const QString& a, const QString& b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QStringList SortedEntries(const QString& directory, const QStringList& nameFilters, QDir::Filters filters)
{
    // QDir takes an empty path as the current directory. This keeps a FileListBox empty when its
    // mask is set before its directory.
    if (directory.isEmpty()) {
        return {};
    }
    const QDir dir(directory);
    QStringList names = dir.entryList(nameFilters, filters, QDir::NoSort);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

QStringList MaskPatterns(const QString& mask)
{
    return mask.split(u';', Qt::SkipEmptyParts);
}

QString CleanDirectory(const QString& directory)
{
    return QDir::cleanPath(QDir(directory).absolutePath());
}

} // namespace

bool MatchesMask(const QString& mask, const QString& fileName)
{
    return QDir::match(MaskPatterns(mask), fileName);
}

QString JoinPath(const QString& directory, const QString& fileName)
{
    // The root already ends in a slash: "/" and "usr" give "/usr", not "//usr".
    return directory.endsWith(QLatin1Char('/')) ? directory + fileName : directory + QLatin1Char('/') + fileName;
}

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void FileListBox::SetDirectory(const QString& directory)
{
    m_directory = CleanDirectory(directory);
    Reread();
}

void FileListBox::SetMask(const QString& mask)
{
    m_mask = mask;
    Reread();
}

void FileListBox::Reread()
{
    // Blocks only the list's own signals; its model still tells the view about the new items. The
    // refill ends with no current row.
    const QSignalBlocker blocker(this);
    clear();
    const QStringList names = SortedEntries(m_directory, MaskPatterns(m_mask), QDir::Files);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, this);
        item->setData(kPathRole, JoinPath(m_directory, name));
    }
    setCurrentRow(-1);
}

QString FileListBox::ItemPath(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry != nullptr ? entry->data(kPathRole).toString() : QString();
}

void FileListBox::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so that the current row is already the pressed one when Click is
    // raised.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr) {
        emit Click();
    }
}

void FileListBox::keyPressEvent(QKeyEvent* event)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) {
        emit Click();
    }
}

DirectoryListBox::DirectoryListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The path is passed on as a string of its own, because SetDirectory refills the list and
    // thereby deletes the item.
    connect(this, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { SetDirectory(item->data(kPathRole).toString()); });
}

void DirectoryListBox::SetDirectory(const QString& directory)
{
    const QString cleaned = CleanDirectory(directory);
    if (!QFileInfo(cleaned).isDir()) {
        return;
    }
    // The same folder is read again, which picks up new subfolders, but raises no signal. For a
    // new one the signal comes after Fill, so receivers find the list up to date.
    const bool changed = cleaned != m_directory;
    m_directory = cleaned;
    Fill();
    if (changed) {
        emit DirectoryChanged(m_directory);
    }
}

void DirectoryListBox::Fill()
{
    const QSignalBlocker blocker(this);
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // Depth is shown by leading spaces in the label: "/srv/data" gives "/", "srv" after 2 spaces,
    // "data" after 4 and its subfolders after 6.
    const QString indentStep = QStringLiteral("  ");

    // The ancestors: "/", then every component down to the folder itself.
    QStringList parts = m_directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto* root = new QListWidgetItem(open, path, this);
    root->setData(kPathRole, path);
    QString indent;
    for (const QString& part : parts) {
        indent += indentStep;
        path = JoinPath(path, part);
        auto* item = new QListWidgetItem(open, indent + part, this);
        item->setData(kPathRole, path);
    }
    // Has to come before the subfolders are added, while the last row is still the folder itself.
    setCurrentRow(count() - 1);

    indent += indentStep;
    for (const QString& name : SortedEntries(m_directory, {}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        auto* item = new QListWidgetItem(closed, indent + name, this);
        item->setData(kPathRole, JoinPath(m_directory, name));
    }
}

DriveComboBox::DriveComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    Refresh();
    // activated is raised by the user's choice only, so setCurrentIndex in ShowDriveOf does not
    // raise DriveChanged.
    connect(this, &QComboBox::activated, this, [this](int index) { emit DriveChanged(itemData(index).toString()); });
}

void DriveComboBox::Refresh()
{
    const QSignalBlocker blocker(this);
    clear();
    QStringList seen;
    auto add = [this, &seen](const QString& label, const QString& path) {
        const QString cleaned = CleanDirectory(path);
        // The empty test looks at path, since CleanDirectory turns an empty path into the current
        // directory. Places are added before volumes, so a folder that is both keeps the place's
        // label.
        if (path.isEmpty() || seen.contains(cleaned) || !QFileInfo(cleaned).isDir()) {
            return;
        }
        seen << cleaned;
        addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), label, cleaned);
    };
    const QStandardPaths::StandardLocation places[] = {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation,
        QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation};
    for (const auto place : places) {
        const QString path = QStandardPaths::writableLocation(place);
        add(QStandardPaths::displayName(place), path);
    }
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) {
            continue;
        }
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // The two-argument arg fills both markers in one pass, so a "%2" inside a volume's name
        // stays as it is.
        add(name == root ? root : QStringLiteral("%1 (%2)").arg(name, root), root);
    }
}

void DriveComboBox::ShowDriveOf(const QString& directory)
{
    const QString cleaned = CleanDirectory(directory);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString path = itemData(i).toString();
        // Joining with an empty name adds the closing slash, so "/home/ab" does not count as
        // inside "/home/a". For "/home/a/pics" both "/" and "/home/a" hold it, and the longer path
        // wins. If none does, the index -1 clears the choice.
        const bool holds = cleaned == path || cleaned.startsWith(JoinPath(path, QString()));
        if (holds && path.size() > bestLength) {
            best = i;
            bestLength = path.size();
        }
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(best);
}
