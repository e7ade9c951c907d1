#pragma once

// Reads back the header of a JPEG stream with libjpeg itself, for tests that
// check what an encoder wrote: size, colour, progression, quantisation.

#include "jpeg/jpeg_error.h"

#include <QByteArray>

#include <array>

struct JpegProbe {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = false;
    std::array<int, 64> luminance {}; // table 0, in natural (row-major) order
    std::array<int, 64> chrominance {}; // table 1, in natural order
};

inline bool ReadJpegHeader(const QByteArray& bytes, JpegProbe* probe)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InstallJpegErrorManager(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(
        &cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    probe->width = static_cast<int>(cinfo.image_width);
    probe->height = static_cast<int>(cinfo.image_height);
    probe->components = cinfo.num_components;
    probe->colorSpace = cinfo.jpeg_color_space;
    probe->progressive = cinfo.progressive_mode;
    for (int i = 0; i < 64; ++i) {
        // libjpeg stores the tables in natural order once they are read.
        probe->luminance[static_cast<size_t>(i)] = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[i] : 0;
        probe->chrominance[static_cast<size_t>(i)] = cinfo.quant_tbl_ptrs[1] ? cinfo.quant_tbl_ptrs[1]->quantval[i] : 0;
    }
    jpeg_destroy_decompress(&cinfo);
    probe->ok = true;
    return true;
}

// The example tables of ITU-T T.81 Annex K.1, which the IJG quality rule scales.
inline constexpr std::array<int, 64> kAnnexKLuminance = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
inline constexpr std::array<int, 64> kAnnexKChrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99,
    99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The IJG rule for qualities 50..100: scale = 200 - 2 * quality percent,
// each entry (base * scale + 50) / 100, kept within 1..255 for baseline.
inline std::array<int, 64> IjgScaledTable(const std::array<int, 64>& base, int quality)
{
    const int scale = 200 - 2 * quality;
    std::array<int, 64> out {};
    for (size_t i = 0; i < 64; ++i) {
        const int v = (base[i] * scale + 50) / 100;
        out[i] = v < 1 ? 1 : (v > 255 ? 255 : v);
    }
    return out;
}
