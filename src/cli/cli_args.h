#pragma once

// The command line of fotavel-cli: exit statuses, usage errors and a small
// parser for "--name value", "--name=value", flags and positional arguments.

#include "output/terminal_text.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // a file or a date could not be handled; the others were
inline constexpr int kExitUsage = 2; // the command line is wrong; nothing was done

// A wrong command line; main() prints it with a pointer to --help.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

struct OptionDef {
    std::string_view name; // with its dashes: "--out"
    bool takesValue = false;
};

class ParsedArgs {
public:
    std::vector<std::string> positional;
    bool help = false; // --help or -h was given

    // The value of the last occurrence of a value option.
    std::optional<std::string> Value(std::string_view name) const;
    // Which of the given flags came last, or nothing when none was given.
    std::optional<std::string_view> LastOf(std::initializer_list<std::string_view> names) const;

    struct Occurrence {
        std::string name;
        std::string value;
    };
    std::vector<Occurrence> occurrences; // options in command-line order
};

// Parses the arguments that follow the command's name. Options start with
// "--"; "--" alone ends them; "-" alone is a positional argument.
ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const OptionDef> defs);

// Parses a whole decimal number in [low, high]; `what` names it in the error.
int ParseInt(std::string_view text, int low, int high, std::string_view what);

// Writes bytes to standard output or standard error as they are.
void Print(std::string_view text);
void PrintError(std::string_view text);

// "fotavel-cli: MESSAGE" as one line, the message escaped as EscapePath does
// (the messages name files the user gave); ReportError writes it to
// standard error.
std::string ErrorLine(std::string_view message);
void ReportError(std::string_view message);

// "FILE: REASON", the message of a file that failed. The file readers name
// the file in what they say of opening or reading it ("Cannot read FILE:
// it is a folder"); such a reason is the message as it is, so that no
// message names its file twice.
std::string FileFailure(std::string_view file, std::string_view reason);
