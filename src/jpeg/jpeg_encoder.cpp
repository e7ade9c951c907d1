#include "jpeg/jpeg_encoder.h"

#include "jpeg/jpeg_error.h"

#include <jerror.h>

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <memory>

static_assert(kMaxJpegSide == JPEG_MAX_DIMENSION);

namespace {

constexpr size_t kOutputChunk = 64 * 1024;

// A libjpeg destination that hands each full buffer to a QIODevice. A refused
// write ends the compression through libjpeg's own error exit.
struct DeviceDestination {
    jpeg_destination_mgr pub;
    QIODevice* device;
    JOCTET buffer[kOutputChunk];
};

bool WriteAll(QIODevice* device, const JOCTET* data, size_t size)
{
    return WriteWhole(*device, reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputChunk;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    if (!WriteAll(dest->device, dest->buffer, kOutputChunk))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputChunk;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DeviceDestination*>(cinfo->dest);
    const size_t used = kOutputChunk - dest->pub.free_in_buffer;
    if (used > 0 && !WriteAll(dest->device, dest->buffer, used))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The byte order of one 32-bit pixel in memory, as libjpeg-turbo's extended
// input colour spaces name it: QRgb is 0xAARRGGBB in a native integer.
constexpr J_COLOR_SPACE kPixelLayout = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The whole libjpeg call sequence. No C++ object with a destructor lives in
// this frame, so the longjmp out of an error is safe. Returns false with the
// message in `errors` on failure.
bool Compress(QSize size, JpegRowSource* rows, int quality, DeviceDestination* dest, JpegErrorManager* errors)
{
    jpeg_compress_struct cinfo;
    cinfo.err = InstallJpegErrorManager(errors);
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    cinfo.dest = &dest->pub;

    cinfo.image_width = static_cast<JDIMENSION>(size.width());
    cinfo.image_height = static_cast<JDIMENSION>(size.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = kPixelLayout;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows->Row(static_cast<int>(cinfo.next_scanline)));
        if (!row) {
            std::snprintf(errors->message, sizeof errors->message, "the picture could not be produced");
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

class ImageRows : public JpegRowSource {
public:
    explicit ImageRows(const QImage& image)
        : m_image(image)
    {
    }
    const uchar* Row(int y) noexcept override { return m_image.constScanLine(y); }

private:
    const QImage& m_image;
};

} // namespace

void EncodeJpeg(QSize size, JpegRowSource& rows, int quality, QIODevice& out)
{
    auto dest = std::make_unique<DeviceDestination>();
    dest->device = &out;
    JpegErrorManager errors;
    if (!Compress(size, &rows, std::clamp(quality, 1, 100), dest.get(), &errors))
        throw JpegError(errors.message);
}

void EncodeJpeg(const QImage& image, int quality, QIODevice& out)
{
    // Formats whose pixels are 32-bit QRgb go to libjpeg as they are; the
    // others are converted once. Premultiplied pixels are converted too, so
    // the colour written is the straight colour of the pixel.
    const bool direct = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
    const QImage pixels = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    ImageRows rows(pixels);
    EncodeJpeg(pixels.size(), rows, quality, out);
}

QByteArray EncodeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EncodeJpeg(image, quality, buffer);
    return bytes;
}

bool WriteWhole(QIODevice& device, const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 written = device.write(data + done, size - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
