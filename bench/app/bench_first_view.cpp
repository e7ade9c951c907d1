// The window's first view of a photo, end to end: a click in the real main
// window's file list (offscreen) to the first paint of the view showing the
// new page, beside one full decode of the same photo. The clicks go back and
// forth between two names of the photo, so that every click builds a page.
//
//   FOTAVEL_PHOTOS=/path/to/photos fotavel-bench --benchmark_filter=FirstView

#include "bench_photos.h"

#include "app/Unit1.h"
#include "jpeg/jpeg_decoder.h"
#include "widgets/ImgView.h"
#include "widgets/file_lists.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString SamplePhoto(const benchmark::State& state)
{
    return BenchPhotos(state.range(0) == 6000 ? QStringLiteral("big-6000x4000.jpg") : QStringLiteral("p01.jpg"))
        .value(0);
}

// Counts the view's paints, so that the first one after a click can be waited for.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

void BM_WindowFirstView(benchmark::State& state)
{
    const QString photo = SamplePhoto(state);
    // The window's file dialogs watch the parent of the folder they start
    // in: a folder of the benchmark's own, so that other programs' files
    // coming and going in the system's temporary folder do not have them
    // list it again in the middle of a measurement.
    QTemporaryDir parent;
    const QDir dir(parent.filePath(QStringLiteral("photos")));
    if (photo.isEmpty() || !parent.isValid() || !QDir().mkdir(dir.path()) || !QFile::link(photo, dir.filePath("a.jpg"))
        || !QFile::link(photo, dir.filePath("b.jpg"))) {
        state.SkipWithError("sample photos not found");
        return;
    }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // the window lists its start-up directory
    auto form = std::make_unique<TForm1>(nullptr, QDate(2025, 9, 17));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()) || form->FileListBox1->count() != 2) {
        state.SkipWithError("the window did not come up");
        return;
    }
    QWidget* list = form->FileListBox1->viewport();
    QWidget* view = form->ImgView->viewport();
    PaintCounter counter;
    view->installEventFilter(&counter);
    int row = 0;
    for (auto _ : state) {
        const QPoint at = form->FileListBox1->visualItemRect(form->FileListBox1->item(row)).center();
        const int before = counter.paints;
        // The click builds the page; the paint that shows it comes from the
        // event loop, and is over once processEvents returns after it.
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, at);
        while (counter.paints == before)
            QApplication::processEvents(QEventLoop::AllEvents);
        row = 1 - row;
    }
    view->removeEventFilter(&counter);
    form.reset();
    QDir::setCurrent(previous);
}
BENCHMARK(BM_WindowFirstView)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFirstViewDecode(benchmark::State& state)
{
    const QString photo = SamplePhoto(state);
    if (photo.isEmpty()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    JpegDecoder decoder;
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.DecodeFile(photo).constBits());
}
BENCHMARK(BM_WindowFirstViewDecode)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
