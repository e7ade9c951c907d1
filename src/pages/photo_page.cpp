#include "pages/photo_page.h"

#include "exif/ExifReader.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_encoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/bitmap_memory.h"
#include "raster/picture_file.h"
#include "raster/picture_loader.h"
#include "raster/text_image.h"
#include "raster/upright.h"
#include "tasks/task_runner.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace {

// The builder's helpers run on TaskRunner::Shared(), whose threads stay
// alive between builds, so a build reuses the memory the last one freed
// instead of faulting in fresh pages for every photo. A build keeps up to
// three of them busy, and the runner has room for that many per core, so
// builds running side by side (one page per core on the command line) never
// wait for each other's helpers.
template <typename Function, typename... Args> auto RunAside(Function function, Args... args)
{
    return RunTask(TaskRunner::Shared(),
        [function, ... args = std::move(args)]() mutable { return function(std::move(args)...); });
}

// The thread that draws a window page's stamps while the build's own thread
// decodes its photo. Apart from TaskRunner::Shared(): it keeps font engines,
// which Qt frees when a thread ends and cannot once the application is gone,
// so it is never ended. A stamp no helper has taken when the build wants it
// is drawn by the build's own thread.
TaskRunner& StampRunner()
{
    static TaskRunner* runner = new TaskRunner(1);
    return *runner;
}

struct DecodedPhoto {
    QImage image;
    bool decoded = false; // by the JPEG decoder
    bool pending = false; // its pixels are made as the page is written
    QString error;
    bool truncated = false;
};

// Decodes the photo and turns it upright by its EXIF orientation.
DecodedPhoto DecodePhoto(QByteArrayView bytes, int orientation)
{
    DecodedPhoto photo;
    try {
        JpegDecoder decoder;
        decoder.SetOrientation(orientation);
        photo.image = decoder.DecodeData(bytes);
        photo.decoded = true;
        photo.truncated = decoder.LastDecodeWasTruncated();
    } catch (const JpegError& e) {
        photo.error = QString::fromStdString(e.what());
    }
    return photo;
}

// A decoded photo made again from its file's bytes, for a page the window
// keeps for undo: 3 MB for a 6000 x 4000 photo whose pixels take 92 MB.
class JpegPhotoSource : public BitmapSource {
public:
    JpegPhotoSource(FileBytes bytes, int orientation)
        : m_bytes(std::move(bytes))
        , m_orientation(orientation)
    {
    }
    QImage Make() const override { return DecodePhoto(ViewOf(m_bytes), m_orientation).image; }
    std::int64_t SizeInBytes() const override { return std::int64_t(m_bytes.size); }

private:
    const FileBytes m_bytes;
    const int m_orientation;
};

// DecodePhoto into the pixels at `bits` (rows `stride` bytes apart) of the
// upright photo's `size`, a hole in a larger bitmap; `photo.image` is left
// null, the caller knowing where the pixels are.
DecodedPhoto DecodePhotoInto(QByteArrayView bytes, int orientation, uchar* bits, qsizetype stride, QSize size)
{
    DecodedPhoto photo;
    try {
        QImage target(bits, size.width(), size.height(), stride, kBitmapFormat);
        JpegDecoder decoder;
        decoder.SetOrientation(orientation);
        decoder.DecodeDataInto(bytes, target);
        photo.decoded = true;
        photo.truncated = decoder.LastDecodeWasTruncated();
    } catch (const JpegError& e) {
        photo.error = QString::fromStdString(e.what());
    }
    return photo;
}

struct SplitFrame {
    std::unique_ptr<TBitmapLayer> layer; // none for Blank
    QString error;
};

SplitFrame LoadAndSplitFrame(const FrameChoice& choice)
{
    SplitFrame frame;
    if (choice.IsBlank())
        return frame;
    const LoadedPicture picture = LoadFrameImage(choice);
    if (!picture.Ok()) {
        frame.error = picture.error;
        return frame;
    }
    frame.layer = SplitFrameImage(picture.image);
    return frame;
}

using Canvas = FilledCanvas;

struct StampTexts {
    QString date;
    QString maker;
};

StampTexts StampTextsOf(const PhotoInfo& info)
{
    // The texts are the file's bytes as stored; EXIF ASCII is read as Latin-1.
    auto text = [](const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); };
    StampTexts texts;
    texts.date = TrimStampText(text(info.DateTimeText));
    texts.maker
        = TrimStampText(TrimStampText(text(info.MakerText)) + QLatin1Char(' ') + TrimStampText(text(info.ModelText)));
    return texts;
}

} // namespace

QString PhotoLoadFailureMessage(const QString& path, const QString& refusal)
{
    QString message = QStringLiteral("Not JPG Format !\r\r") + path;
    if (!refusal.isEmpty())
        message += QStringLiteral("\r\r") + refusal;
    return message;
}

QString JpegSideRefusal(const QString& page, QSize canvas)
{
    if (canvas.width() <= kMaxJpegSide && canvas.height() <= kMaxJpegSide)
        return {};
    return QStringLiteral("%1 would be %2 x %3 pixels; a JPEG file holds at most %4 pixels a side.")
        .arg(page)
        .arg(canvas.width())
        .arg(canvas.height())
        .arg(kMaxJpegSide);
}

QString TrimStampText(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

int StampPointSize(int photoWidth)
{
    return static_cast<int>(photoWidth / kStampSizeDivisor);
}

TBitmapLayer* AddTextStamp(Page& page, QImage textImage, Color32 colour, StampSide side, int border)
{
    const QSize canvas = page.composition.CanvasSize();
    const float sw = float(textImage.width());
    const float sh = float(textImage.height());
    const float bottom = float(canvas.height());
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetBitmap(std::move(textImage));
    layer->SetDrawMode(DrawMode::Blend);
    layer->SetMasterAlpha(qAlpha(colour));
    if (side == StampSide::Right) {
        const float right = float(canvas.width() - border);
        layer->SetLocation({right - sw, bottom - sh, right, bottom});
    } else {
        layer->SetLocation({float(border), bottom - sh, float(border) + sw, bottom});
    }
    layer->SetFilter(StretchFilter::Linear);
    return AttachLayer(page, std::move(layer), true, false);
}

namespace {

// The page's geometry, fixed by the photo's size before anything is decoded.
struct PhotoPagePlan {
    int width = 0; // the photo's
    int height = 0;
    int border = 0;
    QSize canvas;
    QRect unfilled; // left unfilled under an opaque photo, for a page saved as built
    FloatRect photoRect;
};

PhotoPagePlan PlanPhotoPage(const PhotoPageRequest& request, QSize photoSize, bool jpeg)
{
    PhotoPagePlan plan;
    plan.width = photoSize.width();
    plan.height = photoSize.height();
    const int b = ResolveBorderWidth(plan.width, request.autoBorder, request.borderSpin);
    plan.border = b;
    plan.canvas = QSize(plan.width + 2 * b, plan.height + 2 * b);
    // A decoded JPEG photo is opaque wherever it lies.
    if (jpeg && !request.fillUnderPhoto)
        plan.unfilled = QRect(b, b, plan.width, plan.height);
    plan.photoRect = {float(b), float(b), float(b + plan.width), float(b + plan.height)};
    return plan;
}

// The photo as far as it is read before the plan: a JPEG file's bytes, its
// metadata and the size in its header, or a picture of another format,
// loaded whole and turned upright.
struct OpenedPhoto {
    std::optional<FileBytes> bytes; // JPEG files
    QImage picture; // other formats
    PhotoInfo info; // the stamp texts and the orientation
    QSize size; // upright
    bool ok = false;
    QString error; // the reason when not ok
    bool tooLarge = false; // refused for its size
};

OpenedPhoto OpenPhoto(const QString& path)
{
    OpenedPhoto opened;
    if (!IsJpegPath(path)) {
        ReadPhotoInfo(NativePath(path), opened.info);
        LoadedPicture picture = LoadPicture(path, opened.info.Orientation);
        opened.ok = picture.Ok();
        opened.error = picture.error;
        opened.picture = std::move(picture.image);
        opened.size = opened.picture.size();
        return opened;
    }
    opened.bytes.emplace(ReadPictureFile(path));
    if (!opened.bytes->Ok()) {
        opened.error = QString::fromStdString(opened.bytes->error);
        return opened;
    }
    ReadPhotoInfo(opened.bytes->Span(), PhotoFileKind::Jpeg, opened.info);
    try {
        const JpegSize size = JpegDecoder::ReadSize(ViewOf(*opened.bytes));
        opened.size = UprightSize(QSize(size.width, size.height), opened.info.Orientation);
        JpegDecoder::CheckSize(size);
        opened.ok = true;
    } catch (const JpegError& e) {
        opened.tooLarge = !opened.size.isEmpty();
        opened.error = QString::fromStdString(e.what());
    }
    return opened;
}

// Every part of the page, made before any is attached.
struct PhotoPageParts {
    DecodedPhoto photo;
    Canvas canvas;
    SplitFrame frame;
    StampTexts texts; // as read, whether the stamps are on or not
    QImage dateImage; // none when the stamp is off or has no text
    QImage makerImage;
    std::shared_ptr<const BitmapSource> photoSource; // what makes the photo's pixels again
};

// The canvas of the last page whose canvas was filled whole, as the window's
// pages are, kept for the next page of the same size and fill. The window
// keeps the pages before the shown one for undo, so without it every page
// would fill a new canvas in new memory while its photo decodes, slowing the
// decode. The pages share the pixels: an edit of a page's canvas copies them
// first (MutableCanvas; QImage copies shared pixels on any write), so the kept
// canvas stays as it was filled.
struct KeptCanvas {
    QSize size;
    FillMode mode = FillMode::Colour;
    Color32 colour = 0;
    qint64 pattern = 0; // the pattern picture's cacheKey
    FilledCanvas canvas;

    static KeptCanvas Of(QSize size, const BorderFill& fill)
    {
        KeptCanvas key;
        key.size = size;
        key.mode = fill.mode == FillMode::Pattern && !fill.pattern.isNull() ? FillMode::Pattern : FillMode::Colour;
        if (key.mode == FillMode::Pattern)
            key.pattern = fill.pattern.cacheKey();
        else
            key.colour = fill.colour;
        return key;
    }

    bool SameFill(const KeptCanvas& other) const
    {
        return size == other.size && mode == other.mode && colour == other.colour && pattern == other.pattern;
    }
};

std::mutex g_keptCanvasMutex;
KeptCanvas& Kept()
{
    static KeptCanvas* kept = new KeptCanvas; // its pixels may outlive any page
    return *kept;
}

FilledCanvas KeptOrNewCanvas(QSize size, const BorderFill& fill)
{
    KeptCanvas wanted = KeptCanvas::Of(size, fill);
    {
        const std::lock_guard lock(g_keptCanvasMutex);
        if (Kept().SameFill(wanted) && !Kept().canvas.image.isNull())
            return Kept().canvas;
        Kept().canvas = {}; // its memory may do for the new one
    }
    wanted.canvas = MakeFilledCanvas(size, fill);
    const std::lock_guard lock(g_keptCanvasMutex);
    Kept() = wanted;
    return wanted.canvas;
}

// Fills the canvas around its hole on a worker; only the worker touches the
// canvas's QImage until the task is done.
TaskResult<bool> FillAside(QImage& canvas, const BorderFill& fill, const QRect& hole)
{
    return RunAside(
        [](QImage* image, BorderFill with, QRect unfilled) {
            FillCanvas(*image, with, unfilled);
            return true;
        },
        &canvas, fill, hole);
}

struct PhotoInCanvas {
    TaskResult<DecodedPhoto> photo;
    TaskResult<bool> fill;
};

// A page saved as built holds its photo in the canvas: the photo decodes
// straight into the hole the border fill leaves, while the fill runs beside
// it, and the photo layer's bitmap is a read-only view of those pixels that
// keeps the canvas alive. The page then holds one page-sized bitmap instead of
// two, and its rows go to the encoder as they are (see FlattenedRows). No
// tasks when there was no memory for the canvas.
PhotoInCanvas StartPhotoInCanvas(
    const PhotoPageRequest& request, const PhotoPagePlan& plan, const OpenedPhoto& opened, Canvas& canvas)
{
    PhotoInCanvas started;
    canvas.image = NewBitmap(plan.canvas.width(), plan.canvas.height(), kBitmapFormat);
    if (canvas.image.isNull())
        return started;
    canvas.opaque = FillIsOpaque(request.fill);
    // Only the fill task touches the canvas's QImage until both are done;
    // the decode writes through a view of its own onto the hole.
    uchar* hole = canvas.image.bits() + qsizetype(plan.unfilled.top()) * canvas.image.bytesPerLine()
        + qsizetype(plan.unfilled.left()) * 4;
    started.photo = RunAside(DecodePhotoInto, ViewOf(*opened.bytes), opened.info.Orientation, hole,
        canvas.image.bytesPerLine(), plan.unfilled.size());
    started.fill = FillAside(canvas.image, request.fill, plan.unfilled);
    return started;
}

// The deferred road of StartPhotoInCanvas: the photo's header is read for
// `deferred`, which decodes its rows later, as the page is written. Over an
// opaque fill the border is filled then too, row by row just before the
// encoder takes the rows, and the canvas is a ring of rows
// (NewRowRingBitmap) that costs a few hundred rows however tall the page;
// otherwise (the canvas is then drawn converted, from all its rows at once)
// the fill starts now on a worker, whose task is `fill`. A refused header is
// parts.photo.error. False when there was no memory for the canvas (the
// caller goes the other road).
bool StartDeferredPhoto(const PhotoPageRequest& request, const PhotoPagePlan& plan, OpenedPhoto& opened,
    PhotoPageParts& parts, std::unique_ptr<PhotoRowsInCanvas>& deferred, TaskResult<bool>& fill)
{
    Canvas& canvas = parts.canvas;
    canvas.opaque = FillIsOpaque(request.fill);
    const QSize size = plan.canvas;
    if (canvas.opaque && !request.decodeAhead)
        canvas.image = NewRowRingBitmap(size.width(), size.height(), kPhotoRowRing, kBitmapFormat);
    if (canvas.image.isNull())
        canvas.image = NewBitmap(size.width(), size.height(), kBitmapFormat);
    if (canvas.image.isNull())
        return false;
    uchar* const bits = canvas.image.bits();
    const qsizetype stride = canvas.image.bytesPerLine();
    std::optional<BorderFill> fillAsWritten;
    if (canvas.opaque)
        fillAsWritten = request.fill;
    else
        fill = FillAside(canvas.image, request.fill, plan.unfilled);
    try {
        deferred = std::make_unique<PhotoRowsInCanvas>(
            std::move(*opened.bytes), bits, stride, size, plan.unfilled, std::move(fillAsWritten));
        if (request.decodeAhead)
            deferred->DecodeAhead();
        parts.photo.decoded = true;
        parts.photo.pending = true;
    } catch (const JpegError& e) {
        parts.photo.error = QString::fromStdString(e.what());
    }
    opened.bytes.reset();
    return true;
}

// The photo layer's bitmap in a page saved as built.
QImage PhotoViewOf(const QImage& canvas, const QRect& hole)
{
    auto* kept = new QImage(canvas);
    return QImage(
        kept->constScanLine(hole.top()) + qsizetype(hole.left()) * 4, hole.width(), hole.height(), kept->bytesPerLine(),
        kBitmapFormat, [](void* image) { delete static_cast<QImage*>(image); }, kept);
}

// The page's canvas, made on a worker: the kept one when it is filled whole.
TaskResult<FilledCanvas> StartCanvas(const PhotoPagePlan& plan, const BorderFill& fill)
{
    if (plan.unfilled.isEmpty())
        return RunAside(KeptOrNewCanvas, plan.canvas, fill);
    return RunAside(MakeFilledCanvas, plan.canvas, fill, plan.unfilled);
}

// JPEG files go the fast road: the plan came from the header, so the
// canvas, the frame and the stamps are made while the photo decodes. Other
// formats were loaded by OpenPhoto.
PhotoPageParts GatherPhotoPage(const PhotoPageRequest& request, const PhotoPagePlan& plan, OpenedPhoto& opened,
    std::unique_ptr<PhotoRowsInCanvas>* deferred)
{
    PhotoPageParts parts;
    TaskResult<Canvas> canvasTask;
    PhotoInCanvas inCanvas;
    // A decode into the canvas reads the file's bytes held by `opened` and
    // writes into parts.canvas: should anything below throw, it must end
    // before those go.
    struct WaitForDecode {
        PhotoInCanvas& inCanvas;
        ~WaitForDecode()
        {
            if (inCanvas.photo.Valid())
                inCanvas.photo.Wait();
            if (inCanvas.fill.Valid())
                inCanvas.fill.Wait();
        }
    } waitForDecode {inCanvas};
    bool photoHere = false; // decoded on this thread, once the helpers have their work
    bool photoInCanvas = false;
    if (deferred != nullptr && opened.bytes && !plan.unfilled.isEmpty() && !TurnsPicture(opened.info.Orientation))
        photoInCanvas = StartDeferredPhoto(request, plan, opened, parts, *deferred, inCanvas.fill);
    if (!photoInCanvas && opened.bytes && !plan.unfilled.isEmpty()) {
        inCanvas = StartPhotoInCanvas(request, plan, opened, parts.canvas);
        photoInCanvas = inCanvas.photo.Valid();
    }
    if (photoInCanvas) {
        // The photo's pixels and the canvas are on their way already.
    } else if (opened.bytes) {
        // The decode is the longest part: on this thread it starts at once and
        // the page is assembled the moment it ends, without a hand-over
        // between threads either way.
        photoHere = true;
        canvasTask = StartCanvas(plan, request.fill);
    } else {
        parts.photo.image = std::move(opened.picture);
        canvasTask = StartCanvas(plan, request.fill);
    }
    auto frameTask = RunAside(LoadAndSplitFrame, request.frame);

    parts.texts = StampTextsOf(opened.info);
    const int points = StampPointSize(plan.width);
    auto stamp = [points, dpi = request.dotsPerInch](bool on, const QString& text, Color32 colour) {
        return on && !text.isEmpty() ? MakeTextImage(text, points, colour, dpi) : QImage();
    };
    if (photoHere) {
        auto dateTask = RunTask(
            StampRunner(), [=, text = parts.texts.date] { return stamp(request.dateStamp, text, request.dateColour); });
        auto makerTask = RunTask(StampRunner(),
            [=, text = parts.texts.maker] { return stamp(request.makerStamp, text, request.makerColour); });
        parts.photo = DecodePhoto(ViewOf(*opened.bytes), opened.info.Orientation);
        if (parts.photo.decoded)
            parts.photoSource = std::make_shared<JpegPhotoSource>(std::move(*opened.bytes), opened.info.Orientation);
        parts.dateImage = dateTask.Get();
        parts.makerImage = makerTask.Get();
    } else {
        parts.dateImage = stamp(request.dateStamp, parts.texts.date, request.dateColour);
        parts.makerImage = stamp(request.makerStamp, parts.texts.maker, request.makerColour);
    }

    if (canvasTask.Valid())
        parts.canvas = canvasTask.Get();
    if (photoInCanvas) {
        if (inCanvas.fill.Valid())
            inCanvas.fill.Get();
        if (inCanvas.photo.Valid())
            parts.photo = inCanvas.photo.Get();
        if (parts.photo.decoded)
            parts.photo.image = PhotoViewOf(parts.canvas.image, plan.unfilled);
    }
    parts.frame = frameTask.Get();
    return parts;
}

// Attaches the parts in the page's fixed order: canvas, photo, frame, date
// stamp, maker stamp. A frame that did not load ends the page after the photo.
void AssemblePhotoPage(const PhotoPageRequest& request, const PhotoPagePlan& plan, PhotoPageParts parts, Page& page,
    PhotoPageResult& result, BuildProgress* progress)
{
    if (parts.canvas.opaque)
        page.composition.SetOpaqueCanvas(std::move(parts.canvas.image));
    else
        page.composition.SetCanvas(std::move(parts.canvas.image));
    auto photoLayer = std::make_unique<TBitmapLayer>();
    photoLayer->SetFilter(StretchFilter::Linear);
    photoLayer->SetLocation(plan.photoRect);
    const auto setPixels = [&parts](TBitmapLayer& layer) {
        // Decoded JPEG pixels always have alpha 255; other formats may not.
        if (parts.photo.decoded)
            layer.SetOpaqueBitmap(std::move(parts.photo.image));
        else
            layer.SetBitmap(std::move(parts.photo.image));
    };
    // Pixels still to be made get no thumbnail in the photo's row, which
    // would read them.
    if (!parts.photo.pending) {
        setPixels(*photoLayer);
        photoLayer->SetBitmapSource(std::move(parts.photoSource));
    }
    TBitmapLayer* const attached = AttachLayer(page, std::move(photoLayer), true, false);
    if (parts.photo.pending)
        setPixels(*attached);
    if (progress)
        progress->PhotoPlaced(0);

    if (!parts.frame.error.isEmpty()) {
        result.status = PageBuildStatus::PictureFailed;
        result.error = parts.frame.error;
        // libjpeg's reason does not say which file it is about; a frame file's
        // path follows it, as a photo's follows its message.
        result.message = request.frame.path.isEmpty() ? parts.frame.error
                                                      : parts.frame.error + QStringLiteral("\r\r") + request.frame.path;
        return;
    }
    if (parts.frame.layer)
        MakeFrameLayer(page, std::move(parts.frame.layer), plan.photoRect);
    if (!parts.dateImage.isNull())
        AddTextStamp(page, std::move(parts.dateImage), request.dateColour, StampSide::Right, plan.border);
    if (!parts.makerImage.isNull())
        AddTextStamp(page, std::move(parts.makerImage), request.makerColour, StampSide::Left, plan.border);
}

// Clears the page and lets its pictures go on a worker: returning a few
// hundred megabytes to the system takes longer than starting the next
// decode, and the new photo's pages are touched only as its rows arrive.
// Returns the old canvas's size.
QSize ReleasePage(Page& page)
{
    const QSize oldCanvas = page.composition.CanvasSize();
    std::vector<QImage> oldPictures {page.composition.Canvas()};
    for (int i = 0; i < page.composition.Count(); ++i) {
        if (const auto* layer = dynamic_cast<const TBitmapLayer*>(page.composition.At(i)))
            oldPictures.push_back(layer->Bitmap());
    }
    ClearPage(page);
    page.composition.SetCanvas(QImage());
    (void)RunAside([](std::vector<QImage> pictures) { return pictures.size(); }, std::move(oldPictures));
    return oldCanvas;
}

} // namespace

PhotoRowsInCanvas::PhotoRowsInCanvas(FileBytes bytes, uchar* canvasBits, qsizetype stride, QSize canvasSize,
    const QRect& hole, std::optional<BorderFill> fill)
    : m_bytes(std::move(bytes))
    , m_canvasBits(canvasBits)
    , m_stride(stride)
    , m_canvasSize(canvasSize)
    , m_hole(hole)
    , m_fill(std::move(fill))
    , m_target(canvasBits + qsizetype(hole.top()) * stride + qsizetype(hole.left()) * 4, hole.width(), hole.height(),
          stride, kBitmapFormat)
    , m_decoder(std::make_unique<JpegRowDecoder>(ViewOf(m_bytes), m_target))
{
}

struct PhotoRowsInCanvas::Ahead {
    std::mutex mutex;
    std::condition_variable changed;
    int rows = 0; // photo rows decoded
    bool started = false; // a thread has taken the worker's task
    bool stop = false;
    bool ended = false; // the worker is done, with every row or a failure
    QString error;
    TaskResult<bool> worker;
};

PhotoRowsInCanvas::~PhotoRowsInCanvas()
{
    if (!m_ahead)
        return;
    {
        const std::lock_guard lock(m_ahead->mutex);
        m_ahead->stop = true;
    }
    m_ahead->worker.Wait();
}

void PhotoRowsInCanvas::DecodeAhead()
{
    if (m_ahead)
        return;
    m_ahead = std::make_unique<Ahead>();
    Ahead* ahead = m_ahead.get();
    // Bands of rows, so that the reader hears of them often enough.
    constexpr int kAheadRows = 64;
    ahead->worker = RunTask(TaskRunner::Shared(), [this, ahead] {
        {
            const std::lock_guard lock(ahead->mutex);
            ahead->started = true;
        }
        const int height = m_target.height();
        QString error;
        for (int rows = 0; rows < height && error.isEmpty();) {
            try {
                m_decoder->DecodeTo(rows + kAheadRows);
                rows = m_decoder->RowsDone();
            } catch (const JpegError& e) {
                error = QString::fromStdString(e.what());
            }
            const std::lock_guard lock(ahead->mutex);
            ahead->rows = rows;
            if (ahead->stop)
                break;
        }
        {
            const std::lock_guard lock(ahead->mutex);
            ahead->error = error;
            ahead->ended = true;
        }
        ahead->changed.notify_all();
        return true;
    });
}

// Fills the canvas rows [m_filled, end) around the hole.
void PhotoRowsInCanvas::FillTo(int end)
{
    end = std::min(end, m_canvasSize.height());
    const auto fillPart = [&](const QRect& part) {
        if (part.isEmpty())
            return;
        QImage pixels(m_canvasBits + qsizetype(part.top()) * m_stride + qsizetype(part.left()) * 4, part.width(),
            part.height(), m_stride, kBitmapFormat);
        FillCanvasPart(pixels, part.topLeft(), *m_fill);
    };
    const int width = m_canvasSize.width();
    const int holeEnd = m_hole.bottom() + 1;
    for (int y = m_filled; y < end;) {
        if (y < m_hole.top() || y >= holeEnd) {
            const int stop = y < m_hole.top() ? std::min(end, m_hole.top()) : end;
            fillPart(QRect(0, y, width, stop - y));
            y = stop;
        } else {
            const int stop = std::min(end, holeEnd);
            fillPart(QRect(0, y, m_hole.left(), stop - y));
            fillPart(QRect(m_hole.right() + 1, y, width - m_hole.right() - 1, stop - y));
            y = stop;
        }
    }
    m_filled = std::max(m_filled, end);
}

bool PhotoRowsInCanvas::Make(int end)
{
    if (!m_error.isEmpty())
        return false;
    if (m_fill)
        FillTo(end);
    const int rows = std::clamp(end - m_hole.top(), 0, m_target.height());
    if (m_ahead) {
        std::unique_lock lock(m_ahead->mutex);
        if (m_ahead->rows < rows && !m_ahead->started) {
            // No thread is free for the worker: the decode runs here
            // instead, since the threads that hold the runner may be waiting
            // for pages this one's rows let go on.
            lock.unlock();
            m_ahead->worker.Wait();
            lock.lock();
        }
        m_ahead->changed.wait(lock, [&] { return m_ahead->rows >= rows || m_ahead->ended; });
        if (m_ahead->rows >= rows)
            return true;
        m_error = m_ahead->error.isEmpty() ? QStringLiteral("The photo stopped decoding.") : m_ahead->error;
        return false;
    }
    try {
        m_decoder->DecodeTo(rows);
    } catch (const JpegError& e) {
        m_error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

bool PhotoRowsInCanvas::Finished() const
{
    if (m_ahead) {
        const std::lock_guard lock(m_ahead->mutex);
        return m_error.isEmpty() && m_ahead->ended && m_ahead->rows == m_target.height();
    }
    return m_error.isEmpty() && m_decoder->RowsDone() == m_target.height();
}

bool PhotoRowsInCanvas::Truncated() const
{
    return Finished() && m_decoder->Truncated();
}

namespace {

PhotoPageResult BuildPhotoPageIn(
    const PhotoPageRequest& request, Page& page, BuildProgress* progress, std::unique_ptr<PhotoRowsInCanvas>* deferred)
{
    PhotoPageResult result;
    const QSize oldCanvas = ReleasePage(page);
    for (const QString& file : {request.path, request.frame.path}) {
        if (!file.isEmpty())
            page.sourceFiles.append(file);
    }
    auto photoFailed = [&](const QString& error) {
        SetFailureCanvas(page.composition, oldCanvas);
        result.status = PageBuildStatus::PhotoFailed;
        result.error = error;
        result.message = PhotoLoadFailureMessage(request.path, result.photoTooLarge ? error : QString());
        result.border.reset();
        return result;
    };

    OpenedPhoto opened = OpenPhoto(request.path);
    if (!opened.ok) {
        result.photoTooLarge = opened.tooLarge;
        return photoFailed(opened.error);
    }
    const PhotoPagePlan plan = PlanPhotoPage(request, opened.size, opened.bytes.has_value());
    // Refused from the header, before the photo is decoded: a page no JPEG
    // file can hold could never be saved.
    if (const QString refusal = JpegSideRefusal(QStringLiteral("With its border the page"), plan.canvas);
        !refusal.isEmpty()) {
        result.photoTooLarge = true;
        return photoFailed(refusal);
    }
    result.border = plan.border;
    PhotoPageParts parts = GatherPhotoPage(request, plan, opened, deferred);
    if (!parts.dateImage.isNull())
        result.dateText = parts.texts.date;
    if (!parts.makerImage.isNull())
        result.makerText = parts.texts.maker;
    if (parts.photo.image.isNull()) {
        if (deferred != nullptr)
            deferred->reset();
        return photoFailed(parts.photo.error);
    }
    result.photoTruncated = parts.photo.truncated;
    AssemblePhotoPage(request, plan, std::move(parts), page, result, progress);
    return result;
}

} // namespace

void ForgetKeptCanvas()
{
    const std::lock_guard lock(g_keptCanvasMutex);
    Kept() = {};
}

PhotoPageResult BuildPhotoPage(const PhotoPageRequest& request, Page& page, BuildProgress* progress)
{
    return BuildPhotoPageIn(request, page, progress, nullptr);
}

PhotoPageResult BuildPhotoPageAsWritten(
    const PhotoPageRequest& request, Page& page, std::unique_ptr<PhotoRowsInCanvas>& photoRows)
{
    photoRows.reset();
    return BuildPhotoPageIn(request, page, nullptr, &photoRows);
}
