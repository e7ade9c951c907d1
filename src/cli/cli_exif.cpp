// fotavel-cli exif: the metadata reader's results, one line per file.

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "exif/ExifReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

constexpr std::string_view kExifHelp = R"(Usage: fotavel-cli exif FILE...

Reads the EXIF date and time, camera maker and camera model of each JPEG
(.jpg, .jpeg, .jpe) or TIFF (.tif, .tiff) file, as the single-photo page
stamps them. Prints one line per file, fields separated by tabs:

  path  result  status  date-time  maker  model

result is "true" when the file holds a metadata segment, else "false";
status is "<none>", "Not an EXIF file" or "Illegal Exif construction".
The texts are the file's bytes, except that bytes below 0x20, 0x7F and
above, and backslash are written as \xHH. In the path only bytes below
0x20, 0x7F and backslash are written so.

Exit status: 0, 1 when a file does not exist or cannot be read (its line
is printed all the same), 2 for a wrong command line.
)";

void AppendEscaped(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// A text of the reader: printable ASCII stays, every other byte is \xHH.
std::string EscapeText(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || byte == '\\')
            AppendEscaped(out, byte);
        else
            out += c;
    }
    return out;
}

// A path: bytes of 0x80 and above stay, so UTF-8 names remain readable.
std::string EscapePath(std::string_view path)
{
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == '\\')
            AppendEscaped(out, byte);
        else
            out += c;
    }
    return out;
}

// Why the file at `path` cannot be read, or an empty text when it can.
std::string ReadProblem(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "no such file";
    if (status.type() == std::filesystem::file_type::directory)
        return "is a directory";
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::strerror(errno);
    return {};
}

} // namespace

int RunExif(std::span<const std::string> args)
{
    const ParsedArgs parsed = ParseArgs(args, {});
    if (parsed.help) {
        Print(kExifHelp);
        return kExitOk;
    }
    if (parsed.positional.empty())
        throw UsageError("exif: no FILE given");

    int exitStatus = kExitOk;
    for (const std::string& name : parsed.positional) {
        const std::filesystem::path path(name);
        PhotoInfo info;
        const bool found = ReadPhotoInfo(path, info);
        Print(EscapePath(name) + '\t' + (found ? "true" : "false") + '\t' + EscapeText(info.StatusText) + '\t'
            + EscapeText(info.DateTimeText) + '\t' + EscapeText(info.MakerText) + '\t' + EscapeText(info.ModelText)
            + '\n');
        const std::string problem = ReadProblem(path);
        if (!problem.empty()) {
            PrintError("fotavel-cli: " + name + ": " + problem + '\n');
            exitStatus = kExitFailed;
        }
    }
    return exitStatus;
}
