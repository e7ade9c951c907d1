// libFuzzer target for the JPEG decoder: the first byte picks the scale (bits
// 0 and 1) and the orientation to turn upright by (bits 2 to 4), the rest is
// the JPEG data. Every input must give a picture of the size libjpeg reports,
// turned by the orientation, opaque, or a JpegError; nothing else may escape.

#include "fuzz_check.h"

#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_error.h"
#include "raster/upright.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto scale = static_cast<JpegScale>(1 << (data[0] & 3));
    const int orientation = 1 + (data[0] >> 2 & 7);
    const QByteArrayView bytes(data + 1, qsizetype(size - 1));
    JpegSize header;
    try {
        header = JpegDecoder::ReadSize(bytes);
    } catch (const JpegError&) {
    }
    // Keep the fuzzer's memory in check: large claimed sizes are covered by
    // the refusal test; here only small pictures are decoded.
    if (std::int64_t(header.width) * header.height > 4'000'000)
        return 0;
    try {
        JpegDecoder decoder(scale);
        decoder.SetOrientation(orientation);
        const QImage image = decoder.DecodeData(bytes);
        const int n = static_cast<int>(scale);
        const QSize stored((header.width + n - 1) / n, (header.height + n - 1) / n);
        Check(image.size() == UprightSize(stored, orientation));
        Check(image.format() == QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                Check(qAlpha(row[x]) == 255);
        }
    } catch (const JpegError&) {
    }
    return 0;
}
