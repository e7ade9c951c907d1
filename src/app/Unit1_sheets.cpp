// Handlers of the multi-photo sheet buttons. A sheet is built photo by photo
// from the event loop: each turn places the photos whose decodes are done
// (within a frame's time), repaints the view and returns, so the window keeps
// painting while worker threads decode ahead. While a sheet builds, the
// window takes no input (the busy cursor shows and a bar tells the progress):
// no other command can clear the page or change the file list under it.

#include "app/Unit1.h"

#include "app/busy_cursor.h"
#include "compose/page.h"
#include "pages/border.h"
#include "pages/sheet_builder.h"
#include "widgets/ImgView.h"
#include "widgets/file_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

// One sheet in progress: the builder, the file list as it stood when the
// sheet started, the progress bar and the input guard. A child of the
// window, so it goes with it. As the builder's progress it moves the file
// list's selection onto each photo placed and wakes the event loop when a
// decode is done.
class SheetRun : public QObject, public BuildProgress {
public:
    SheetRun(TForm1* form, SheetRequest request)
        : QObject(form)
        , m_form(form)
        , m_files(request.files)
        , m_directory(form->FileListBox1->Directory())
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_form->StepSheet(); });
        builder = std::make_unique<SheetBuilder>(std::move(request), form->CurrentPage(), this);

        progress = new QProgressBar(form->ImgView->viewport());
        progress->setObjectName(QStringLiteral("sheetProgress"));
        progress->setRange(0, builder->Walk().photoCount);
        progress->setValue(0);
        progress->setFormat(QStringLiteral("%v / %m"));
        progress->setFixedWidth(160);
        progress->adjustSize();
        // In the bottom-left corner of the view, clear of the splash title.
        progress->move(8, form->ImgView->viewport()->height() - progress->height() - 8);
        progress->show();

        qApp->installEventFilter(this);
    }

    ~SheetRun() override { Finish(); }

    // Stops the workers (none may post to this object once it is gone),
    // lets input through again and removes the bar. The busy cursor stays
    // until the sheet is shown.
    void Finish()
    {
        builder.reset();
        qApp->removeEventFilter(this);
        delete progress.data();
    }

    void Kick()
    {
        if (!m_timer.isActive())
            m_timer.start();
    }

    void PhotoPlaced(int fileIndex) override
    {
        m_form->FileListBox1->setCurrentRow(fileIndex);
        placed = true;
    }

    // Worker threads wake the event loop when a photo is ready; a call
    // posted to this object is dropped if it is gone by then.
    void WorkReady() override
    {
        QMetaObject::invokeMethod(
            this, [this] { Kick(); }, Qt::QueuedConnection);
    }

    // The file list still shows the files the sheet started with.
    bool FileListUnchanged() const
    {
        const FileListBox* list = m_form->FileListBox1;
        if (list->Directory() != m_directory || list->count() != m_files.size())
            return false;
        for (int i = 0; i < list->count(); ++i) {
            if (list->ItemPath(i) != m_files[i])
                return false;
        }
        return true;
    }

    BusyCursor& Busy() { return m_busy; }

    std::unique_ptr<SheetBuilder> builder;
    // Lives in the view, which may go first when the window closes mid-sheet.
    QPointer<QProgressBar> progress;
    bool placed = false; // a photo was placed since the last repaint

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Input for this window waits out the sheet; paints, exposes and
        // timers go on.
        if (IsUserInput(event->type()) && watched->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(watched)->window();
            if (w == m_form || (w && w->parentWidget() && w->parentWidget()->window() == m_form))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1* m_form;
    const QStringList m_files;
    const QString m_directory;
    QTimer m_timer;
    BusyCursor m_busy;
};

void TForm1::SpeedButton8Click()
{
    StartSheet(SheetShape::TwoUp());
}

void TForm1::SpeedButton1Click(QObject* sender)
{
    // The button's tag is the grid size and the decode scale's denominator.
    const int n = ControlTag(sender);
    if (n == 2 || n == 4 || n == 8)
        StartSheet(SheetShape::Grid(n));
}

void TForm1::StartSheet(SheetShape shape)
{
    if (m_sheetRun || FileListBox1->count() == 0)
        return;
    if (FileListBox1->currentRow() < 0)
        FileListBox1->setCurrentRow(0);

    SheetRequest request;
    request.shape = shape;
    for (int i = 0; i < FileListBox1->count(); ++i)
        request.files << FileListBox1->ItemPath(i);
    request.selected = FileListBox1->currentRow();
    // After a sheet stopped on a photo that could not be read, the next press
    // goes on past it, as it goes on past a full sheet; past the last file it
    // starts again at the first.
    if (!m_sheetFailedPath.isEmpty() && FileListBox1->FileName() == m_sheetFailedPath)
        ++request.selected;
    m_sheetFailedPath.clear();
    ShowPageNote({});
    request.autoBorder = CheckBox4->isChecked();
    request.borderSpin = ud1->value();
    request.fill = CurrentBorderFill();
    request.decodeThreads = std::max(1, QThread::idealThreadCount());
    m_sheetRun = new SheetRun(this, std::move(request));
    ShowPageCleared();
    m_sheetRun->Kick();
}

void TForm1::StepSheet()
{
    SheetRun* run = m_sheetRun;
    if (!run)
        return;
    try {
        if (!run->FileListUnchanged()) {
            // Something else changed the list: the indexes no longer name the
            // sheet's files. The sheet stops with what it has placed.
            EndSheet(run->builder->Result(), false);
            return;
        }
        // Only what is ready: the window never waits for a decode; each
        // finished decode wakes it again.
        QElapsedTimer clock;
        clock.start();
        while (run->builder->StepReady()) {
            run->builder->Step();
            if (run->builder->Finished()) {
                EndSheet(run->builder->Result(), true);
                return;
            }
            if (clock.elapsed() >= sheetTurnMs)
                break;
        }
        if (run->placed) {
            run->placed = false;
            UpdateLayerRows();
            // The bar would repaint at once, and with it the whole window;
            // one repaint paints the view, the rows and the bar together.
            run->progress->setUpdatesEnabled(false);
            run->progress->setValue(run->builder->Result().photosPlaced);
            run->progress->setUpdatesEnabled(true);
            ImgView->viewport()->repaint();
        }
        if (run->builder->StepReady())
            run->Kick();
    } catch (const std::exception& e) {
        // Not a photo that failed to decode (those end the sheet with their
        // message) but the unexpected, such as running out of memory.
        SheetResult stopped = run->builder->Result();
        stopped.message = QString::fromLocal8Bit(e.what());
        EndSheet(stopped, false);
    }
}

void TForm1::EndSheet(SheetResult result, bool moveSelection)
{
    SheetRun* run = m_sheetRun;
    m_sheetRun = nullptr;
    run->Finish();
    if (moveSelection && result.selection >= 0)
        FileListBox1->setCurrentRow(result.selection);
    if (result.failure)
        m_sheetFailedPath = result.failure->path;
    QStringList notes;
    for (const QString& photo : result.truncatedFiles)
        notes << TruncatedPhotoNote(photo, true);
    ShowPageNote(notes.join(QLatin1Char('\n')));
    ShowBuiltPage(result, run->Busy());
    // This may run inside the run's own timer signal: it goes once that is over.
    run->deleteLater();
}
