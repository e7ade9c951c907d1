#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

// The three linked folder controls of the "Run" tab: a drive list (the
// user's places and the mounted volumes: there are no drive letters), a
// directory list of the chosen folder, and a file list of that folder. Each
// reads the file system synchronously when told to, so its entries are
// complete as soon as the call returns.

// Joins a directory and a file name with exactly one "/" between them, also
// when the directory already ends with one (the root).
QString JoinPath(const QString& directory, const QString& fileName);

// True when a file name matches a file list's mask (see FileListBox).
bool MatchesMask(const QString& mask, const QString& fileName);

// The files of a directory that match a mask such as "*.jpg", or any of
// several masks separated by ";" ("*.jpg;*.jpeg"), matched case-insensitively
// and sorted by name case-insensitively.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString Directory() const { return m_directory; }
    // Sets the directory and re-reads it; no entry is selected afterwards.
    void SetDirectory(const QString& directory);
    QString Mask() const { return m_mask; }
    // Sets the mask and re-reads the directory.
    void SetMask(const QString& mask);
    // Re-reads the directory with the current mask; no entry is selected.
    void Reread();

    // The full path of entry `row` (empty when out of range).
    QString ItemPath(int row) const;
    // The full path of the selected entry (empty when none is selected).
    QString FileName() const { return ItemPath(currentRow()); }

signals:
    // The user clicked an entry or moved the selection with the keyboard.
    // Selections made by code do not raise it.
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_directory;
    QString m_mask = QStringLiteral("*.*");
};

// The folder being browsed: its ancestors from the root down, each indented
// one step more, then its sub-directories. Activating an entry (double
// click or Enter) opens that folder.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString Directory() const { return m_directory; }
    // Opens a folder; raises DirectoryChanged when it differs from the
    // current one.
    void SetDirectory(const QString& directory);

signals:
    void DirectoryChanged(const QString& directory);

private:
    void Fill();

    QString m_directory;
};

// The user's places (home, desktop, pictures, ...) and the mounted volumes.
// Choosing one raises DriveChanged with its path.
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // Re-reads the places and volumes.
    void Refresh();
    QString Drive() const { return currentData().toString(); }
    // Shows the entry that holds `directory` (the longest matching path),
    // without raising DriveChanged.
    void ShowDriveOf(const QString& directory);

signals:
    void DriveChanged(const QString& path);
};
