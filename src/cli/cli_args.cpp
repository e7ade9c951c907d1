/*
 * Splits a command line into options and positional arguments, checks numbers and writes messages.
 * The parser matches each option against the caller's table and keeps the matches in command-line
 * order, which the lookups then search from the back. Wrong input leaves as a UsageError, while
 * error lines pass through one escaping step before they are written.
 */
#include "cli/cli_args.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

std::optional<std::string> ParsedArgs::Value(std::string_view name) const
{
    for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return std::nullopt;
}

std::optional<std::string_view> ParsedArgs::LastOf(std::initializer_list<std::string_view> names) const
{
    // The outer loop runs over the command line, so the order of `names` has no effect on which
    // flag wins.
    for (auto it = occurrences.rbegin(); it != occurrences.rend(); ++it) {
        for (const std::string_view name : names) {
            if (it->name == name)
                return name;
        }
    }
    return std::nullopt;
}

ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const OptionDef> defs)
{
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after this, so a later unknown option still throws.
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        // Only the first '=' splits: "--out=a=b" gives the name "--out" and the value "a=b".
        // Without one, substr takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const auto def = std::find_if(defs.begin(), defs.end(), [&](const OptionDef& d) { return d.name == name; });
        if (def == defs.end())
            throw UsageError("unknown option " + name);
        if (!def->takesValue) {
            if (equals != std::string::npos)
                throw UsageError(name + " takes no value");
            parsed.occurrences.push_back({name, {}});
        } else if (equals != std::string::npos) {
            parsed.occurrences.push_back({name, arg.substr(equals + 1)});
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so a value may begin with a dash;
            // stepping `i` keeps it from being parsed again.
            parsed.occurrences.push_back({name, args[++i]});
        } else {
            throw UsageError(name + " needs a value");
        }
    }
    return parsed;
}

int ParseInt(std::string_view text, int low, int high, std::string_view what)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the check of `end` is what
    // rejects "12x"; overflow arrives as `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to "
            + std::to_string(high) + ", not \"" + std::string(text) + "\"");
    }
    return value;
}

void Print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string ErrorLine(std::string_view message)
{
    return "fotavel-cli: " + EscapePath(message) + '\n';
}

void ReportError(std::string_view message)
{
    PrintError(ErrorLine(message));
}

std::string FileFailure(std::string_view file, std::string_view reason)
{
    if (!file.empty() && reason.find(file) != std::string_view::npos)
        return std::string(reason);
    return std::string(file) + ": " + std::string(reason);
}
