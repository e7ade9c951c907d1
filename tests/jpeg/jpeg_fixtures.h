#pragma once

// Tiny JPEG fixtures made in code with libjpeg's encoder, so the decoder's
// tests carry no binary files and every colour space can be produced.

#include "jpeg/jpeg_error.h"

#include <QByteArray>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <vector>

enum class FixtureSpace { Rgb, Grey, AdobeCmyk, PlainCmyk, AdobeYcck };

// Encodes `pixels` (4 bytes a pixel: R, G, B, unused for the RGB and grey
// spaces - grey takes R - or the four ink bytes C, M, Y, K as stored) at
// quality 95. `progressive` writes a multi-scan file.
inline QByteArray EncodeFixture(
    const std::vector<unsigned char>& pixels, int width, int height, FixtureSpace space, bool progressive = false)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = InstallJpegErrorManager(&err);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<unsigned char> row(size_t(width) * 4);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    const bool cmyk
        = space == FixtureSpace::AdobeCmyk || space == FixtureSpace::PlainCmyk || space == FixtureSpace::AdobeYcck;
    cinfo.input_components = space == FixtureSpace::Grey ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = space == FixtureSpace::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (space == FixtureSpace::AdobeYcck)
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    if (space == FixtureSpace::PlainCmyk)
        cinfo.write_Adobe_marker = FALSE;
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* src = pixels.data() + size_t(cinfo.next_scanline) * width * 4;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < cinfo.input_components; ++c)
                row[size_t(x) * cinfo.input_components + c] = src[x * 4 + c];
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// A flat picture of one four-byte value.
inline QByteArray EncodeFlat(
    int width, int height, FixtureSpace space, unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = a;
        pixels[i + 1] = b;
        pixels[i + 2] = c;
        pixels[i + 3] = d;
    }
    return EncodeFixture(pixels, width, height, space);
}

// An RGB picture with smooth gradients and a fixed pattern, from a QImage.
inline QByteArray EncodeImage(const QImage& image, bool progressive = false)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGBX8888);
    std::vector<unsigned char> pixels(size_t(rgb.width()) * rgb.height() * 4);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * rgb.width() * 4, rgb.constScanLine(y), size_t(rgb.width()) * 4);
    return EncodeFixture(pixels, rgb.width(), rgb.height(), FixtureSpace::Rgb, progressive);
}

// A flat grey progressive picture whose last scan is repeated until the data
// holds `scans` scans: nearly empty scans (a few bytes each) that still make
// a decoder visit every block once per scan. libjpeg only warns of the
// repeated progression. Rows are fed one at a time, so a large picture costs
// no more than its coefficients while it is made.
inline QByteArray ManyScans(int width, int height, int scans)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager err;
    cinfo.err = InstallJpegErrorManager(&err);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<unsigned char> row(size_t(width), 128);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    // Entropy-coded data never holds FF DA: every FF DA starts a scan.
    const QByteArray sos("\xFF\xDA", 2);
    const qsizetype last = bytes.lastIndexOf(sos);
    const qsizetype end = bytes.size() - 2; // the EOI marker
    const QByteArray scan = bytes.mid(last, end - last);
    QByteArray repeated;
    for (int n = int(bytes.count(sos)); n < scans; ++n)
        repeated += scan;
    bytes.insert(end, repeated);
    return bytes;
}

// `jpeg` (baseline) whose frame header claims width x height, cut off after
// its first scan's header: only a reader of the header takes it for a
// picture of that size; it holds no scan data to decode.
inline QByteArray WithClaimedSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2), sof);
    const int length = (uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]);
    jpeg.truncate(sos + 2 + length);
    return jpeg;
}

inline QImage GradientImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 96));
    }
    return image;
}
