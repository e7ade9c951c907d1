#pragma once

#include "exif/ExifReader.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

// The largest picture the decoder opens, counted on the JPEG's own size before
// any scaling. libjpeg's frame header allows 65500 x 65500, which decoded as
// ARGB32 would need 16 GiB; 100 megapixels (400 MB decoded) covers every
// camera photo while a hostile header is refused before memory is taken.
inline constexpr std::int64_t kMaxJpegPixels = 100'000'000;

// DCT-domain scaling: libjpeg decodes straight to 1/N of the size, rounding
// each side up (ceil(W / N) x ceil(H / N)), at a fraction of the full cost.
enum class JpegScale { Full = 1, Half = 2, Quarter = 4, Eighth = 8 };

// The size of a JPEG as stored in its frame header.
struct JpegSize {
    int width = 0;
    int height = 0;
};

// Decodes JPEG files and buffers into opaque ARGB32 bitmaps (alpha 255):
// YCbCr and RGB, greyscale, and CMYK or YCCK (Adobe's inverted CMYK when the
// file carries Adobe's marker, plain CMYK otherwise).
//
// Every failure, whether libjpeg's own or the decoder's (a file that cannot be
// read, a picture above kMaxJpegPixels), throws JpegError with a message for
// the user. A file that ends early is not a failure: libjpeg decodes what is
// there and fills the rest with grey, and LastDecodeWasTruncated() says so.
//
// One object decodes any number of pictures one after another at its scale.
// It keeps no state shared with other objects, so threads that decode ahead
// each use their own decoder.
class JpegDecoder {
public:
    explicit JpegDecoder(JpegScale scale = JpegScale::Full);

    JpegScale Scale() const { return m_scale; }
    void SetScale(JpegScale scale) { m_scale = scale; }

    // The EXIF orientation (see raster/upright.h) the decodes turn their
    // picture upright by, after decoding it at the decoder's scale; 1, the
    // default, gives the picture as stored.
    int Orientation() const { return m_orientation; }
    void SetOrientation(int orientation) { m_orientation = orientation; }

    QImage DecodeFile(const QString& path);
    QImage DecodeData(QByteArrayView data);
    // DecodeData into `target`, a 32-bit bitmap of the upright picture's size
    // at the decoder's scale made beforehand (from ReadSize), which may be a
    // view onto part of a larger bitmap: nothing as large is allocated for a
    // picture that needs no turn. A picture of another size throws JpegError
    // and leaves `target` as it was; a failure later in the decode may leave
    // it partly written.
    void DecodeDataInto(QByteArrayView data, QImage& target);

    // True when the data of the last successful decode ended before the
    // picture did (the file runs out, or its end marker comes too early).
    bool LastDecodeWasTruncated() const { return m_truncated; }

    // Throws the decoder's refusal of a picture of this size, if any: above
    // kMaxJpegPixels. Lets a caller refuse before it allocates anything else
    // for the picture.
    static void CheckSize(JpegSize size);

    // Reads only the frame header, whatever the size it claims. Throws
    // JpegError when there is no readable header.
    static JpegSize ReadSize(QByteArrayView data);

private:
    JpegScale m_scale;
    int m_orientation = kOrientationUpright;
    bool m_truncated = false;
};

// A full-size decode as stored (no turn), row by row on demand: the rows go
// into `target`, a 32-bit bitmap of the picture's size made beforehand (it
// may be a view onto part of a larger bitmap), as far as DecodeTo is asked
// to, so that each row can be used while it is still in the processor's
// cache. Refuses and fails as JpegDecoder does, throwing JpegError: the
// constructor for what the header shows (a picture of another size than
// `target` included), DecodeTo for the data. The data and the target must
// stay until the decoder goes. One thread at a time.
class JpegRowDecoder {
public:
    JpegRowDecoder(QByteArrayView data, QImage& target);
    ~JpegRowDecoder();
    JpegRowDecoder(const JpegRowDecoder&) = delete;
    JpegRowDecoder& operator=(const JpegRowDecoder&) = delete;

    // The rows of the target that are final.
    int RowsDone() const { return m_rowsDone; }
    // Decodes until at least `rows` rows (all of them at most) are final.
    void DecodeTo(int rows);
    // Once every row is final: whether the data ended before the picture did.
    bool Truncated() const { return m_truncated; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    QImage& m_target;
    int m_rowsDone = 0;
    bool m_truncated = false;
};
