#include "pages/photo_page.h"

#include "exif/ExifReader.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/picture_file.h"
#include "raster/picture_loader.h"
#include "raster/text_image.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

// The builder's helpers run on threads that stay alive between builds, so a
// build reuses the memory the last one freed instead of faulting in fresh
// pages for every photo. One build keeps up to kBuildThreads of them busy;
// the pool has room for that many per core, so builds running side by side
// (one page per core on the command line) never wait for each other's
// helpers. Threads are made only when a task finds none idle.
constexpr int kBuildThreads = 3;

QThreadPool& BuildPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(kBuildThreads * std::max(1, QThread::idealThreadCount()));
        pool.setExpiryTimeout(-1);
        return true;
    }();
    (void)configured;
    return pool;
}

template <typename Function, typename... Args>
auto RunAside(Function function, Args... args) -> std::future<std::invoke_result_t<Function, Args...>>
{
    using Result = std::invoke_result_t<Function, Args...>;
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [function, ... args = std::move(args)]() mutable { return function(std::move(args)...); });
    std::future<Result> result = task->get_future();
    BuildPool().start([task] { (*task)(); });
    return result;
}

struct DecodedPhoto {
    QImage image;
    bool decoded = false; // by the JPEG decoder
    QString error;
    bool truncated = false;
};

DecodedPhoto DecodePhoto(QByteArrayView bytes)
{
    DecodedPhoto photo;
    try {
        JpegDecoder decoder;
        photo.image = decoder.DecodeData(bytes);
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

struct Canvas {
    QImage image;
    bool opaque = false; // every pixel has alpha 255
};

Canvas MakeCanvas(QSize size, const BorderFill& fill, QRect unfilled)
{
    Canvas canvas;
    PrepareCanvas(canvas.image, size.width(), size.height(), fill, unfilled);
    // The fill covers every pixel that can show, so the canvas is as opaque
    // as the fill.
    canvas.opaque = fill.mode == FillMode::Colour ? qAlpha(fill.colour) == 255 : IsOpaque(fill.pattern);
    return canvas;
}

struct StampTexts {
    QString date;
    QString maker;
};

StampTexts ReadStampTexts(const PhotoPageRequest& request, const FileBytes* bytes)
{
    PhotoInfo info;
    if (bytes != nullptr)
        ReadPhotoInfo(bytes->Span(), PhotoFileKind::Jpeg, info);
    else
        ReadPhotoInfo(NativePath(request.path), info);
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

PhotoPageResult BuildPhotoPage(const PhotoPageRequest& request, Page& page, BuildProgress* progress)
{
    PhotoPageResult result;
    const QSize oldCanvas = page.composition.CanvasSize();
    // The old page's pictures are let go on a worker: returning a few hundred
    // megabytes to the system takes longer than starting the next decode,
    // and the new photo's pages are touched only as its rows arrive.
    std::vector<QImage> oldPictures {page.composition.Canvas()};
    for (int i = 0; i < page.composition.Count(); ++i) {
        if (const auto* layer = dynamic_cast<const TBitmapLayer*>(page.composition.At(i)))
            oldPictures.push_back(layer->Bitmap());
    }
    ClearPage(page);
    page.composition.SetCanvas(QImage());
    RunAside([](std::vector<QImage> pictures) { return pictures.size(); }, std::move(oldPictures));

    auto photoFailed = [&](const QString& error) {
        SetFailureCanvas(page.composition, oldCanvas);
        result.status = PageBuildStatus::PhotoFailed;
        result.error = error;
        result.message = PhotoLoadFailureMessage(request.path, result.photoTooLarge ? error : QString());
        result.border.reset();
        return result;
    };

    // JPEG files go the fast road: the header gives the page's size, so the
    // canvas, the frame and the stamps are made while the photo decodes.
    // Other formats load first and the rest follows.
    std::optional<FileBytes> bytes;
    DecodedPhoto photo;
    std::future<DecodedPhoto> photoTask;
    // The decode reads the file's bytes held here: should anything below
    // throw, the decode must end before they go.
    struct WaitForDecode {
        std::future<DecodedPhoto>& task;
        ~WaitForDecode()
        {
            if (task.valid())
                task.wait();
        }
    } waitForDecode {photoTask};
    QSize photoSize;
    if (IsJpegPath(request.path)) {
        bytes.emplace(ReadPictureFile(request.path));
        if (!bytes->Ok())
            return photoFailed(QString::fromStdString(bytes->error));
        try {
            const JpegSize size = JpegDecoder::ReadSize(ViewOf(*bytes));
            photoSize = QSize(size.width, size.height);
            JpegDecoder::CheckSize(size);
        } catch (const JpegError& e) {
            result.photoTooLarge = !photoSize.isEmpty();
            return photoFailed(QString::fromStdString(e.what()));
        }
        photoTask = RunAside(DecodePhoto, ViewOf(*bytes));
    } else {
        const LoadedPicture picture = LoadPicture(request.path);
        if (!picture.Ok())
            return photoFailed(picture.error);
        photo.image = picture.image;
        photoSize = photo.image.size();
    }

    const int width = photoSize.width();
    const int height = photoSize.height();
    const int border = ResolveBorderWidth(width, request.autoBorder, request.borderSpin);
    result.border = border;
    const QSize canvasSize(width + 2 * border, height + 2 * border);
    // A decoded JPEG photo is opaque wherever it lies.
    const QRect underPhoto = bytes && !request.fillUnderPhoto ? QRect(border, border, width, height) : QRect();
    auto canvasTask = RunAside(MakeCanvas, canvasSize, request.fill, underPhoto);
    auto frameTask = RunAside(LoadAndSplitFrame, request.frame);

    const StampTexts texts = ReadStampTexts(request, bytes ? &*bytes : nullptr);
    const int points = StampPointSize(width);
    QImage dateImage;
    QImage makerImage;
    if (request.dateStamp && !texts.date.isEmpty()) {
        result.dateText = texts.date;
        dateImage = MakeTextImage(texts.date, points, request.dateColour, request.dotsPerInch);
    }
    if (request.makerStamp && !texts.maker.isEmpty()) {
        result.makerText = texts.maker;
        makerImage = MakeTextImage(texts.maker, points, request.makerColour, request.dotsPerInch);
    }

    if (photoTask.valid())
        photo = photoTask.get();
    Canvas canvas = canvasTask.get();
    SplitFrame frame = frameTask.get();
    if (photo.image.isNull())
        return photoFailed(photo.error);
    result.photoTruncated = photo.truncated;

    if (canvas.opaque)
        page.composition.SetOpaqueCanvas(std::move(canvas.image));
    else
        page.composition.SetCanvas(std::move(canvas.image));
    const FloatRect photoRect {float(border), float(border), float(border + width), float(border + height)};
    auto photoLayer = std::make_unique<TBitmapLayer>();
    photoLayer->SetFilter(StretchFilter::Linear);
    // Decoded JPEG pixels always have alpha 255; other formats may not.
    if (photo.decoded)
        photoLayer->SetOpaqueBitmap(std::move(photo.image));
    else
        photoLayer->SetBitmap(std::move(photo.image));
    photoLayer->SetLocation(photoRect);
    AttachLayer(page, std::move(photoLayer), true, false);

    if (progress)
        progress->PhotoPlaced(0);

    if (!frame.error.isEmpty()) {
        result.status = PageBuildStatus::PictureFailed;
        result.error = frame.error;
        result.message = frame.error;
        return result;
    }
    if (frame.layer)
        MakeFrameLayer(page, std::move(frame.layer), photoRect);
    if (!dateImage.isNull())
        AddTextStamp(page, std::move(dateImage), request.dateColour, StampSide::Right, border);
    if (!makerImage.isNull())
        AddTextStamp(page, std::move(makerImage), request.makerColour, StampSide::Left, border);
    return result;
}
