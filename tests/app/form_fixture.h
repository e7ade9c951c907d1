#pragma once

// Window tests: the main window created as the program creates it, with a
// start-up directory of the test's making.
//
//     QTemporaryDir dir;
//     WriteTestJpeg(dir.filePath("a.jpg"), {40, 30}, Qt::red);
//     FormFixture f(dir.path());
//     f.form->FileListBox1->setCurrentRow(0);
//
// The start-up directory is the current directory when the window is made,
// so the fixture changes it first (and restores it when it goes). Every
// window starts on the same day, kFixtureToday, not on the clock's.

#include "app/Unit1.h"
#include "widgets/file_lists.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <memory>

// Writes a small JPEG picture of one colour (a photo, a *.frm or *.ttl file:
// the name decides, the content is JPEG either way). Returns false on failure.
inline bool WriteTestJpeg(const QString& path, QSize size, const QColor& color, int quality = 90)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    return picture.save(path, "JPG", quality);
}

// Writes bytes as they are (for files that must not be readable pictures).
inline bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The day every test window starts on (a Wednesday).
inline const QDate kFixtureToday(2025, 9, 17);

class FormFixture {
public:
    // Creates the window with `startupDir` as the start-up directory and
    // waits until its file list holds the directory's photos. With `show`
    // the window is shown and exposed, as a user would see it.
    explicit FormFixture(const QString& startupDir, bool show = false)
        : m_previousDir(QDir::currentPath())
    {
        QDir::setCurrent(startupDir);
        form = std::make_unique<TForm1>(nullptr, kFixtureToday);
        if (show) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        }
        WaitForFileList();
    }

    ~FormFixture()
    {
        form.reset();
        QDir::setCurrent(m_previousDir);
    }

    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    // Waits until the file list shows the start-up directory's photos. The
    // list reads its directory when told to, so this returns at once today;
    // tests call it so that they stay right if reading ever becomes
    // asynchronous.
    void WaitForFileList()
    {
        const QString dir = QDir::cleanPath(QDir::currentPath());
        const int expected
            = int(QDir(dir).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files).size());
        QTRY_COMPARE(form->FileListBox1->Directory(), dir);
        QTRY_COMPARE(form->FileListBox1->count(), expected);
    }

    // A control by its designer name.
    template <class T> T* Control(const char* name) const { return form->findChild<T*>(QString::fromLatin1(name)); }

    std::unique_ptr<TForm1> form;

private:
    QString m_previousDir;
};
