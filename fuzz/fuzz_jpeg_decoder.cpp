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
    // At full size the row-by-row decoder, in steps the input picks, gives
    // the very picture the whole decode gives, or fails as it does.
    if (scale == JpegScale::Full && header.width > 0) {
        QImage whole;
        bool wholeTruncated = false;
        try {
            JpegDecoder decoder;
            whole = decoder.DecodeData(bytes);
            wholeTruncated = decoder.LastDecodeWasTruncated();
        } catch (const JpegError&) {
        }
        QImage target(header.width, header.height, QImage::Format_ARGB32);
        bool rowsOk = false;
        bool rowsTruncated = false;
        try {
            JpegRowDecoder rows(bytes, target);
            const int step = 1 + (data[0] >> 5) * 5;
            for (int end = step; rows.RowsDone() < header.height; end += step)
                rows.DecodeTo(end);
            rowsOk = true;
            rowsTruncated = rows.Truncated();
        } catch (const JpegError&) {
        }
        Check(rowsOk == !whole.isNull());
        if (rowsOk)
            Check(target == whole && rowsTruncated == wholeTruncated);
    }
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
