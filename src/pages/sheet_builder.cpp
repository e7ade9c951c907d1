#include "pages/sheet_builder.h"

#include "compose/page.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/bitmap_layer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

// The outcome of one decode: a picture, or the reason it did not decode, or
// an unexpected exception to rethrow on the stepping thread.
struct SheetBuilder::Decoded {
    QImage image;
    std::optional<QString> failure;
    std::exception_ptr exception;
};

// Worker threads that decode the walk's files in order of the cells, each
// with a decoder of its own, as fast as they can. Only the walk's own files
// are decoded, so every picture held here is one that becomes a layer of the
// sheet (or the file after a full grid): the memory beyond the finished sheet
// is the pictures being decoded, one per thread. Stopping drops what was
// decoded past the end.
class SheetBuilder::DecodeAhead {
public:
    DecodeAhead(const QStringList& paths, JpegScale scale, int threads, std::function<void()> onDecoded)
        : m_paths(paths)
        , m_slots(paths.size())
        , m_onDecoded(std::move(onDecoded))
    {
        m_threads.reserve(threads);
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this, scale] { Work(scale); });
    }

    ~DecodeAhead()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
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
            if (m_onDecoded)
                m_onDecoded();
        }
    }

    const QStringList m_paths;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready; // a slot was filled
    std::vector<std::optional<Decoded>> m_slots;
    const std::function<void()> m_onDecoded;
    std::atomic<int> m_claimed = 0;
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads;
};

SheetBuilder::Decoded SheetBuilder::DecodeOne(JpegDecoder& decoder, const QString& path)
{
    Decoded out;
    try {
        out.image = decoder.DecodeFile(path);
    } catch (const JpegError& e) {
        out.failure = QString::fromStdString(e.what());
    } catch (...) {
        out.exception = std::current_exception();
    }
    return out;
}

SheetBuilder::SheetBuilder(SheetRequest request)
    : m_request(std::move(request))
    , m_walk(PlanSheetWalk(m_request.shape, int(m_request.files.size()), m_request.selected))
{
    const auto scale = static_cast<JpegScale>(SheetScaleDenominator(m_request.shape));
    const int decodes = m_walk.DecodeCount();
    if (m_request.decodeThreads > 0 && decodes > 0) {
        QStringList paths;
        for (int k = 0; k < decodes; ++k)
            paths << m_request.files[m_walk.FileOfDecode(k)];
        m_ahead = std::make_unique<DecodeAhead>(
            paths, scale, std::min(m_request.decodeThreads, decodes), m_request.onDecoded);
    } else {
        m_decoder = std::make_unique<JpegDecoder>(scale);
    }
}

SheetBuilder::~SheetBuilder() = default;

bool SheetBuilder::StepReady() const
{
    if (m_end || m_firstImage || m_walk.DecodeCount() == 0)
        return true;
    return m_ahead && m_ahead->Ready(m_next);
}

SheetBuilder::Decoded SheetBuilder::TakeDecode(int k)
{
    Decoded d = m_ahead ? m_ahead->Take(k) : DecodeOne(*m_decoder, m_request.files[m_walk.FileOfDecode(k)]);
    if (d.exception) {
        m_end = SheetEnd {m_walk.FileOfDecode(k), k, std::nullopt};
        m_ahead.reset();
        std::rethrow_exception(d.exception);
    }
    return d;
}

SheetEvent SheetBuilder::Finish(SheetEnd end)
{
    m_end = std::move(end);
    // The workers stop at once; photos they decoded past the end are dropped.
    m_ahead.reset();
    m_decoder.reset();
    return *m_end;
}

SheetEvent SheetBuilder::Step()
{
    if (m_end)
        return *m_end;
    if (m_walk.DecodeCount() == 0)
        return Finish(SheetEnd {});

    const int k = m_next;
    QImage image;
    if (m_firstImage) {
        image = std::move(*m_firstImage);
        m_firstImage.reset();
    } else {
        Decoded d = TakeDecode(k);
        if (d.failure) {
            const int file = m_walk.FileOfDecode(k);
            return Finish(SheetEnd {file, k, SheetFailure {file, m_request.files[file], *d.failure}});
        }
        image = std::move(d.image);
    }

    if (!m_canvas) {
        // The first photo fixes border, canvas and pitch; it is placed by the
        // next step, after the window has prepared the canvas.
        m_firstSize = image.size();
        const int border = m_request.resolveBorder ? m_request.resolveBorder(m_firstSize.width()) : 0;
        m_canvas = SheetCanvas {SheetCanvasSize(m_request.shape, m_firstSize, border), border};
        m_firstImage = std::move(image);
        return *m_canvas;
    }

    if (k >= m_walk.photoCount) // the file after a full grid decoded fine
        return Finish(SheetEnd {m_walk.selectionAfter, m_walk.photoCount, std::nullopt});

    SheetPhoto photo;
    photo.cell = k;
    photo.fileIndex = m_walk.FileOfDecode(k);
    photo.location = SheetCellLocation(m_request.shape, k, m_firstSize, image.size(), m_canvas->border);
    photo.image = std::move(image);
    ++m_next;
    if (m_next == m_walk.photoCount && m_walk.probe < 0)
        Finish(SheetEnd {m_walk.selectionAfter, m_walk.photoCount, std::nullopt});
    return photo;
}

SheetResult BuildSheet(SheetRequest request)
{
    SheetBuilder builder(std::move(request));
    SheetResult result;
    for (;;) {
        SheetEvent event = builder.Step();
        if (auto* canvas = std::get_if<SheetCanvas>(&event)) {
            result.canvas = *canvas;
        } else if (auto* photo = std::get_if<SheetPhoto>(&event)) {
            result.photos.push_back(std::move(*photo));
        } else {
            result.end = std::get<SheetEnd>(event);
            return result;
        }
    }
}

std::unique_ptr<TBitmapLayer> MakeSheetLayer(SheetPhoto photo)
{
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetFilter(StretchFilter::Linear);
    const QRectF r = photo.location;
    layer->SetLocation({float(r.left()), float(r.top()), float(r.right()), float(r.bottom())});
    layer->SetBitmap(std::move(photo.image));
    return layer;
}

SheetEnd BuildSheetPage(Page& page, SheetRequest request, const BorderFill& fill)
{
    SheetBuilder builder(std::move(request));
    for (;;) {
        SheetEvent event = builder.Step();
        if (auto* canvas = std::get_if<SheetCanvas>(&event)) {
            QImage bitmap;
            PrepareCanvas(bitmap, canvas->size.width(), canvas->size.height(), fill);
            page.composition.SetCanvas(std::move(bitmap));
        } else if (auto* photo = std::get_if<SheetPhoto>(&event)) {
            AttachLayer(page, MakeSheetLayer(std::move(*photo)), false, true);
        } else {
            return std::get<SheetEnd>(event);
        }
    }
}
