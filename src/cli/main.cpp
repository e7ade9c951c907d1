// fotavel-cli: Fotavel's readers and page builders from the command line,
// for whole folders at once and for scripts.

#include "cli/cli_args.h"
#include "cli/cli_commands.h"

#include <exception>
#include <vector>

namespace {

constexpr std::string_view kHelp = R"(Usage: fotavel-cli COMMAND [ARGUMENTS...]

Commands:
  exif FILE...                       EXIF date and time, maker and model of photos
  lunar to-lunar|to-solar DATE       convert between solar and lunar dates
  holidays YEAR                      the calendar page's holiday list of a year

Run "fotavel-cli COMMAND --help" for the arguments of a command.
Exit status: 0, 1 when a file or a date failed (the others were done),
2 for a wrong command line.
)";

struct Command {
    std::string_view name;
    int (*run)(std::span<const std::string>);
};

constexpr Command kCommands[] = {
    {"exif", RunExif},
    {"lunar", RunLunar},
    {"holidays", RunHolidays},
};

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
        try {
            return command.run(std::span(args).subspan(1));
        } catch (const UsageError& error) {
            PrintError("fotavel-cli: " + std::string(error.what()) + "\nTry \"fotavel-cli " + name + " --help\".\n");
            return kExitUsage;
        } catch (const std::exception& error) {
            PrintError("fotavel-cli: " + name + ": " + error.what() + '\n');
            return kExitFailed;
        }
    }
    PrintError("fotavel-cli: unknown command \"" + name + "\"\nTry \"fotavel-cli --help\".\n");
    return kExitUsage;
}
