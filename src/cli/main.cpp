// fotavel-cli: Fotavel's readers and page builders from the command line,
// for whole folders at once and for scripts.

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "raster/fonts.h"

#include <QGuiApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr std::string_view kHelp = R"(Usage: fotavel-cli COMMAND [ARGUMENTS...]

Commands:
  exif FILE...                       EXIF date and time, maker and model of photos
  lunar to-lunar|to-solar DATE       convert between solar and lunar dates
  holidays YEAR                      the calendar page's holiday list of a year
  page [OPTIONS] PHOTO...            one single-photo page per photo
  sheet SHAPE [OPTIONS] PHOTO...     multi-photo sheets: two-up, 2x2, 4x4, 8x8
  calendar --month YYYY-MM [--months N] [OPTIONS] PHOTO...
                                     calendar pages for consecutive months

Run "fotavel-cli COMMAND --help" for the arguments of a command.
Exit status: 0, 1 when a file or a date failed (the others were done),
2 for a wrong command line.
)";

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string>);
    bool drawsPages; // needs Qt's fonts: runs inside a QGuiApplication
};

constexpr Command kCommands[] = {
    {"exif", RunExif, false},
    {"lunar", RunLunar, false},
    {"holidays", RunHolidays, false},
    {"page", RunPage, true},
    {"sheet", RunSheet, true},
    {"calendar", RunCalendar, true},
};

// A page command allocates and frees bitmaps of tens of megabytes per page.
// glibc hands blocks that large back to the system at once, and its
// per-thread arenas shrink their heaps, so the next page mapped them afresh
// and half of the time went into the kernel zeroing pages. A few heaps that
// are never trimmed reuse them. Not a single one: pages built side by side
// draw their texts at the same time, each text many small blocks, and on one
// heap the threads queue for its lock (a year of calendar pages waited there
// for half of its text drawing). Four keep a few megabytes more than one.
void KeepLargeBlocks()
{
#ifdef __GLIBC__
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024; // glibc's upper bound for the threshold
    constexpr int kHeaps = 4;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_ARENA_MAX, kHeaps);
#endif
}

// Qt's debug output and warnings (the platform's set-up notes, for example)
// would mix with the command's own messages; only its errors go through.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ReportError(message.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintError(kHelp);
        return kExitUsage;
    }
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
        Print(kHelp);
        return kExitOk;
    }
    if (name == "--version") {
        Print("fotavel-cli " FOTAVEL_VERSION "\n");
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (command.name != name)
            continue;
        // Pages are drawn off screen whatever display there is, unless the
        // environment asks for a platform.
        std::unique_ptr<QGuiApplication> application;
        if (command.drawsPages) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            qInstallMessageHandler(QtMessages);
            KeepLargeBlocks();
            application = std::make_unique<QGuiApplication>(argc, argv);
            LoadApplicationFonts(); // the window's faces, so pages match its pages
        }
        try {
            return command.run(std::span(args).subspan(1));
        } catch (const UsageError& error) {
            ReportError(error.what());
            PrintError("Try \"fotavel-cli " + EscapePath(name) + " --help\".\n");
            return kExitUsage;
        } catch (const std::exception& error) {
            ReportError(name + ": " + error.what());
            return kExitFailed;
        }
    }
    ReportError("unknown command \"" + name + "\"");
    PrintError("Try \"fotavel-cli --help\".\n");
    return kExitUsage;
}
