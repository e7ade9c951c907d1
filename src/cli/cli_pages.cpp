// fotavel-cli page and sheet: the window's page builders over many photos.

#include "calendar/SolnLun.h"
#include "calendar/calendar_page.h"
#include "calendar/holiday_list.h"
#include "cli/cli_args.h"
#include "cli/cli_budget.h"
#include "cli/cli_commands.h"
#include "cli/cli_jobs.h"
#include "cli/cli_layers_json.h"
#include "cli/cli_page_options.h"
#include "compose/page.h"
#include "jpeg/jpeg_encoder.h"
#include "output/batch_files.h"
#include "output/jpeg_save.h"
#include "output/pdf_writer.h"
#include "pages/photo_page.h"
#include "pages/sheet_builder.h"
#include "raster/bitmap_memory.h"
#include "raster/builtin_pictures.h"
#include "raster/picture_file.h"
#include "raster/picture_loader.h"
#include "raster/text_image.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <map>

#include <memory>

#include <string>
#include <vector>

namespace {

constexpr std::string_view kPageHelp = R"(Usage: fotavel-cli page [OPTIONS] PHOTO...

Builds one single-photo page per photo, as selecting it in the window's file
list does: the photo in its border, the frame over it and the EXIF stamps in
the bottom border, and writes it as OUT/NAME.jpg, NAME being the photo's
file name without its extension; a photo whose name an earlier photo from
another folder took is written as NAME-2.jpg (NAME-3.jpg, ...), with a
note; a photo named again is built once, with a note. A photo that does not load is reported and the others are built all
the same. A JPEG file that ends early is built from what it holds, with a
warning.

  --frame blank|hand|knife|soft|FILE
                         frame over the photo: none (default), a built-in
                         frame or a frame file (a JPEG file of any extension)
  --date, --no-date      date-and-time stamp (default on)
  --maker, --no-maker    maker-and-model stamp (default off)
)";

constexpr std::string_view kSheetHelp = R"(Usage: fotavel-cli sheet two-up|2x2|4x4|8x8 [OPTIONS] PHOTO...

Builds multi-photo sheets over the photos in the order given, as pressing
the sheet button again and again does: a grid sheet starts at the photo
after the previous one, a two-up sheet at the previous sheet's second photo.
Writes OUT/sheet-001.jpg, OUT/sheet-002.jpg, ... A photo that does not load
ends its sheet there, is reported, and the next sheet starts after it. A
JPEG file that ends early is placed from what it holds, with a warning.
)";

constexpr std::string_view kCalendarHelp
    = R"(Usage: fotavel-cli calendar --month YYYY-MM [--months N] [OPTIONS] PHOTO...

Builds N calendar pages (default 1) for consecutive months from YYYY-MM on,
each from the next photo, as pressing "Making" again and again does: the
photo, its frame, the year, the month number and name, the weekday title
strip, the day grid with Saturdays, Sundays and the year's holidays in
their colours, and the clip beside the page. The photos are taken in
turn, from the first again after the last, as the window walks its file
list: give at most one photo per month. Writes OUT/YYYY-MM.jpg. A photo
that does not load is reported and the other months are built all the
same.

  --frame blank|hand|knife|soft|FILE
                         frame over the photo (default blank)
  --title impact|hand|under|FILE
                         weekday title strip (default impact)
  --lunar-dates          each day's lunar date and holiday names under its
                         number, as "Lunar dates" on the Calendar tab
)";

constexpr std::string_view kExitHelp = R"(
Exit status: 0, 1 when a photo or a page failed (the others were done), 2 for
a wrong command line.
)";

std::string Help(std::string_view command, std::string_view more = {})
{
    return std::string(command) + '\n' + std::string(kPageOptionsHelp) + std::string(more) + std::string(kExitHelp);
}

// What building one page gave: the messages of its failure and of a
// warning (empty when none), and its layers with --layers-json.
struct PageOutcome {
    QString path; // where the page goes
    std::string error;
    std::string warning;
    std::string json; // with --layers-json
};

// The files a run has put in place, and what the files it writes after its
// pages (the layers file, the PDF) must not replace: an input, or a page or
// file the run itself wrote, whatever the spelling of the name.
class RunOutputs {
public:
    explicit RunOutputs(const PageOptions& options)
        : m_options(options)
    {
    }

    void Add(const QString& path)
    {
        if (const std::optional<FileIdentity> identity = IdentityOf(NativePath(path)))
            m_written.emplace(*identity, path.toStdString());
    }

    // Adds the pages that were written.
    void AddPages(const std::vector<PageOutcome>& outcomes)
    {
        for (const PageOutcome& outcome : outcomes) {
            if (outcome.error.empty() && !outcome.path.isEmpty())
                Add(outcome.path);
        }
    }

    // How a message names the file at `path` that must stay, or nothing.
    std::optional<std::string> ClashAt(const QString& path) const
    {
        if (std::optional<std::string> input = m_options.InputAt(path))
            return input;
        const std::optional<FileIdentity> identity = IdentityOf(NativePath(path));
        if (!identity)
            return std::nullopt;
        const auto found = m_written.find(*identity);
        if (found == m_written.end())
            return std::nullopt;
        return "the file " + found->second + " this run wrote";
    }

private:
    const PageOptions& m_options;
    std::map<FileIdentity, std::string> m_written;
};

// The page file name of each photo: its file name without the extension,
// with ".jpg". A photo whose name an earlier photo (from another folder)
// already took gets the first free numbered name, "IMG_0001-2.jpg", and a
// note says so. Names that differ only in letter case count as the same: on
// a FAT or exFAT card they are one file.
QStringList PageNames(const QStringList& photos)
{
    const auto key = [](const QString& name) { return name.toCaseFolded(); };
    QSet<QString> plain;
    for (const QString& photo : photos)
        plain.insert(key(QFileInfo(photo).completeBaseName() + QStringLiteral(".jpg")));
    QStringList names;
    QHash<QString, QString> takenBy; // page name, case folded -> the photo written under it
    for (const QString& photo : photos) {
        const QString base = QFileInfo(photo).completeBaseName();
        QString name = base + QStringLiteral(".jpg");
        if (takenBy.contains(key(name))) {
            const QString first = takenBy.value(key(name));
            // A name another photo has as its own stays free for that photo.
            const auto taken = [&](const QString& candidate) {
                return takenBy.contains(key(candidate)) || plain.contains(key(candidate));
            };
            for (int number = 2; taken(name); ++number)
                name = QStringLiteral("%1-%2.jpg").arg(base).arg(number);
            ReportError(photo.toStdString() + ": written as " + name.toStdString() + ", "
                + (base + QStringLiteral(".jpg")).toStdString() + " being the page of " + first.toStdString());
        }
        takenBy.insert(key(name), photo);
        names.append(name);
    }
    return names;
}

// The warning for a photo built from a JPEG file that ends early.
std::string EndsEarly(const QString& photo)
{
    return photo.toStdString() + ": the JPEG data ends early";
}

// The photos, each file once: a file named again (under the same or another
// spelling) would only make a copy of its page under a numbered name. A note
// names each repeat.
QStringList EachPhotoOnce(const QStringList& photos)
{
    std::map<FileIdentity, QString> seen;
    QStringList once;
    for (const QString& photo : photos) {
        if (const std::optional<FileIdentity> identity = IdentityOf(NativePath(photo))) {
            const auto [first, added] = seen.emplace(*identity, photo);
            if (!added) {
                ReportError(photo.toStdString() + ": given again, after " + first->second.toStdString()
                    + "; its page is built once");
                continue;
            }
        }
        once.append(photo);
    }
    return once;
}

QString OutputPath(const PageOptions& options, const QString& name)
{
    return QDir(options.outDir).filePath(name);
}

// Writes a built page as OUT/name through `files`, which puts it in place
// with its group; outcome.error is the message of a failure and stays empty
// when written. The caller leaves outcome alone until `files` has finished.
// With `pdfPage` (--pdf), the page is encoded once, and its JPEG bytes are
// both written and kept there.
//
// With `photoRows`, the page's photo decodes as the page is encoded.
void WritePage(const Page& page, const PageOptions& options, const QString& name, PageOutcome& outcome,
    BatchFiles& files, PdfPageImage* pdfPage = nullptr, PendingCanvasRows* photoRows = nullptr)
{
    const QString path = OutputPath(options, name);
    outcome.path = path;
    if (const std::optional<std::string> input = options.InputAt(path)) {
        outcome.error = path.toStdString() + ": not written, it is " + *input;
        return;
    }
    if (page.composition.CanvasEmpty()) {
        outcome.error = name.toStdString() + ": there is no page to save";
        return;
    }
    outcome.error.clear();
    if (options.layersJson)
        outcome.json = PageLayersJson(page, name.toStdString());
    const auto failed = [&outcome, name](const SaveResult& result) {
        if (!result.ok()) {
            outcome.error = name.toStdString() + ": " + result.error.toStdString();
            outcome.json.clear();
        }
    };
    if (pdfPage) {
        *pdfPage = PdfPageOf(page.composition, options.quality);
        failed(files.Write(
            path, [&](QIODevice& out) { out.write(pdfPage->jpeg); }, failed));
    } else {
        failed(files.Write(
            path, [&](QIODevice& out) { EncodePageJpeg(page.composition, options.quality, out, photoRows); }, failed));
    }
}

// What a written page's photo gives its outcome: the reason its rows stopped
// decoding as the page was written (`rows`), or the warning that it ended
// early, known then or from the build (`builtTruncated`) when it was decoded
// before.
void NoteWrittenPhoto(PageOutcome& outcome, const QString& path, const PhotoRowsInCanvas* rows, bool builtTruncated)
{
    if (rows && !rows->Error().isEmpty())
        outcome.error = FileFailure(path.toStdString(), rows->Error().toStdString());
    else if (rows ? rows->Finished() && rows->Truncated() : builtTruncated)
        outcome.warning = EndsEarly(path);
}

// Puts a batch's last files in place. The images kept for the next page are
// let go while the disk takes those files, rather than by the system as the
// process ends, when unmapping them would be one more wait.
void FinishBatch(BatchFiles& files)
{
    files.CloseGroup();
    EmptyBitmapReuse();
    files.Finish();
}

// Makes the output folder, without what a killed run left there.
void MakeOutDir(const PageOptions& options)
{
    if (!QDir().mkpath(options.outDir))
        throw FileError("cannot make the folder " + options.outDir.toStdString());
    RemoveStaleBatchFiles(options.outDir);
}

// Writes the layers of the pages that were built, in build order.
bool WriteLayersJson(const PageOptions& options, const std::vector<std::string>& pages, RunOutputs& outputs)
{
    if (!options.layersJson)
        return true;
    std::vector<std::string> built;
    for (const std::string& json : pages) {
        if (!json.empty())
            built.push_back(json);
    }
    if (const std::optional<std::string> kept = outputs.ClashAt(*options.layersJson)) {
        ReportError(options.layersJson->toStdString() + ": not written, it is " + *kept);
        return false;
    }
    const std::string text = LayersJsonArray(built);
    // Written beside the old file and renamed over it, as the pages are: a
    // full disk leaves the old file whole.
    QSaveFile file(*options.layersJson);
    if (!file.open(QIODevice::WriteOnly) || !WriteWhole(file, text.data(), qint64(text.size()))) {
        ReportError("cannot write " + options.layersJson->toStdString() + ": " + file.errorString().toStdString());
        return false;
    }
    const SaveResult saved = CommitSaveFile(file);
    if (!saved.ok()) {
        ReportError(saved.error.toStdString());
        return false;
    }
    outputs.Add(*options.layersJson);
    return true;
}

// With --pdf, writes the pages built, in build order, into the one PDF.
bool WritePagesPdf(const PageOptions& options, const std::vector<PdfPageImage>& pages, RunOutputs& outputs)
{
    if (!options.pdf)
        return true;
    if (const std::optional<std::string> kept = outputs.ClashAt(*options.pdf)) {
        ReportError(options.pdf->toStdString() + ": not written, it is " + *kept);
        return false;
    }
    std::vector<PdfPageImage> built;
    for (const PdfPageImage& page : pages)
        if (!page.jpeg.isEmpty())
            built.push_back(page);
    if (built.empty()) {
        ReportError(options.pdf->toStdString() + ": not written, no page was built");
        return false;
    }
    const SaveResult saved = WritePdf(built, options.paper, *options.pdf);
    if (!saved.ok()) {
        ReportError(saved.error.toStdString());
        return false;
    }
    outputs.Add(*options.pdf);
    return true;
}

// Prints the pages' messages in build order and writes the layers; the exit status.
int ReportOutcomes(const PageOptions& options, const std::vector<PageOutcome>& outcomes, RunOutputs& outputs)
{
    outputs.AddPages(outcomes);
    int status = kExitOk;
    std::vector<std::string> json;
    for (const PageOutcome& outcome : outcomes) {
        if (!outcome.warning.empty())
            ReportError(outcome.warning);
        if (!outcome.error.empty()) {
            ReportError(outcome.error);
            status = kExitFailed;
        }
        json.push_back(outcome.json);
    }
    return WriteLayersJson(options, json, outputs) ? status : kExitFailed;
}

} // namespace

int RunPage(std::span<const std::string> args)
{
    constexpr int kExtra = static_cast<int>(PageCommandOption::Frame) | static_cast<int>(PageCommandOption::Stamps);
    const std::vector<OptionDef> defs = PageOptionDefs(kExtra);
    const ParsedArgs parsed = ParseArgs(args, defs);
    if (parsed.help) {
        Print(Help(kPageHelp));
        return kExitOk;
    }
    const PageOptions options = ReadPageOptions(parsed, kExtra);

    const QStringList photos = EachPhotoOnce(options.photos);
    const QStringList names = PageNames(photos);
    MakeOutDir(options);

    PhotoPageRequest base;
    base.autoBorder = options.autoBorder;
    base.borderSpin = options.borderSpin;
    base.fill = options.fill;
    base.frame = options.frame;
    base.dateStamp = options.dateStamp;
    base.makerStamp = options.makerStamp;
    base.dotsPerInch = ScreenDotsPerInch();
    base.fillUnderPhoto = false; // each page is saved as built

    const int count = static_cast<int>(photos.size());
    // Fewer photos than jobs leave cores free: each photo decodes on one of
    // them while its page is encoded on another.
    base.decodeAhead = count < options.jobs;
    std::vector<PageOutcome> outcomes(static_cast<std::size_t>(count));
    Progress progress(count);
    BatchFiles files;
    MemoryBudget budget(DefaultPageMemoryBudget());
    RunParallel(count, options.jobs, [&](int i) {
        PageOutcome& outcome = outcomes[static_cast<std::size_t>(i)];
        try {
            PhotoPageRequest request = base;
            request.path = photos[i];
            // Held until the page is let go, after its file is written.
            const MemoryBudget::Lease lease(budget, PageJobMemory(request.path));
            Page page;
            std::unique_ptr<PhotoRowsInCanvas> photoRows;
            const PhotoPageResult result = BuildPhotoPageAsWritten(request, page, photoRows);
            if (!result.Ok()) {
                outcome.error = FileFailure(request.path.toStdString(), result.error.toStdString());
            } else {
                WritePage(page, options, names[i], outcome, files, nullptr, photoRows.get());
                NoteWrittenPhoto(outcome, request.path, photoRows.get(), result.photoTruncated);
            }
        } catch (const std::exception& error) {
            outcome.error = photos[i].toStdString() + ": " + error.what();
        }
        progress.Done(names[i].toStdString());
    });
    FinishBatch(files);
    progress.End();
    RunOutputs outputs(options);
    return ReportOutcomes(options, outcomes, outputs);
}

int RunCalendar(std::span<const std::string> args)
{
    constexpr int kExtra = static_cast<int>(PageCommandOption::Frame) | static_cast<int>(PageCommandOption::Title)
        | static_cast<int>(PageCommandOption::Month) | static_cast<int>(PageCommandOption::Pdf);
    const std::vector<OptionDef> defs = PageOptionDefs(kExtra);
    const ParsedArgs parsed = ParseArgs(args, defs);
    if (parsed.help) {
        Print(Help(kCalendarHelp, kPdfOptionsHelp));
        return kExitOk;
    }
    const PageOptions options = ReadPageOptions(parsed, kExtra);
    if (options.photos.size() > options.months) {
        throw UsageError("calendar: " + std::to_string(options.months) + " month(s) take at most as many photos, not "
            + std::to_string(options.photos.size()));
    }
    MakeOutDir(options);

    CalendarPageRequest base;
    base.autoBorder = options.autoBorder;
    base.borderSpin = options.borderSpin;
    base.fill = options.fill;
    base.frame = options.frame;
    base.title.picture = options.title;
    base.clipColour = builtin::LoadBuiltinPicture(builtin::kClipColor);
    base.clipMask = builtin::LoadBuiltinPicture(builtin::kClipMask);
    base.dotsPerInch = ScreenDotsPerInch();
    base.lunarDates = options.lunarDates;
    base.fillUnderPhoto = false; // each page is saved as built

    const int count = options.months;
    std::vector<PageOutcome> outcomes(static_cast<std::size_t>(count));
    std::vector<PdfPageImage> pdfPages(options.pdf ? static_cast<std::size_t>(count) : 0);
    Progress progress(count);
    BatchFiles files;
    MemoryBudget budget(DefaultPageMemoryBudget());
    RunParallel(count, options.jobs, [&](int i) {
        const QDate first = QDate(options.year, options.month, 1).addMonths(i);
        const QString name = first.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".jpg");
        PageOutcome& outcome = outcomes[static_cast<std::size_t>(i)];
        // The photos are taken in turn, from the first again after the last.
        const QString& path = options.photos[i % options.photos.size()];
        try {
            // Each page converts on its own, as the window converts for the year it shows.
            TSolLun converter(first);
            HolidayList holidays;
            holidays.SetYear(converter, first.year());

            CalendarPageRequest request = base;
            request.year = first.year();
            request.month = first.month();
            request.path = path;
            request.holidays = &holidays;
            const MemoryBudget::Lease lease(budget, PageJobMemory(path));
            Page page;
            // Written at once, the photo decodes as the page is encoded; a
            // page that also goes into the PDF is encoded from its whole photo.
            std::unique_ptr<CalendarPhotoRows> photoRows;
            const CalendarPageResult result
                = options.pdf ? BuildCalendarPage(request, page) : BuildCalendarPageAsWritten(request, page, photoRows);
            if (result.status == PageBuildStatus::PhotoFailed) {
                outcome.error = FileFailure(path.toStdString(), result.error.toStdString());
            } else if (!result.Ok()) {
                if (result.photoTruncated)
                    outcome.warning = EndsEarly(path);
                outcome.error = name.toStdString() + ": " + result.error.toStdString();
            } else {
                WritePage(page, options, name, outcome, files,
                    options.pdf ? &pdfPages[static_cast<std::size_t>(i)] : nullptr, photoRows.get());
                NoteWrittenPhoto(outcome, path, photoRows ? &photoRows->Photo() : nullptr, result.photoTruncated);
            }
        } catch (const std::exception& error) {
            outcome.error = name.toStdString() + ": " + error.what();
        }
        progress.Done(name.toStdString());
    });
    FinishBatch(files);
    progress.End();
    RunOutputs outputs(options);
    const int status = ReportOutcomes(options, outcomes, outputs);
    return WritePagesPdf(options, pdfPages, outputs) ? status : kExitFailed;
}

int RunSheet(std::span<const std::string> args)
{
    constexpr int kExtra = static_cast<int>(PageCommandOption::Pdf);
    const std::vector<OptionDef> defs = PageOptionDefs(kExtra);
    const ParsedArgs parsed = ParseArgs(args, defs);
    if (parsed.help) {
        Print(Help(kSheetHelp, kPdfOptionsHelp));
        return kExitOk;
    }
    if (parsed.positional.empty())
        throw UsageError("sheet: give two-up, 2x2, 4x4 or 8x8");
    const std::string& shapeName = parsed.positional.front();
    SheetShape shape;
    if (shapeName == "two-up")
        shape = SheetShape::TwoUp();
    else if (shapeName == "2x2" || shapeName == "4x4" || shapeName == "8x8")
        shape = SheetShape::Grid(shapeName[0] - '0');
    else
        throw UsageError("sheet: the shape is two-up, 2x2, 4x4 or 8x8, not \"" + shapeName + "\"");
    ParsedArgs photos = parsed;
    photos.positional.erase(photos.positional.begin());
    const PageOptions options = ReadPageOptions(photos, kExtra);
    MakeOutDir(options);

    const int count = static_cast<int>(options.photos.size());
    int status = kExitOk;
    std::vector<std::string> json;
    std::vector<PdfPageImage> pdfPages;
    RunOutputs outputs(options);
    Progress progress(count);
    for (int selected = 0, number = 1; selected < count;) {
        SheetRequest request;
        request.shape = shape;
        request.files = options.photos;
        request.selected = selected;
        request.autoBorder = options.autoBorder;
        request.borderSpin = options.borderSpin;
        request.fill = options.fill;
        request.decodeThreads = options.jobs;
        Page page;
        const SheetResult end = BuildSheet(request, page);
        if (end.photosPlaced > 0) {
            const QString name = QStringLiteral("sheet-%1.jpg").arg(number++, 3, 10, QLatin1Char('0'));
            PageOutcome outcome;
            PdfPageImage pdfPage;
            // A sheet is put in place as soon as it is written.
            BatchFiles files(BatchFiles::Limits {1, {}});
            WritePage(page, options, name, outcome, files, options.pdf ? &pdfPage : nullptr);
            files.Finish();
            outputs.AddPages({outcome});
            if (outcome.error.empty())
                pdfPages.push_back(std::move(pdfPage));
            if (!outcome.error.empty()) {
                progress.Message(ErrorLine(outcome.error));
                status = kExitFailed;
            }
            json.push_back(outcome.json);
            for (const QString& photo : end.truncatedFiles)
                progress.Message(ErrorLine(EndsEarly(photo)));
            progress.At(selected + end.photosPlaced, name.toStdString());
        }
        const int lastPlaced = selected + end.photosPlaced - 1;
        if (end.failure) {
            progress.Message(
                ErrorLine(FileFailure(end.failure->path.toStdString(), end.failure->reason.toStdString())));
            status = kExitFailed;
            selected = end.failure->fileIndex + 1;
        } else if (lastPlaced >= count - 1) {
            break;
        } else {
            selected = std::max(end.selection, selected + 1);
        }
    }
    progress.End();
    const bool pdfWritten = WritePagesPdf(options, pdfPages, outputs);
    return WriteLayersJson(options, json, outputs) && pdfWritten ? status : kExitFailed;
}
