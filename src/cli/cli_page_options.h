#pragma once

// The options shared by the page commands (page, sheet, calendar), with the
// window's defaults, and the pictures they name, loaded once per run.

#include "cli/cli_args.h"
#include "output/jpeg_save.h"
#include "output/pdf_writer.h"
#include "pages/border.h"
#include "pages/frame_image.h"
#include "raster/input_file.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>

// What a command accepts beyond --out, --border, --fill, --quality, --jobs
// and --layers-json.
enum class PageCommandOption {
    Frame = 1, // --frame
    Stamps = 2, // --date, --no-date, --maker, --no-maker
    Title = 4, // --title
    Month = 8, // --month, --months, --lunar-dates
    Pdf = 16, // --pdf, --paper
};

struct PageOptions {
    QString outDir;
    bool autoBorder = kDefaultAutoBorder; // "Auto" checked
    int borderSpin = kDefaultBorderSpin;
    BorderFill fill; // the built-in pattern
    FrameChoice frame; // Blank
    QImage title; // the "Impact" title image
    bool dateStamp = true;
    bool makerStamp = false;
    int quality = kDefaultSaveQuality;
    int jobs = 1;
    std::optional<QString> layersJson;
    int year = 0; // --month
    int month = 0;
    int months = 1;
    bool lunarDates = false; // --lunar-dates
    std::optional<QString> pdf; // --pdf: every page built, also in one PDF
    PdfPaper paper = PdfPaper::Page;
    QStringList photos;
    // Every photo, frame, title and pattern file named, by its identity, with
    // how a message names it.
    std::map<FileIdentity, std::string> inputFiles;

    // How a message names the input file that `path` names, whatever its
    // spelling (a link, a hard link, another letter case on a FAT card), or
    // nothing when it names none: an output must never replace an input.
    std::optional<std::string> InputAt(const QString& path) const;
};

// The options of a command that accepts `extra` (a set of
// PageCommandOption bits).
std::vector<OptionDef> PageOptionDefs(int extra);

// Reads the options and loads the pictures they name. Throws UsageError for
// a wrong command line and FileError for a picture that cannot be loaded.
PageOptions ReadPageOptions(const ParsedArgs& parsed, int extra);

// A file named on the command line that cannot be read, or the output
// folder that cannot be made: the command ends before any page.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// The help text of the shared options, and of --pdf and --paper.
extern const std::string_view kPageOptionsHelp;
extern const std::string_view kPdfOptionsHelp;
