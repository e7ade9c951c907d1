// The streaming floor of fotavel-cli page: each photo decoded by libjpeg and
// its rows, a border added around them, streamed straight into the encoder
// at the page's size (floating-point DCT, quality 100, baseline), one thread
// per job taking the next photo, each page written to OUT_DIR/NAME.jpg. No
// page bitmap, no layers, no stamps: the least work that writes pages of
// the same size from the same photos. With --calendar the pages have the
// calendar page's size, trunc(width / 4 * 3) more rows below the photo, which
// the floor leaves plain; with --calendar-rows FILE those rows and the
// bottom border are FILE's instead, the very pixels of a calendar page below
// its photo (the width and the row count as two 32-bit numbers, then the
// rows of 4-byte B, G, R, X pixels), read from the file's mapping as they
// are encoded.
//
//   fotavel-page-floor [--calendar | --calendar-rows FILE] [--sync] OUT_DIR JOBS PHOTO...

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h> // after <cstdio>, which it needs

namespace {

constexpr int kQuality = 100;
constexpr int kAutoBorderDivisor = 30; // the page's automatic border: trunc(width / 30)
constexpr unsigned char kBorderByte = 0xFF; // a white border

bool ReadFile(const char* path, std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    unsigned char chunk[1 << 16];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return true;
}

std::string PageName(const std::string& photo)
{
    const std::size_t slash = photo.rfind('/');
    std::string name = slash == std::string::npos ? photo : photo.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".jpg";
}

// The rows below a calendar page's photo, mapped from a file.
struct CalendarRows {
    const unsigned char* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
};

bool MapCalendarRows(const char* path, CalendarRows& rows)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    void* map = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size >= 8)
        map = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(map);
    std::memcpy(&rows.width, bytes, 4);
    std::memcpy(&rows.rows, bytes + 4, 4);
    rows.pixels = bytes + 8;
    return std::uint64_t(info.st_size) >= 8 + std::uint64_t(rows.width) * rows.rows * 4;
}

// One page: libjpeg's default error handling ends the program on a broken
// file, which a floor over known sample photos does not meet.
bool WritePage(const char* photo, const std::string& outDir, bool calendar, const CalendarRows& below)
{
    std::vector<unsigned char> bytes;
    if (!ReadFile(photo, bytes))
        return false;
    jpeg_decompress_struct in;
    jpeg_error_mgr inErrors;
    in.err = jpeg_std_error(&inErrors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&in, TRUE);
    in.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&in);
    const int width = static_cast<int>(in.output_width);
    const int height = static_cast<int>(in.output_height);
    const int border = width / kAutoBorderDivisor;
    const int calendarRows = calendar ? width * 3 / 4 : 0; // trunc(width / 4 * 3)

    const std::string path = outDir + '/' + PageName(photo);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jpeg_compress_struct out;
    jpeg_error_mgr outErrors;
    out.err = jpeg_std_error(&outErrors);
    jpeg_create_compress(&out);
    jpeg_stdio_dest(&out, file);
    out.image_width = static_cast<JDIMENSION>(width + 2 * border);
    out.image_height = static_cast<JDIMENSION>(height + calendarRows + 2 * border);
    out.input_components = 4;
    out.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, kQuality, TRUE);
    out.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&out, TRUE);

    // One row: the border's pixels at both ends stay; the photo's row is
    // decoded between them.
    std::vector<unsigned char> row(static_cast<std::size_t>(out.image_width) * 4, kBorderByte);
    const std::vector<unsigned char> borderRow(row);
    JSAMPROW line = row.data();
    JSAMPROW photoLine = row.data() + static_cast<std::size_t>(border) * 4;
    JSAMPROW plainLine = const_cast<JSAMPROW>(borderRow.data());
    for (int y = 0; y < border; ++y)
        jpeg_write_scanlines(&out, &plainLine, 1);
    while (in.output_scanline < in.output_height) {
        jpeg_read_scanlines(&in, &photoLine, 1);
        jpeg_write_scanlines(&out, &line, 1);
    }
    for (int y = 0; y < calendarRows + border; ++y) {
        if (below.pixels != nullptr) {
            if (below.width != out.image_width || std::uint32_t(y) >= below.rows)
                return false;
            JSAMPROW given = const_cast<JSAMPROW>(below.pixels + std::size_t(y) * below.width * 4);
            jpeg_write_scanlines(&out, &given, 1);
        } else {
            jpeg_write_scanlines(&out, &plainLine, 1);
        }
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool calendar = argc > 1 && std::string(argv[1]) == "--calendar";
    if (calendar) {
        --argc;
        ++argv;
    }
    CalendarRows below;
    if (argc > 2 && std::string(argv[1]) == "--calendar-rows") {
        if (!MapCalendarRows(argv[2], below)) {
            std::fprintf(stderr, "fotavel-page-floor: cannot read the rows in %s\n", argv[2]);
            return 1;
        }
        calendar = true;
        argc -= 2;
        argv += 2;
    }
    // --sync: once every page is written, the file system is synced once,
    // as fotavel-cli does before it puts its pages in place.
    const bool sync = argc > 1 && std::string(argv[1]) == "--sync";
    if (sync) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fputs(
            "usage: fotavel-page-floor [--calendar | --calendar-rows FILE] [--sync] OUT_DIR JOBS PHOTO...\n", stderr);
        return 2;
    }
    const std::string outDir = argv[1];
    const int jobs = std::max(1, std::atoi(argv[2]));
    const int count = argc - 3;
    std::atomic<int> next = 0;
    std::atomic<bool> ok = true;
    const auto worker = [&] {
        for (int i = next++; i < count; i = next++) {
            if (!WritePage(argv[3 + i], outDir, calendar, below))
                ok = false;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::min(jobs, count); ++t)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
    if (sync) {
        const int folder = open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || syncfs(folder) != 0)
            ok = false;
        if (folder >= 0)
            close(folder);
    }
    return ok ? 0 : 1;
}
