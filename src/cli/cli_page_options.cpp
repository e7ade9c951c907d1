/*
 * Turns the parsed command line of a page command into a PageOptions, with its pictures already
 * decoded. A command passes the same set of option bits to PageOptionDefs, which lists the flags
 * to accept, and to ReadPageOptions, which reads them. Plain values are checked first and the
 * pictures loaded last. Along the way each named photo and picture file is recorded by file
 * identity, which InputAt later uses to tell whether an output path is one of the inputs.
 */
#include "cli/cli_page_options.h"

#include "cli/cli_jobs.h"
#include "raster/builtin_pictures.h"
#include "raster/picture_file.h"
#include "raster/picture_loader.h"

#include <QColor>

namespace {

// Each option is a bit of its own: Frame and Title together are 1 | 4 = 5, and 5 & 2 is 0, so
// Stamps is not in that set.
bool Has(int extra, PageCommandOption option)
{
    return (extra & static_cast<int>(option)) != 0;
}

QString ToQString(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

using InputFiles = std::map<FileIdentity, std::string>;

// emplace keeps the entry already there, so a file named twice is described by its first role: a
// photo also used as the fill pattern stays "the photo". A path without an identity is passed over
// silently; reporting an unreadable file is left to whoever loads it.
void RememberInput(InputFiles& inputs, const QString& path, const std::string& what)
{
    if (const std::optional<FileIdentity> identity = IdentityOf(NativePath(path)))
        inputs.emplace(*identity, what + " " + path.toStdString());
}

// A picture named on the command line; a file that does not load ends the run.
QImage LoadNamedPicture(const QString& path, std::string_view what, InputFiles& inputs)
{
    RememberInput(inputs, path, "the " + std::string(what) + " file");
    const LoadedPicture loaded = LoadPicture(path);
    if (!loaded.Ok())
        throw FileError(std::string(what) + " " + path.toStdString() + ": " + loaded.error.toStdString());
    return loaded.image;
}

// Tries the three forms in turn and throws UsageError when none fits. Only the colour form changes
// the fill's mode; the pattern forms keep the default one and set the picture.
BorderFill ReadFill(const std::string& text, InputFiles& inputs)
{
    BorderFill fill;
    if (text == "pattern") {
        fill.pattern = builtin::LoadBuiltinPicture(builtin::kPattern);
        return fill;
    }
    // The prefix has 8 characters; "pattern:" with no file name falls through to the usage error.
    if (text.starts_with("pattern:") && text.size() > 8) {
        fill.pattern = LoadNamedPicture(ToQString(text.substr(8)), "--fill pattern", inputs);
        return fill;
    }
    // Cuts off the 6 characters of "color:". The minimum keeps substr from throwing on a shorter
    // text such as "red", which the test below then refuses.
    const QString colour = ToQString(text.substr(std::min<std::size_t>(text.size(), 6)));
    // The length and the # are needed besides isValidColorName, which also takes names such as
    // "red" and the short form #RGB.
    if (text.starts_with("color:") && colour.size() == 7 && colour.startsWith(QLatin1Char('#'))
        && QColor::isValidColorName(colour)) {
        fill.mode = FillMode::Colour;
        // The top byte is the alpha, set to opaque: color:#102030 gives 0xFF102030.
        fill.colour = QColor::fromString(colour).rgb() | 0xFF000000u;
        return fill;
    }
    throw UsageError("--fill is pattern, pattern:FILE or color:#RRGGBB, not \"" + text + "\"");
}

// The built-in names win over files: a frame file called hand must be given as ./hand. For "blank"
// the choice is returned with neither picture nor path.
FrameChoice ReadFrame(const std::string& text, InputFiles& inputs)
{
    // The order must match builtin::kFrames, as the index of the name found picks the picture.
    static constexpr std::array<std::string_view, 3> kNames = {"hand", "knife", "soft"};
    FrameChoice choice;
    if (text == "blank")
        return choice;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i]) {
            choice.picture = builtin::LoadBuiltinPicture(builtin::kFrames[i]);
            return choice;
        }
    }
    if (text.empty())
        throw UsageError("--frame is blank, hand, knife, soft or a frame file");
    // A frame file is a JPEG file whatever its extension, as the frame list takes it.
    // Decoded once here rather than once per page.
    choice.path = ToQString(text);
    RememberInput(inputs, choice.path, "the --frame file");
    const LoadedPicture loaded = LoadFrameImage(choice);
    if (!loaded.Ok())
        throw FileError("--frame " + text + ": " + loaded.error.toStdString());
    // Returns the decoded picture with an empty path, so the choice no longer refers to the file.
    return FrameChoice {loaded.image, {}};
}

QImage ReadTitle(const std::string& text, InputFiles& inputs)
{
    // The order must match builtin::kTitles, as for the frames. Here too a built-in name wins over
    // a file of that name.
    static constexpr std::array<std::string_view, 3> kNames = {"impact", "hand", "under"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i])
            return builtin::LoadBuiltinPicture(builtin::kTitles[i]);
    }
    if (text.empty())
        throw UsageError("--title is impact, hand, under or a title file");
    return LoadNamedPicture(ToQString(text), "--title", inputs);
}

} // namespace

// The ranges are plain text here, while ReadPageOptions checks against constants such as
// kMaxBorderWidth and kMinSaveQuality; change them together.
const std::string_view kPageOptionsHelp = R"(Options (defaults as the window starts):
  --out DIR              folder for the pages (required); made when missing
  --border auto|N        border width: a thirtieth of the first photo's width
                         (auto, the default) or N pixels, 0 to 100
  --fill pattern|pattern:FILE|color:#RRGGBB
                         border fill: the built-in pattern (default), a
                         picture tiled from the top-left corner, or a colour
  --quality 50..100      JPEG quality (default 100)
  --jobs N               pages built at once (default: one per core)
  --layers-json FILE     writes the layer stack of every page built, as JSON
)";

// Has no heading of its own, as it continues the option list of kPageOptionsHelp.
const std::string_view kPdfOptionsHelp
    = R"(  --pdf FILE             also writes every page built into FILE, one PDF page
                         each, in order, the JPEG pictures embedded as they are
  --paper page|a4|letter the PDF's paper: the page's own size at 300 dpi
                         (default), or A4 or Letter, turned to the page's shape,
                         the page fitted inside a half-inch margin
)";

// Compares file identities, not spellings, so two paths to one file match. A path that has no
// identity cannot match and gives nothing.
std::optional<std::string> PageOptions::InputAt(const QString& path) const
{
    const std::optional<FileIdentity> identity = IdentityOf(NativePath(path));
    if (!identity)
        return std::nullopt;
    const auto found = inputFiles.find(*identity);
    if (found == inputFiles.end())
        return std::nullopt;
    return found->second;
}

// The bool of each entry says whether the flag takes a value. A flag added here must also be read
// in ReadPageOptions under the same bit.
std::vector<OptionDef> PageOptionDefs(int extra)
{
    std::vector<OptionDef> defs = {{"--out", true}, {"--border", true}, {"--fill", true}, {"--quality", true},
        {"--jobs", true}, {"--layers-json", true}};
    if (Has(extra, PageCommandOption::Frame))
        defs.push_back({"--frame", true});
    if (Has(extra, PageCommandOption::Title))
        defs.push_back({"--title", true});
    if (Has(extra, PageCommandOption::Stamps)) {
        for (const std::string_view flag : {"--date", "--no-date", "--maker", "--no-maker"})
            defs.push_back({flag, false});
    }
    if (Has(extra, PageCommandOption::Month)) {
        defs.push_back({"--month", true});
        defs.push_back({"--months", true});
        defs.push_back({"--lunar-dates", false});
    }
    if (Has(extra, PageCommandOption::Pdf)) {
        defs.push_back({"--pdf", true});
        defs.push_back({"--paper", true});
    }
    return defs;
}

PageOptions ReadPageOptions(const ParsedArgs& parsed, int extra)
{
    PageOptions options;
    const std::optional<std::string> out = parsed.Value("--out");
    if (!out || out->empty())
        throw UsageError("--out DIR is required");
    options.outDir = ToQString(*out);

    // With auto, autoBorder and borderSpin keep their defaults; a number switches autoBorder off.
    const std::string border = parsed.Value("--border").value_or("auto");
    if (border != "auto") {
        options.autoBorder = false;
        options.borderSpin = ParseInt(border, kMinBorderWidth, kMaxBorderWidth, "--border");
    }
    if (const std::optional<std::string> quality = parsed.Value("--quality"))
        options.quality = ParseInt(*quality, kMinSaveQuality, kMaxSaveQuality, "--quality");
    const std::optional<std::string> jobs = parsed.Value("--jobs");
    options.jobs = jobs ? ParseInt(*jobs, 1, 1024, "--jobs") : DefaultJobs();
    if (const std::optional<std::string> json = parsed.Value("--layers-json"))
        options.layersJson = ToQString(*json);
    // Of two opposite flags the later one counts, so a script can append its choice. With neither
    // given, the date is stamped and the maker is not.
    options.dateStamp = parsed.LastOf({"--date", "--no-date"}).value_or("--date") == "--date";
    options.makerStamp = parsed.LastOf({"--maker", "--no-maker"}).value_or("--no-maker") == "--maker";

    if (Has(extra, PageCommandOption::Month)) {
        const std::optional<std::string> month = parsed.Value("--month");
        if (!month)
            throw UsageError("--month YYYY-MM is required");
        // Only the length and the dash are checked here; ParseInt judges the parts. 2024-05 splits
        // into "2024" and "05", and 2024-13 fails the range 1 to 12.
        if (month->size() != 7 || (*month)[4] != '-')
            throw UsageError("--month is written YYYY-MM, not \"" + *month + "\"");
        options.year = ParseInt(month->substr(0, 4), 1, 9999, "the year of --month");
        options.month = ParseInt(month->substr(5, 2), 1, 12, "the month of --month");
        options.months = ParseInt(parsed.Value("--months").value_or("1"), 1, 1200, "--months");
        options.lunarDates = parsed.LastOf({"--lunar-dates"}).has_value();
    }

    if (Has(extra, PageCommandOption::Pdf)) {
        // --pdf is read before --paper, whose check below relies on options.pdf being set already.
        if (const std::optional<std::string> pdf = parsed.Value("--pdf")) {
            if (pdf->empty())
                throw UsageError("--pdf needs a FILE");
            options.pdf = ToQString(*pdf);
        }
        if (const std::optional<std::string> paper = parsed.Value("--paper")) {
            if (!options.pdf)
                throw UsageError("--paper goes with --pdf FILE");
            const std::optional<PdfPaper> named = PdfPaperNamed(*paper);
            if (!named)
                throw UsageError("--paper is page, a4 or letter, not \"" + *paper + "\"");
            options.paper = *named;
        }
    }

    // Recorded before the pictures below, so a file used in both roles is named as a photo. The
    // photos are not opened as pictures here.
    for (const std::string& photo : parsed.positional) {
        options.photos.append(ToQString(photo));
        RememberInput(options.inputFiles, options.photos.back(), "the photo");
    }
    if (options.photos.isEmpty())
        throw UsageError("no PHOTO given");

    // Pictures last: a wrong command line is reported before any file is read.
    options.fill = ReadFill(parsed.Value("--fill").value_or("pattern"), options.inputFiles);
    // Without its bit the frame stays the default choice, and likewise the title a null image, so
    // neither file nor built-in picture is loaded for a command that has no such option.
    if (Has(extra, PageCommandOption::Frame))
        options.frame = ReadFrame(parsed.Value("--frame").value_or("blank"), options.inputFiles);
    if (Has(extra, PageCommandOption::Title))
        options.title = ReadTitle(parsed.Value("--title").value_or("impact"), options.inputFiles);
    return options;
}
