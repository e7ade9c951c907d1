#include "jpeg/jpeg_decoder.h"

#include "jpeg/jpeg_error.h"
#include "raster/bitmap_memory.h"
#include "raster/color32.h"
#include "raster/picture_file.h"
#include "raster/upright.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <jerror.h>

namespace {

// A progressive JPEG may hold any number of scans, and every scan, however
// empty, makes libjpeg visit every block of the picture: 999 scans of a few
// bytes each cost seconds. Real encoders write about ten (libjpeg's own
// progression writes ten for colour, six for grey).
constexpr int kMaxScans = 100;

// Progressive and multi-scan pictures keep all their DCT coefficients in
// memory: what the header's size needs for them, and this much beside for
// libjpeg's tables and row buffers, is what one decode may take.
constexpr long kLibjpegWorkingMemory = 64L << 20;

// libjpeg-turbo writes the four bytes of a pixel in the order given; ARGB32
// in memory is B, G, R, A on little-endian machines and A, R, G, B otherwise.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kArgb32ColorSpace = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kArgb32ColorSpace = JCS_EXT_ARGB;
#endif

struct DecodeErrorManager {
    JpegErrorManager base; // first, so libjpeg's err pointer is also ours
    bool sawEndOfData;
};

struct DecodeJob {
    const unsigned char* data;
    unsigned long size;
    unsigned int scaleDenom;
    bool headerOnly;
    QImage* image; // owned by the caller; allocated once the size is known, unless given
    bool imageGiven; // *image is the bitmap to decode into, of the output size
    ConcurrentTurn* turn; // told of the rows as they are decoded, if any
    JpegSize size_;
    bool truncated;
    bool tooLarge; // refused for its size, before any allocation
    char refusal[256]; // the decoder's own reason for refusing, if any
};

bool AllocateBitmap(QImage* image, int width, int height) noexcept
{
    try {
        *image = NewBitmap(width, height, kBitmapFormat);
    } catch (...) {
        *image = QImage();
    }
    return !image->isNull();
}

// Adobe's CMYK JPEGs store every channel inverted (0 = full ink); plain CMYK
// stores ink amounts. Either way red = (1 - C)(1 - K) in ink terms.
void CmykRowToArgb(unsigned char* row, int width, bool inverted)
{
    auto* out = reinterpret_cast<Color32*>(row);
    for (int x = 0; x < width; ++x) {
        const unsigned char* p = row + 4 * x;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// The memory for all DCT coefficients of the picture the header describes, as
// libjpeg lays them out for a multi-scan decode: each component's blocks, its
// rows and columns rounded up to whole MCUs, 64 coefficients of two bytes.
long CoefficientBytes(const jpeg_decompress_struct* cinfo)
{
    long bytes = 0;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const jpeg_component_info& c = cinfo->comp_info[ci];
        const long columns = (long(c.width_in_blocks) + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
        const long rows = (long(c.height_in_blocks) + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
        bytes += columns * rows * long(DCTSIZE2 * sizeof(JCOEF));
    }
    return bytes;
}

// Creates the decompressor on the data, reads the header and sets the
// memory limit for it. libjpeg calls only: an error's longjmp may leave it.
JpegSize ReadHeader(jpeg_decompress_struct* cinfo, const unsigned char* data, unsigned long size)
{
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    cinfo->mem->max_memory_to_use = CoefficientBytes(cinfo) + kLibjpegWorkingMemory;
    return {static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height)};
}

struct OutputLayout {
    bool cmyk; // rows come as CMYK, to be converted in place
    bool invertedCmyk;
};

// Asks for four bytes a pixel at 1 / scaleDenom of the size and starts the
// decompression. libjpeg calls only, as ReadHeader.
OutputLayout StartOutput(jpeg_decompress_struct* cinfo, unsigned int scaleDenom)
{
    OutputLayout layout {};
    layout.cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    layout.invertedCmyk = layout.cmyk && cinfo->saw_Adobe_marker;
    if (cinfo->jpeg_color_space == JCS_UNKNOWN && cinfo->num_components == 3)
        cinfo->jpeg_color_space = JCS_RGB;
    cinfo->out_color_space = layout.cmyk ? JCS_CMYK : kArgb32ColorSpace;
    cinfo->scale_num = 1;
    cinfo->scale_denom = scaleDenom;
    jpeg_start_decompress(cinfo);
    return layout;
}

// Runs the whole libjpeg sequence. Holds no C++ object with a destructor, so
// the longjmp of an error leaves nothing half destroyed. Returns false with
// the reason in err->base.message or job->refusal.
bool RunDecode(jpeg_decompress_struct* cinfo, DecodeErrorManager* err, DecodeJob* job)
{
    if (setjmp(err->base.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    job->size_ = ReadHeader(cinfo, job->data, job->size);
    if (job->headerOnly) {
        jpeg_destroy_decompress(cinfo);
        return true;
    }
    if (std::int64_t(cinfo->image_width) * cinfo->image_height > kMaxJpegPixels) {
        job->tooLarge = true;
        jpeg_destroy_decompress(cinfo);
        return false;
    }

    const OutputLayout layout = StartOutput(cinfo, job->scaleDenom);
    const bool cmyk = layout.cmyk;
    const bool invertedCmyk = layout.invertedCmyk;

    if (job->imageGiven) {
        if (job->image->size() != QSize(int(cinfo->output_width), int(cinfo->output_height))
            || job->image->depth() != 32) {
            std::snprintf(job->refusal, sizeof job->refusal,
                "The picture is %u x %u pixels, not the size its header gave before.", cinfo->output_width,
                cinfo->output_height);
            jpeg_destroy_decompress(cinfo);
            return false;
        }
    } else if (!AllocateBitmap(
                   job->image, static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height))) {
        std::snprintf(job->refusal, sizeof job->refusal, "Not enough memory for a %u x %u picture.",
            cinfo->output_width, cinfo->output_height);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    if (job->turn != nullptr)
        job->turn->Begin(job->image->constBits(), job->image->bytesPerLine(), job->image->size());
    // Both output layouts take four bytes a pixel, so libjpeg writes straight
    // into the bitmap's rows; CMYK rows are then converted in place.
    constexpr int kRowsPerRead = 16;
    JSAMPROW rows[kRowsPerRead];
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION first = cinfo->output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, cinfo->output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = job->image->scanLine(static_cast<int>(first + i));
        const JDIMENSION read = jpeg_read_scanlines(cinfo, rows, count);
        if (cmyk) {
            for (JDIMENSION i = 0; i < read; ++i)
                CmykRowToArgb(rows[i], static_cast<int>(cinfo->output_width), invertedCmyk);
        }
        if (job->turn != nullptr)
            job->turn->RowsReady(static_cast<int>(first + read));
    }
    jpeg_finish_decompress(cinfo);
    job->truncated = err->sawEndOfData;
    jpeg_destroy_decompress(cinfo);
    return true;
}

void InstallDecodeErrorManager(jpeg_decompress_struct* cinfo, DecodeErrorManager* err)
{
    cinfo->err = InstallJpegErrorManager(&err->base);
    err->sawEndOfData = false;
    // Warnings (corrupt data, premature end) do not stop libjpeg: it goes on
    // and decodes what it can. Only an early end is noted: the data runs
    // out, or a marker (the end of image) comes before the last block.
    err->base.pub.emit_message = [](j_common_ptr c, int level) {
        if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER))
            reinterpret_cast<DecodeErrorManager*>(c->err)->sawEndOfData = true;
    };
}

constexpr const char* kTooManyScans = "The JPEG data holds more than %d scans, more than any photo.";

// Counts the scans of JPEG data up to limit + 1, walking its marker segments
// by their lengths and the entropy-coded data after each start of scan:
//
//   0xFF 0xFF ...        fill bytes before a marker
//   0xFF 0xD8, 0xD9      start and end of image, no length
//   0xFF 0xD0 .. 0xD7    restart markers, no length, inside scan data
//   0xFF 0x00            a data byte 0xFF inside scan data
//   0xFF code L1 L2 ...  any other marker: a segment of L = L1 L2 bytes
//                        counting the length; after 0xDA (start of scan)
//                        the scan's data runs to the next marker
//
// Counting first lets a file of many near-empty scans be refused before
// libjpeg visits the picture's blocks once per scan.
int CountScans(QByteArrayView data, int limit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const qsizetype n = data.size();
    const auto isMarker = [](unsigned char code) { return code != 0x00 && (code < 0xD0 || code > 0xD7); };
    int scans = 0;
    for (qsizetype i = 0; i + 1 < n && scans <= limit;) {
        if (p[i] != 0xFF || p[i + 1] == 0xFF) {
            ++i;
            continue;
        }
        const unsigned char code = p[i + 1];
        i += 2;
        if (code == 0xD9)
            break;
        if (code == 0xD8 || code == 0x01 || !isMarker(code) || i + 1 >= n)
            continue;
        i += std::max(2, p[i] << 8 | p[i + 1]);
        if (code != 0xDA)
            continue;
        ++scans;
        // The scan's data holds 0xFF only before a stuffed 0x00 or a restart
        // marker: memchr skips the rest at memory speed.
        while (i + 1 < n) {
            const void* next = std::memchr(p + i, 0xFF, size_t(n - 1 - i));
            if (next == nullptr) {
                i = n;
                break;
            }
            i = static_cast<const unsigned char*>(next) - p;
            if (isMarker(p[i + 1]))
                break;
            ++i;
        }
    }
    return scans;
}

void InstallScanLimit(jpeg_decompress_struct* cinfo, jpeg_progress_mgr* progress)
{
    progress->progress_monitor = [](j_common_ptr c) {
        auto* d = reinterpret_cast<j_decompress_ptr>(c);
        if (d->is_decompressor && d->input_scan_number > kMaxScans) {
            auto* err = reinterpret_cast<JpegErrorManager*>(c->err);
            std::snprintf(err->message, sizeof err->message, kTooManyScans, kMaxScans);
            std::longjmp(err->jump, 1);
        }
    };
    cinfo->progress = progress;
}

struct DecodeOutcome {
    bool ok;
    bool truncated;
    JpegSize size;
};

DecodeOutcome Decode(QByteArrayView data, unsigned int scaleDenom, bool headerOnly, QImage* image,
    ConcurrentTurn* turn = nullptr, bool imageGiven = false)
{
    if (std::uint64_t(data.size()) > std::uint64_t(~0UL))
        throw JpegError("The JPEG data is too large.");
    if (!headerOnly && CountScans(data, kMaxScans) > kMaxScans) {
        char message[JMSG_LENGTH_MAX];
        std::snprintf(message, sizeof message, kTooManyScans, kMaxScans);
        throw JpegError(message);
    }
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    DecodeErrorManager err;
    InstallDecodeErrorManager(&cinfo, &err);
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    InstallScanLimit(&cinfo, &progress);

    DecodeJob job {};
    job.data = reinterpret_cast<const unsigned char*>(data.data());
    job.size = static_cast<unsigned long>(data.size());
    job.scaleDenom = scaleDenom;
    job.headerOnly = headerOnly;
    job.image = image;
    job.imageGiven = imageGiven;
    job.turn = turn;
    if (!RunDecode(&cinfo, &err, &job)) {
        if (turn != nullptr)
            turn->Stop(); // it reads the bitmap
        if (!imageGiven)
            *image = QImage();
        if (job.tooLarge)
            JpegDecoder::CheckSize(job.size_);
        throw JpegError(job.refusal[0] != '\0' ? job.refusal : err.base.message);
    }
    return {true, job.truncated, job.size_};
}

} // namespace

struct JpegRowDecoder::State {
    jpeg_decompress_struct cinfo;
    DecodeErrorManager err;
    jpeg_progress_mgr progress;
    bool created = false;
    bool cmyk = false;
    bool invertedCmyk = false;
    char refusal[256] = {}; // the decoder's own reason for refusing, if any
};

namespace {

// Runs `step` (libjpeg calls on plain data only: a longjmp skips its frame)
// and returns whether it ended without a libjpeg error; the object is
// destroyed after one.
template <typename Step> bool GuardedStep(jpeg_decompress_struct* cinfo, DecodeErrorManager* err, Step step)
{
    if (setjmp(err->base.jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    step();
    return true;
}

} // namespace

JpegRowDecoder::JpegRowDecoder(QByteArrayView data, QImage& target)
    : m_state(std::make_unique<State>())
    , m_target(target)
{
    if (std::uint64_t(data.size()) > std::uint64_t(~0UL))
        throw JpegError("The JPEG data is too large.");
    if (CountScans(data, kMaxScans) > kMaxScans) {
        char message[JMSG_LENGTH_MAX];
        std::snprintf(message, sizeof message, kTooManyScans, kMaxScans);
        throw JpegError(message);
    }
    State* s = m_state.get();
    std::memset(&s->cinfo, 0, sizeof s->cinfo);
    InstallDecodeErrorManager(&s->cinfo, &s->err);
    std::memset(&s->progress, 0, sizeof s->progress);
    InstallScanLimit(&s->cinfo, &s->progress);
    JpegSize size;
    bool tooLarge = false;
    const QSize wanted = target.depth() == 32 ? target.size() : QSize();
    const bool started = GuardedStep(&s->cinfo, &s->err, [&] {
        size = ReadHeader(
            &s->cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
        if (std::int64_t(size.width) * size.height > kMaxJpegPixels) {
            tooLarge = true;
            jpeg_destroy_decompress(&s->cinfo);
            return;
        }
        if (QSize(size.width, size.height) != wanted) {
            std::snprintf(s->refusal, sizeof s->refusal,
                "The picture is %d x %d pixels, not the size its header gave before.", size.width, size.height);
            jpeg_destroy_decompress(&s->cinfo);
            return;
        }
        const OutputLayout layout = StartOutput(&s->cinfo, 1);
        s->cmyk = layout.cmyk;
        s->invertedCmyk = layout.invertedCmyk;
        s->created = true;
    });
    if (tooLarge)
        JpegDecoder::CheckSize(size);
    if (!started)
        throw JpegError(s->err.base.message);
    if (!s->created)
        throw JpegError(s->refusal);
}

JpegRowDecoder::~JpegRowDecoder()
{
    if (m_state->created)
        jpeg_destroy_decompress(&m_state->cinfo);
}

void JpegRowDecoder::DecodeTo(int rows)
{
    State* s = m_state.get();
    const int height = m_target.height();
    rows = std::min(rows, height);
    if (rows <= m_rowsDone)
        return;
    if (!s->created)
        throw JpegError("The JPEG decode has already failed.");
    jpeg_decompress_struct* cinfo = &s->cinfo;
    int done = m_rowsDone;
    bool ended = false;
    const bool ok = GuardedStep(cinfo, &s->err, [&] {
        constexpr int kRowsPerRead = 16;
        JSAMPROW lines[kRowsPerRead];
        while (done < rows) {
            const int count = std::min(kRowsPerRead, height - done);
            for (int i = 0; i < count; ++i)
                lines[i] = m_target.scanLine(done + i);
            const int read = static_cast<int>(jpeg_read_scanlines(cinfo, lines, JDIMENSION(count)));
            if (s->cmyk) {
                for (int i = 0; i < read; ++i)
                    CmykRowToArgb(lines[i], m_target.width(), s->invertedCmyk);
            }
            if (read == 0)
                break; // never from memory, which libjpeg pads when it runs out
            done += read;
        }
        if (done == height) {
            jpeg_finish_decompress(cinfo);
            ended = true;
        }
    });
    if (!ok) {
        s->created = false;
        throw JpegError(s->err.base.message);
    }
    m_rowsDone = done;
    if (done < rows)
        throw JpegError("The JPEG decode stopped before the picture's end.");
    if (ended) {
        m_truncated = s->err.sawEndOfData;
        jpeg_destroy_decompress(cinfo);
        s->created = false;
    }
}

JpegDecoder::JpegDecoder(JpegScale scale)
    : m_scale(scale)
{
}

QImage JpegDecoder::DecodeData(QByteArrayView data)
{
    m_truncated = false;
    QImage image;
    const auto denominator = static_cast<unsigned int>(m_scale);
    if (!TurnsPicture(m_orientation)) {
        m_truncated = Decode(data, denominator, false, &image).truncated;
        return image;
    }
    // A small picture is turned after its decode; a large one beside it, a
    // band of rows behind, on a thread of the turn's own.
    const JpegSize stored = ReadSize(data);
    const auto scaled = [&](int side) { return (std::int64_t(side) + denominator - 1) / denominator; };
    if (scaled(stored.width) * scaled(stored.height) < kConcurrentTurnPixels) {
        m_truncated = Decode(data, denominator, false, &image).truncated;
        QImage upright = TurnUpright(image, m_orientation);
        if (upright.isNull())
            throw JpegError("Not enough memory to turn the picture upright.");
        return upright;
    }
    // Declared after the stored bitmap, the turn stops before the bitmap goes.
    ConcurrentTurn turn(m_orientation);
    m_truncated = Decode(data, denominator, false, &image, &turn).truncated;
    QImage upright = turn.Finish();
    if (upright.isNull())
        throw JpegError("Not enough memory to turn the picture upright.");
    return upright;
}

void JpegDecoder::DecodeDataInto(QByteArrayView data, QImage& target)
{
    m_truncated = false;
    const auto denominator = static_cast<unsigned int>(m_scale);
    if (!TurnsPicture(m_orientation)) {
        m_truncated = Decode(data, denominator, false, &target, nullptr, true).truncated;
        return;
    }
    const JpegSize stored = ReadSize(data);
    const auto scaled = [&](int side) { return int((std::int64_t(side) + denominator - 1) / denominator); };
    if (target.size() != UprightSize(QSize(scaled(stored.width), scaled(stored.height)), m_orientation))
        throw JpegError("The picture is not the size its header gave before.");
    QImage image;
    if (std::int64_t(target.width()) * target.height() < kConcurrentTurnPixels) {
        m_truncated = Decode(data, denominator, false, &image).truncated;
        TurnUprightInto(image, m_orientation, target);
        return;
    }
    // Declared after the stored bitmap, the turn stops before the bitmap goes.
    ConcurrentTurn turn(m_orientation, target.bits(), target.bytesPerLine());
    m_truncated = Decode(data, denominator, false, &image, &turn).truncated;
    if (!turn.FinishInto())
        throw JpegError("Not enough memory to turn the picture upright.");
}

QImage JpegDecoder::DecodeFile(const QString& path)
{
    const FileBytes bytes = ReadPictureFile(path);
    if (!bytes.Ok())
        throw JpegError(bytes.error);
    return DecodeData(ViewOf(bytes));
}

void JpegDecoder::CheckSize(JpegSize size)
{
    if (std::int64_t(size.width) * size.height > kMaxJpegPixels) {
        throw JpegError(
            QStringLiteral("The picture is %1 x %2 pixels, larger than the %3 megapixels this program opens.")
                .arg(size.width)
                .arg(size.height)
                .arg(kMaxJpegPixels / 1'000'000)
                .toStdString());
    }
}

JpegSize JpegDecoder::ReadSize(QByteArrayView data)
{
    QImage unused;
    return Decode(data, 1, true, &unused).size;
}
