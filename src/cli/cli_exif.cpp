// fotavel-cli exif: the metadata reader's results, one line per file.

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "exif/ExifReader.h"
#include "raster/input_file.h"

#include <filesystem>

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
is printed all the same), 2 for a wrong command line. Only regular files
are read, of at most 1 GiB.
)";

// Why the file at `path` cannot be read, or an empty text when it can. The
// read itself says so of the files it opens; this covers the others (a name
// whose extension the reader does not take).
std::string ReadProblem(const std::filesystem::path& path, const std::string& readError)
{
    if (!readError.empty())
        return readError;
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
        return path.string() + ": no such file";
    const InputFile file(path);
    return file.Error();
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
        std::string readError;
        const bool found = ReadPhotoInfo(path, info, readError);
        Print(EscapePath(name) + '\t' + (found ? "true" : "false") + '\t' + EscapeText(info.StatusText) + '\t'
            + EscapeText(info.DateTimeText) + '\t' + EscapeText(info.MakerText) + '\t' + EscapeText(info.ModelText)
            + '\n');
        const std::string problem = ReadProblem(path, readError);
        if (!problem.empty()) {
            ReportError(problem);
            exitStatus = kExitFailed;
        }
    }
    return exitStatus;
}
