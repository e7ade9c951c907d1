#include "pages/sheet_builder.h"

#include "compose/page.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "pages/photo_page.h"
#include "pages/upright_photo.h"
#include "raster/bitmap_layer.h"
#include "tasks/task_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

// The outcome of one decode: a picture, or the reason it did not decode, or
// an unexpected exception to rethrow on the stepping thread.
struct SheetBuilder::Decoded {
    QImage image;
    bool truncated = false; // the JPEG data ended early
    std::optional<QString> failure;
    std::exception_ptr exception;
};

// Tasks on TaskRunner::Shared() that decode the walk's files in order of the
// cells, each with a decoder of its own, as fast as they can. Only the walk's own files
// are decoded, so every picture held here is one that becomes a layer of the
// sheet (or the file after a full grid): the memory beyond the finished sheet
// is the pictures being decoded, one per thread. Stopping drops what was
// decoded past the end.
class SheetBuilder::DecodeAhead {
public:
    DecodeAhead(const QStringList& paths, JpegScale scale, int threads, BuildProgress* progress)
        : m_paths(paths)
        , m_slots(paths.size())
        , m_progress(progress)
    {
        m_workers.reserve(threads);
        for (int i = 0; i < threads; ++i)
            m_workers.push_back(RunTask(TaskRunner::Shared(), [this, scale] {
                Work(scale);
                return true;
            }));
    }

    ~DecodeAhead()
    {
        m_stop = true;
        // A worker not started yet runs here and stops at once.
        for (const TaskResult<bool>& worker : m_workers)
            worker.Wait();
    }

    bool Ready(int k) const
    {
        std::lock_guard lock(m_mutex);
        return m_slots[k].has_value();
    }

    // Waits for decode k and hands it over.
    Decoded Take(int k)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_slots[k].has_value(); });
        Decoded out = std::move(*m_slots[k]);
        m_slots[k].reset();
        return out;
    }

private:
    void Work(JpegScale scale)
    {
        JpegDecoder decoder(scale);
        for (int k = m_claimed++; k < int(m_slots.size()) && !m_stop; k = m_claimed++) {
            Decoded result = DecodeOne(decoder, m_paths[k]);
            {
                std::lock_guard lock(m_mutex);
                m_slots[k] = std::move(result);
            }
            m_ready.notify_all();
            if (m_progress)
                m_progress->WorkReady();
        }
    }

    const QStringList m_paths;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready; // a slot was filled
    std::vector<std::optional<Decoded>> m_slots;
    BuildProgress* const m_progress;
    std::atomic<int> m_claimed = 0;
    std::atomic<bool> m_stop = false;
    std::vector<TaskResult<bool>> m_workers;
};

SheetBuilder::Decoded SheetBuilder::DecodeOne(JpegDecoder& decoder, const QString& path)
{
    Decoded out;
    try {
        // Turned upright as it decodes: the scale applies to the stored
        // bitmap.
        decoder.SetOrientation(PhotoOrientation(path));
        out.image = decoder.DecodeFile(path);
        out.truncated = decoder.LastDecodeWasTruncated();
    } catch (const JpegError& e) {
        out.failure = QString::fromStdString(e.what());
    } catch (...) {
        out.exception = std::current_exception();
    }
    return out;
}

SheetBuilder::SheetBuilder(SheetRequest request, Page& page, BuildProgress* progress)
    : m_request(std::move(request))
    , m_page(page)
    , m_progress(progress)
    , m_walk(PlanSheetWalk(m_request.shape, int(m_request.files.size()), m_request.selected))
{
    ClearPage(m_page);
    const auto scale = static_cast<JpegScale>(SheetScaleDenominator(m_request.shape));
    const int decodes = m_walk.DecodeCount();
    if (decodes > 0) {
        // Refused from the first photo's header, before anything is decoded:
        // a sheet no JPEG file can hold could never be saved.
        const int file = m_walk.FileOfDecode(0);
        if (const QString refusal = SheetSizeRefusal(m_request.files[file]); !refusal.isEmpty()) {
            Finish(file, SheetFailure {file, m_request.files[file], refusal, true});
            return;
        }
    }
    if (m_request.decodeThreads > 0 && decodes > 0) {
        QStringList paths;
        for (int k = 0; k < decodes; ++k)
            paths << m_request.files[m_walk.FileOfDecode(k)];
        m_ahead = std::make_unique<DecodeAhead>(paths, scale, std::min(m_request.decodeThreads, decodes), m_progress);
    } else {
        m_decoder = std::make_unique<JpegDecoder>(scale);
    }
}

SheetBuilder::~SheetBuilder() = default;

QString SheetBuilder::SheetSizeRefusal(const QString& firstPath) const
{
    const std::optional<QSize> upright = UprightPhotoSizeFromHeader(firstPath);
    if (!upright)
        return {};
    // The decode's scale rounds each side alike, so scaling the upright
    // size gives the upright scaled picture.
    const int denominator = SheetScaleDenominator(m_request.shape);
    const QSize first(ScaledDimension(upright->width(), denominator), ScaledDimension(upright->height(), denominator));
    const int border = ResolveBorderWidth(first.width(), m_request.autoBorder, m_request.borderSpin);
    return JpegSideRefusal(
        QStringLiteral("With its border the sheet"), SheetCanvasSize(m_request.shape, first, border));
}

bool SheetBuilder::StepReady() const
{
    if (m_finished || m_firstImage || m_walk.DecodeCount() == 0)
        return true;
    return m_ahead && m_ahead->Ready(m_next);
}

SheetBuilder::Decoded SheetBuilder::TakeDecode(int k)
{
    Decoded d = m_ahead ? m_ahead->Take(k) : DecodeOne(*m_decoder, m_request.files[m_walk.FileOfDecode(k)]);
    if (d.exception) {
        Finish(m_walk.FileOfDecode(k));
        std::rethrow_exception(d.exception);
    }
    return d;
}

void SheetBuilder::Finish(int selection, std::optional<SheetFailure> failure)
{
    m_finished = true;
    // The workers stop at once; photos they decoded past the end are dropped.
    m_ahead.reset();
    m_decoder.reset();
    m_result.selection = selection;
    if (failure) {
        m_result.status = m_result.photosPlaced > 0 ? PageBuildStatus::Built : PageBuildStatus::PhotoFailed;
        m_result.error = failure->reason;
        m_result.message = PhotoLoadFailureMessage(failure->path, failure->tooLarge ? failure->reason : QString());
        m_result.failure = std::move(failure);
    }
}

void SheetBuilder::Step()
{
    if (m_finished)
        return;
    if (m_walk.DecodeCount() == 0) {
        Finish(-1);
        return;
    }

    const int k = m_next;
    QImage image;
    if (m_firstImage) {
        image = std::move(*m_firstImage);
        m_firstImage.reset();
    } else {
        Decoded d = TakeDecode(k);
        if (d.failure) {
            const int file = m_walk.FileOfDecode(k);
            Finish(file, SheetFailure {file, m_request.files[file], *d.failure});
            return;
        }
        image = std::move(d.image);
        // Every decode but the probe after a full grid becomes a layer.
        if (d.truncated && k < m_walk.photoCount)
            m_result.truncatedFiles.append(m_request.files[m_walk.FileOfDecode(k)]);
    }

    if (m_firstSize.isEmpty()) {
        // The first photo fixes border, canvas and pitch; it is placed by the
        // next step, so that the canvas can show before it.
        m_firstSize = image.size();
        m_border = ResolveBorderWidth(m_firstSize.width(), m_request.autoBorder, m_request.borderSpin);
        m_result.border = m_border;
        const QSize size = SheetCanvasSize(m_request.shape, m_firstSize, m_border);
        QImage canvas;
        PrepareCanvas(canvas, size.width(), size.height(), m_request.fill);
        m_page.composition.SetCanvas(std::move(canvas));
        m_firstImage = std::move(image);
        return;
    }

    if (k >= m_walk.photoCount) { // the file after a full grid decoded fine
        Finish(m_walk.selectionAfter);
        return;
    }

    const QRectF r = SheetCellLocation(m_request.shape, k, m_firstSize, image.size(), m_border);
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetFilter(StretchFilter::Linear);
    layer->SetLocation({float(r.left()), float(r.top()), float(r.right()), float(r.bottom())});
    layer->SetBitmap(std::move(image));
    m_page.sourceFiles.append(m_request.files[m_walk.FileOfDecode(k)]);
    AttachLayer(m_page, std::move(layer), false, true);
    ++m_result.photosPlaced;
    ++m_next;
    if (m_progress)
        m_progress->PhotoPlaced(m_walk.FileOfDecode(k));
    if (m_next == m_walk.photoCount && m_walk.probe < 0)
        Finish(m_walk.selectionAfter);
}

SheetResult BuildSheet(const SheetRequest& request, Page& page, BuildProgress* progress)
{
    SheetBuilder builder(request, page, progress);
    while (!builder.Finished())
        builder.Step();
    return builder.Result();
}
