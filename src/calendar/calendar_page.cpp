#include "calendar/calendar_page.h"

#include "calendar/SolnLun.h"
#include "calendar/day_notes.h"
#include "calendar/holiday_list.h"
#include "calendar/month_text.h"
#include "compose/page.h"
#include "jpeg/jpeg_error.h"
#include "pages/frame_image.h"
#include "pages/photo_page.h"
#include "pages/upright_photo.h"
#include "raster/bitmap_memory.h"
#include "raster/fonts.h"
#include "raster/picture_file.h"
#include "raster/text_image.h"
#include "tasks/task_runner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

FloatRect Rect(double left, double top, double right, double bottom)
{
    return {float(left), float(top), float(right), float(bottom)};
}

// A text of the page: its picture is made on any thread, then placed by its
// size (`place` gives the top-left) and attached in the page's order.
struct TextPiece {
    QString text;
    int pointSize = 0;
    Color32 colour = 0;
    QString family;
    // A day note is shrunk down to minPointSize and then elided to keep
    // within maxWidth; 0: the text is drawn at pointSize as it is.
    int minPointSize = 0;
    double maxWidth = 0;
    bool fits = true; // false for a note that does not fit at all (SettleFit)
    bool linked = false;
    std::function<QPointF(QSize)> place;
    QImage image; // null for a note that does not fit
    QImage thumbnail; // of its layer's row
    // Drawn aside (ResolveTextSize): the picture's size, known beforehand;
    // `image` is then the layer's picture from the start, drawn into through
    // `pixels` (DrawTextAside).
    QSize size;
    uchar* pixels = nullptr;
    bool drawnAsMeasured = false;
};

// A day note's fit is settled: from then on it is drawn as it is, at the
// size and with the text FitTextImage gives; a note that does not fit at all
// gets no picture.
void SettleFit(TextPiece& piece, qreal dotsPerInch)
{
    if (piece.minPointSize == 0)
        return;
    const FittedText fitted
        = FitTextImage(piece.text, piece.pointSize, piece.minPointSize, piece.maxWidth, dotsPerInch, piece.family);
    piece.minPointSize = 0;
    piece.fits = !fitted.text.isEmpty();
    if (piece.fits) {
        piece.text = fitted.text;
        piece.pointSize = fitted.pointSize;
    }
}

// The text's picture, as its layer holds it, and its row's thumbnail.
void MakeTextPicture(TextPiece& piece, qreal dotsPerInch)
{
    SettleFit(piece, dotsPerInch);
    if (!piece.fits)
        return;
    piece.image = MakeTextImage(piece.text, piece.pointSize, piece.colour, dotsPerInch, piece.family);
    if (piece.image.format() != kBitmapFormat)
        piece.image = piece.image.convertToFormat(kBitmapFormat);
    piece.thumbnail = LayerThumbnail(piece.image);
}

// For a text drawn aside: its fit is settled, and the size its picture will
// have is measured without drawing it.
void ResolveTextSize(TextPiece& piece, qreal dotsPerInch)
{
    SettleFit(piece, dotsPerInch);
    if (piece.fits)
        piece.size = TextImageSize(piece.text, piece.pointSize, dotsPerInch, piece.family);
}

// The picture a text drawn aside is drawn into, made before any helper
// starts on it. False when there is no memory for it.
bool MakeTextAsideImage(TextPiece& piece)
{
    if (!piece.fits)
        return true;
    piece.image = QImage(piece.size, kBitmapFormat);
    if (piece.image.isNull())
        return false;
    piece.pixels = piece.image.bits();
    return true;
}

// Draws a text aside into its picture, which its layer may hold by now (only
// the pixels are written), and makes its row's thumbnail.
void DrawTextAside(TextPiece& piece, qreal dotsPerInch)
{
    if (!piece.fits)
        return;
    const QImage drawn = MakeTextImage(piece.text, piece.pointSize, piece.colour, dotsPerInch, piece.family);
    if (drawn.size() != piece.size || drawn.format() != kBitmapFormat)
        return;
    const qsizetype stride = qsizetype(piece.size.width()) * 4;
    for (int y = 0; y < drawn.height(); ++y)
        std::memcpy(piece.pixels + y * stride, drawn.constScanLine(y), size_t(stride));
    piece.thumbnail = LayerThumbnail(drawn);
    piece.drawnAsMeasured = true;
}

// The work of drawing a text, for sharing the texts out: its pixels at four
// times the size grow with the square of the point size.
double TextCost(const TextPiece& piece)
{
    return double(piece.pointSize) * piece.pointSize * double(piece.text.size() + 1);
}

// The texts of the page in the order they are attached: the year, the month
// number and the month name, then the day cells row by row, each day of the
// month followed by its notes with lunarDates.
std::vector<TextPiece> PageTexts(const CalendarPageRequest& request, const CalendarGeometry& g)
{
    const CalendarColours& colours = request.colours;
    const QString face = QString::fromLatin1(kTextImageFamily);
    std::vector<TextPiece> texts;
    const auto add = [&](QString text, int pointSize, Color32 colour, bool linked,
                         std::function<QPointF(QSize)> place) -> TextPiece& {
        TextPiece& piece = texts.emplace_back();
        piece.text = std::move(text);
        piece.pointSize = pointSize;
        piece.colour = colour;
        piece.family = face;
        piece.linked = linked;
        piece.place = std::move(place);
        return piece;
    };
    add(QString::number(request.year), g.yearPointSize, ColorToColor32(colours.year), false,
        [g](QSize) { return g.yearTopLeft; });
    add(QString::number(request.month), g.monthNumberPointSize, ColorToColor32(colours.monthNumber), false,
        [g](QSize size) { return QPointF(g.MonthNumberLeft(size.width()), g.monthNumberTop); });
    add(EnglishMonthName(request.month), g.monthNamePointSize, ColorToColor32(colours.monthName), false,
        [g](QSize) { return g.monthNameTopLeft; });

    const HolidayList none;
    const HolidayList& holidays = request.holidays ? *request.holidays : none;
    TSolLun converter(QDate(request.year, request.month, 1));
    const QString& hangul = kHangulFontFamily;
    for (const CalendarCell& cell : CalendarGrid(request.year, request.month)) {
        const int pointSize = cell.inMonth ? g.dayPointSize : g.otherMonthDayPointSize;
        const Color32 colour = CalendarCellColour(cell, holidays, colours);
        add(BlankPad(cell.date.day(), 2), pointSize, colour, true,
            [g, cell](QSize size) { return CalendarCellTopLeft(g, cell, size); });
        if (!request.lunarDates || !cell.inMonth)
            continue;
        // The notes under the number: its lunar date on the first line, its
        // holiday names on the second; a cell too small for them gets none.
        const DayNoteLayout layout = ComputeDayNoteLayout(g, cell, request.dotsPerInch, hangul);
        if (layout.pointSize < 1)
            continue;
        const DayNotes notes = DayNotesOf(converter, holidays, cell.date);
        const auto addLine = [&](const QString& text, int line, Color32 lineColour) {
            const double top = layout.top + line * layout.lineHeight;
            TextPiece& piece = add(text, layout.pointSize, lineColour, true,
                [left = layout.left, top](QSize) { return QPointF(left, top); });
            piece.family = hangul;
            piece.minPointSize = std::max(1, layout.pointSize * 2 / 3);
            piece.maxWidth = layout.maxWidth;
        };
        if (!notes.lunar.text.isEmpty())
            addLine(notes.lunar.text, 0, notes.lunar.monthStart ? colour : MutedColour(colour));
        if (!notes.names.isEmpty())
            addLine(notes.names, 1, colour);
    }
    return texts;
}

// Attaches a layer holding the text's picture, drawn blended at its place,
// with the row's thumbnail given; none (null) for a note without a picture.
TBitmapLayer* AttachTextLayer(Page& page, TextPiece& piece, QImage thumbnail)
{
    if (piece.image.isNull())
        return nullptr;
    auto layer = std::make_unique<TBitmapLayer>();
    layer->SetBitmap(std::move(piece.image));
    layer->SetDrawMode(DrawMode::Blend);
    const QSize size = layer->Bitmap().size();
    const QPointF topLeft = piece.place(size);
    layer->SetLocation(Rect(topLeft.x(), topLeft.y(), topLeft.x() + size.width(), topLeft.y() + size.height()));
    layer->SetFilter(StretchFilter::Linear);
    return AttachLayer(page, std::move(layer), true, piece.linked, std::move(thumbnail));
}

void AttachText(Page& page, TextPiece& piece)
{
    AttachTextLayer(page, piece, std::move(piece.thumbnail));
}

} // namespace

// The texts of a page written at once, drawn on the text helpers straight
// into their layers' pictures while the page's first rows are written.
struct CalendarPhotoRows::TextsAside {
    std::vector<TextPiece> texts; // not resized once they are being drawn
    std::vector<TaskResult<bool>> tasks; // the helpers' shares of them
    // The rows of the texts' layers, which get their thumbnails once drawn.
    std::vector<std::pair<const TextPiece*, PageRow*>> rows;
    int top = INT_MAX; // the first canvas row a text may be drawn on

    // Waits for the texts, then gives their rows their thumbnails; false when
    // one could not be drawn as measured.
    bool Finish();
};

bool CalendarPhotoRows::TextsAside::Finish()
{
    for (TaskResult<bool>& task : tasks) {
        try {
            task.Get();
        } catch (const std::exception&) {
            // The texts it had not drawn yet are found below.
        }
    }
    tasks.clear();
    for (const auto& [piece, row] : rows) {
        if (!piece->drawnAsMeasured)
            return false;
        row->thumbnail = piece->thumbnail;
    }
    return true;
}

namespace {

// AttachText for a text drawn aside: its layer holds the text's picture
// while a helper may still be drawing into it (and writing the piece's
// thumbnail, which is not touched here); its row's thumbnail comes once it
// is drawn (TextsAside::Finish).
void AttachTextAside(Page& page, TextPiece& piece, CalendarPhotoRows::TextsAside& aside)
{
    const TBitmapLayer* layer = AttachTextLayer(page, piece, QImage());
    if (layer == nullptr)
        return;
    aside.rows.emplace_back(&piece, page.selectedRow);
    // Its paint bounds reach a row beyond the rows it covers.
    aside.top = std::min(aside.top, int(std::floor(layer->Location().top)) - 2);
}

// Helper threads drawing texts beside the photo's decode and the caller.
constexpr int kTextHelpers = 2;

// The threads that draw texts: apart from TaskRunner::Shared() because each
// keeps font engines, which Qt frees when the thread ends, and that fails
// once the application is gone. These threads are never ended: they wait
// for work until the process exits. Builds running side by side share the
// same few: a share no helper has taken when its build wants it is drawn by
// the build's own thread, so busy cores get no more threads.
TaskRunner& TextRunner()
{
    static TaskRunner* runner = new TaskRunner(kTextHelpers);
    return *runner;
}

// The thread that measures the texts drawn aside. One thread makes the font
// engines for the texts' sizes once for the whole process, where pages built
// side by side would each make their own, one after another under Qt's font
// lock. Never ended, as TextRunner.
TaskRunner& TextMeasurer()
{
    static TaskRunner* runner = new TaskRunner(1);
    return *runner;
}

// ResolveTextSize for every text, on TextMeasurer().
void MeasureTexts(std::vector<TextPiece>& texts, qreal dotsPerInch)
{
    RunTask(TextMeasurer(), [&texts, dotsPerInch] {
        for (TextPiece& piece : texts)
            ResolveTextSize(piece, dotsPerInch);
        return true;
    }).GetFromRunner();
}

// A layer made before it is attached, with its row's thumbnail.
struct MadeLayer {
    std::unique_ptr<TBitmapLayer> layer;
    QImage thumbnail;
};

MadeLayer WithThumbnail(std::unique_ptr<TBitmapLayer> layer)
{
    QImage thumbnail = LayerThumbnail(layer->Bitmap());
    return {std::move(layer), std::move(thumbnail)};
}

// Everything of the page but the photo, made for a photo of the plan's size.
// The layers are made here, beside the photo's decode, so that attaching them
// once it is decoded takes no time.
struct CalendarParts {
    CalendarGeometry geometry;
    FilledCanvas canvas;
    QString frameError; // the frame file failed to load
    MadeLayer frame; // none after frameError
    QString titleError; // the title picture failed to load, or there is none
    MadeLayer strip; // the title strip; none after titleError
    std::vector<TextPiece> texts;
};

// The frame's layer, for a photo of width x height. "Blank" still gives a
// frame layer, fully transparent: the split of a transparent picture of the
// photo's size, made without the picture.
MadeLayer FrameLayer(const QImage& frame, int width, int height)
{
    if (!frame.isNull())
        return WithThumbnail(SplitFrameImage(frame));
    auto blank = std::make_unique<TBitmapLayer>();
    blank->SetClearBitmap(BlankFrameBitmap(width, height));
    blank->SetDrawMode(DrawMode::Blend);
    return WithThumbnail(std::move(blank));
}

// Makes the parts for a photo of width x height; the canvas (unless it is
// made on demand) and shares of the texts go to helper threads, the rest is
// made here while they run (and while the photo decodes on its own helper,
// when it does). With `aside`, every share of the texts goes to the helpers
// and is left to them: the texts are measured, and *aside gets them and
// their tasks instead of parts.texts.
CalendarParts MakeCalendarParts(const CalendarPageRequest& request, int width, int height,
    std::shared_ptr<CalendarPhotoRows::TextsAside>* aside = nullptr)
{
    CalendarParts parts;
    const int b = ResolveBorderWidth(width, request.autoBorder, request.borderSpin);
    parts.geometry = ComputeCalendarGeometry(width, height, b);
    const CalendarGeometry& g = parts.geometry;
    const qreal dpi = request.dotsPerInch;
    std::shared_ptr<CalendarPhotoRows::TextsAside> textsAside;
    if (aside) {
        textsAside = std::make_shared<CalendarPhotoRows::TextsAside>();
        textsAside->texts = PageTexts(request, g);
        MeasureTexts(textsAside->texts, dpi);
        for (TextPiece& piece : textsAside->texts)
            if (!MakeTextAsideImage(piece))
                throw std::bad_alloc();
    } else {
        parts.texts = PageTexts(request, g);
    }
    std::vector<TextPiece>& texts = aside ? textsAside->texts : parts.texts;

    // The texts shared out by their work, the largest first, each to the
    // least loaded share; share 0 is drawn here unless the texts go aside.
    std::vector<std::vector<TextPiece*>> shares(kTextHelpers + 1);
    std::vector<double> load(shares.size(), 0);
    std::vector<TextPiece*> bySize;
    for (TextPiece& piece : texts)
        if (piece.fits)
            bySize.push_back(&piece);
    std::stable_sort(bySize.begin(), bySize.end(),
        [](const TextPiece* x, const TextPiece* y) { return TextCost(*x) > TextCost(*y); });
    for (TextPiece* piece : bySize) {
        const auto least = std::min_element(load.begin(), load.end()) - load.begin();
        shares[size_t(least)].push_back(piece);
        load[size_t(least)] += TextCost(*piece);
    }
    const auto draw = [dpi](const std::vector<TextPiece*>& share) {
        for (TextPiece* piece : share)
            MakeTextPicture(*piece, dpi);
        return true;
    };

    // The helpers write into `parts`: should anything here throw, they must
    // end before it goes.
    TaskResult<FilledCanvas> canvasTask;
    std::vector<TaskResult<bool>> textTasks;
    struct WaitForHelpers {
        TaskResult<FilledCanvas>& canvas;
        std::vector<TaskResult<bool>>& texts;
        ~WaitForHelpers()
        {
            if (canvas.Valid())
                canvas.Wait();
            for (const TaskResult<bool>& task : texts)
                if (task.Valid())
                    task.Wait();
        }
    } waitForHelpers {canvasTask, textTasks};
    if (request.fillUnderPhoto) {
        const QSize canvasSize(g.canvasWidth, g.canvasHeight);
        canvasTask = RunTask(
            TaskRunner::Shared(), [canvasSize, fill = request.fill] { return MakeFilledCanvas(canvasSize, fill); });
    }
    if (aside) {
        // Each task keeps the texts alive until it has run.
        for (const std::vector<TextPiece*>& share : shares) {
            if (!share.empty())
                textsAside->tasks.push_back(RunTask(TextRunner(), [share, dpi, textsAside] {
                    for (TextPiece* piece : share)
                        DrawTextAside(*piece, dpi);
                    return true;
                }));
        }
    } else {
        for (size_t i = 1; i < shares.size(); ++i)
            textTasks.push_back(RunTask(TextRunner(), [&draw, &share = shares[i]] { return draw(share); }));
    }

    const LoadedPicture frame = LoadFrameImage(request.frame);
    parts.frameError = frame.error;
    if (parts.frameError.isEmpty()) {
        parts.frame = FrameLayer(frame.image, width, height);
        const LoadedPicture title = LoadTitleImage(request.title);
        if (title.Ok())
            parts.strip = WithThumbnail(SplitFrameImage(title.image));
        else
            parts.titleError = title.error.isEmpty() ? QStringLiteral("No title image") : title.error;
    }
    if (aside)
        *aside = std::move(textsAside);
    else
        draw(shares[0]);
    for (TaskResult<bool>& task : textTasks)
        task.Get();
    if (canvasTask.Valid())
        parts.canvas = canvasTask.Get();
    return parts;
}

// libjpeg's messages do not say which file they are about; the user is told.
QString NamingTheFile(const QString& error, const QString& path)
{
    if (path.isEmpty() || error.contains(path))
        return error;
    return error + QStringLiteral("\r\r") + path;
}

CalendarPageResult PictureFailed(const QString& error, const QString& path)
{
    CalendarPageResult result;
    result.status = PageBuildStatus::PictureFailed;
    result.error = error;
    result.message = NamingTheFile(error, path);
    return result;
}

// The photo of BuildCalendarPageAsWritten, its rows still to be decoded.
struct DeferredPhoto {
    QImage bitmap; // the photo layer's, a ring of rows when the photo is taller than one
    std::unique_ptr<PhotoRowsInCanvas> rows;
    QString error; // the file could not be read, or its header is refused
};

// Reads the photo file and has its header checked by the row decoder; none
// for a photo stored turned (decoded whole, by the other road) or when there
// is no memory for its bitmap.
std::optional<DeferredPhoto> StartDeferredPhoto(const QString& path, QSize size)
{
    FileBytes bytes = ReadPictureFile(path);
    DeferredPhoto photo;
    if (!bytes.Ok()) {
        photo.error = QString::fromStdString(bytes.error);
        return photo;
    }
    if (PhotoOrientation(bytes.Span()) != 1)
        return std::nullopt;
    photo.bitmap = NewRowRingBitmap(size.width(), size.height(), kPhotoRowRing, kBitmapFormat);
    if (photo.bitmap.isNull())
        photo.bitmap = NewBitmap(size.width(), size.height(), kBitmapFormat);
    if (photo.bitmap.isNull())
        return std::nullopt;
    try {
        photo.rows = std::make_unique<PhotoRowsInCanvas>(std::move(bytes), photo.bitmap.bits(),
            photo.bitmap.bytesPerLine(), size, QRect(QPoint(0, 0), size), std::nullopt);
    } catch (const JpegError& e) {
        photo.error = QString::fromStdString(e.what());
    }
    return photo;
}

CalendarPageResult BuildCalendarPageIn(const CalendarPageRequest& request, Page& page, BuildProgress* progress,
    std::unique_ptr<CalendarPhotoRows>* deferred);

} // namespace

LoadedPicture LoadTitleImage(const TitleChoice& choice)
{
    if (!choice.picture.isNull())
        return {choice.picture.convertToFormat(kBitmapFormat), {}, false};
    if (choice.path.isEmpty())
        return {};
    return LoadPicture(choice.path);
}

CalendarPhotoRows::CalendarPhotoRows(
    std::unique_ptr<PhotoRowsInCanvas> photo, int top, std::shared_ptr<TextsAside> texts)
    : m_photo(std::move(photo))
    , m_top(top)
    , m_texts(std::move(texts))
{
}

CalendarPhotoRows::~CalendarPhotoRows()
{
    if (m_texts) {
        for (const TaskResult<bool>& task : m_texts->tasks)
            task.Wait();
    }
}

bool CalendarPhotoRows::Make(int end)
{
    if (m_texts && end > m_texts->top) {
        const bool drawn = m_texts->Finish();
        m_texts.reset();
        if (!drawn)
            return false;
    }
    return m_photo->Make(std::max(0, end - m_top));
}

CalendarPageResult BuildCalendarPage(const CalendarPageRequest& request, Page& page, BuildProgress* progress)
{
    return BuildCalendarPageIn(request, page, progress, nullptr);
}

CalendarPageResult BuildCalendarPageAsWritten(
    const CalendarPageRequest& request, Page& page, std::unique_ptr<CalendarPhotoRows>& photoRows)
{
    photoRows.reset();
    return BuildCalendarPageIn(request, page, nullptr, &photoRows);
}

namespace {

CalendarPageResult BuildCalendarPageIn(const CalendarPageRequest& request, Page& page, BuildProgress* progress,
    std::unique_ptr<CalendarPhotoRows>* deferred)
{
    ClearPage(page);
    for (const QString& file : {request.path, request.frame.path, request.title.path}) {
        if (!file.isEmpty())
            page.sourceFiles.append(file);
    }
    const bool jpeg = IsJpegPath(request.path);
    // Refused from the header, before the photo is decoded: a page no JPEG
    // file can hold could never be saved.
    const std::optional<QSize> upright = UprightPhotoSizeFromHeader(request.path);
    if (upright) {
        const int border = ResolveBorderWidth(upright->width(), request.autoBorder, request.borderSpin);
        const CalendarGeometry planned = ComputeCalendarGeometry(upright->width(), upright->height(), border);
        if (const QString refusal = JpegSideRefusal(QStringLiteral("With its border and calendar the page"),
                QSize(planned.canvasWidth, planned.canvasHeight));
            !refusal.isEmpty()) {
            SetFailureCanvas(page.composition, page.composition.CanvasSize());
            CalendarPageResult result;
            result.status = PageBuildStatus::PhotoFailed;
            result.error = refusal;
            result.message = PhotoLoadFailureMessage(request.path, result.error);
            return result;
        }
    }
    // With the size known from the header, the rest of the page is made
    // while the photo decodes, or before it does when it is written at once.
    std::optional<CalendarParts> parts;
    LoadedPicture loaded;
    std::unique_ptr<PhotoRowsInCanvas> photoRows;
    std::optional<DeferredPhoto> started;
    std::shared_ptr<CalendarPhotoRows::TextsAside> textsAside;
    if (deferred && upright && jpeg && !request.fillUnderPhoto)
        started = StartDeferredPhoto(request.path, *upright);
    if (started) {
        loaded.error = started->error;
        if (started->error.isEmpty()) {
            loaded.image = std::move(started->bitmap);
            photoRows = std::move(started->rows);
            parts.emplace(MakeCalendarParts(request, upright->width(), upright->height(), &textsAside));
        }
    } else if (upright) {
        TaskResult<LoadedPicture> photoTask
            = RunTask(TaskRunner::Shared(), [path = request.path] { return LoadUprightPhoto(path); });
        parts.emplace(MakeCalendarParts(request, upright->width(), upright->height()));
        loaded = photoTask.Get();
    } else {
        loaded = LoadUprightPhoto(request.path);
    }
    if (!loaded.Ok()) {
        SetFailureCanvas(page.composition, page.composition.CanvasSize());
        CalendarPageResult result;
        result.status = PageBuildStatus::PhotoFailed;
        result.error = loaded.error;
        result.message = PhotoLoadFailureMessage(request.path);
        return result;
    }
    const int w = loaded.image.width();
    const int h = loaded.image.height();
    if (!parts || parts->geometry.photoWidth != w || parts->geometry.photoHeight != h) {
        parts.reset();
        textsAside.reset();
        parts.emplace(MakeCalendarParts(request, w, h));
    }
    const CalendarGeometry& g = parts->geometry;
    const int b = g.border;
    const bool truncated = loaded.truncated;
    auto withBorder = [b, truncated](CalendarPageResult result) {
        result.border = b;
        result.photoTruncated = truncated;
        return result;
    };

    if (!request.fillUnderPhoto) {
        page.composition.SetCanvasOnDemand(
            QSize(g.canvasWidth, g.canvasHeight),
            [fill = request.fill](QImage& pixels, QPoint origin) { FillCanvasPart(pixels, origin, fill); },
            FillIsOpaque(request.fill));
    } else if (parts->canvas.opaque)
        page.composition.SetOpaqueCanvas(std::move(parts->canvas.image));
    else
        page.composition.SetCanvas(std::move(parts->canvas.image));

    auto photo = std::make_unique<TBitmapLayer>();
    // Decoded JPEG pixels always have alpha 255; other formats may not.
    if (jpeg)
        photo->SetOpaqueBitmap(std::move(loaded.image));
    else
        photo->SetBitmap(std::move(loaded.image));
    photo->SetLocation(Rect(b, b, b + w, b + h));
    photo->SetFilter(StretchFilter::Linear);
    AttachLayer(page, std::move(photo), true, false);
    if (photoRows)
        *deferred = std::make_unique<CalendarPhotoRows>(std::move(photoRows), b, textsAside);
    if (progress)
        progress->PhotoPlaced(0);

    if (!parts->frameError.isEmpty())
        return withBorder(PictureFailed(parts->frameError, request.frame.path));
    MakeFrameLayer(page, std::move(parts->frame.layer), Rect(b, b, b + w, b + h), std::move(parts->frame.thumbnail));

    std::vector<TextPiece>& texts = textsAside ? textsAside->texts : parts->texts;
    const auto attachText = [&](TextPiece& piece) {
        if (textsAside)
            AttachTextAside(page, piece, *textsAside);
        else
            AttachText(page, piece);
    };
    constexpr size_t kTitleTexts = 3; // the year, the month number and the month name
    for (size_t i = 0; i < kTitleTexts; ++i)
        attachText(texts[i]);

    // The strip spans the page between equal margins and is A / 20 tall
    // whatever the title picture's proportions.
    if (!parts->titleError.isEmpty())
        return withBorder(PictureFailed(parts->titleError, request.title.path));
    std::unique_ptr<TBitmapLayer>& strip = parts->strip.layer;
    strip->SetLocation(Rect(g.stripLeft, g.stripTop, g.stripRight, g.stripBottom));
    strip->SetFilter(StretchFilter::Linear);
    AttachLayer(page, std::move(strip), true, true, std::move(parts->strip.thumbnail));

    for (size_t i = kTitleTexts; i < texts.size(); ++i)
        attachText(texts[i]);

    AddClipLayer(page, request.clipColour, request.clipMask);
    return withBorder({});
}

} // namespace
