#include "jpeg_probe.h"

#include "jpeg/jpeg_encoder.h"
#include "jpeg/jpeg_error.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// A picture with smooth gradients and a few flat blocks, so a decoded copy can
// be compared with a tolerance.
QImage Gradient(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), 128));
    QPainter p(&img);
    p.fillRect(QRect(w / 4, h / 4, w / 4, h / 4), QColor(200, 30, 40));
    p.end();
    return img.convertToFormat(format);
}

// Seeded noise, which does not compress, so its stream is large.
QImage Noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return img;
}

// A picture of grey noise from a fixed seed: R = G = B, so libjpeg's colour
// conversion gives Y = the grey exactly and Cb = Cr = 128.
QImage GreyNoise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    quint32 seed = 777;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grey = static_cast<int>(seed >> 24);
            img.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return img;
}

// The luminance DCT coefficients of a baseline stream, block after block,
// each block's 64 in natural (row-major) order; empty when it does not read.
std::vector<int> LuminanceCoefficients(const QByteArray& bytes)
{
    std::vector<int> out;
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InstallJpegErrorManager(&errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(
        &cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    const jpeg_component_info& y = cinfo.comp_info[0];
    for (JDIMENSION row = 0; row < y.height_in_blocks; ++row) {
        JBLOCKARRAY blocks
            = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[0], row, 1, FALSE);
        for (JDIMENSION col = 0; col < y.width_in_blocks; ++col)
            out.insert(out.end(), blocks[0][col], blocks[0][col] + DCTSIZE2);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The 8 x 8 forward DCT of ITU-T T.81 A.3.3 in double precision, rounded:
// F(u, v) = C(u) C(v) / 4 * sum over x, y of (s(x, y) - 128)
//           * cos((2x + 1) u pi / 16) * cos((2y + 1) v pi / 16).
std::vector<int> ExactLuminanceDct(const QImage& grey)
{
    std::vector<int> out;
    const double pi = std::acos(-1.0);
    const auto c = [](int k) { return k == 0 ? 1 / std::sqrt(2.0) : 1.0; };
    for (int by = 0; by < grey.height(); by += 8)
        for (int bx = 0; bx < grey.width(); bx += 8)
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    double sum = 0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            sum += (qRed(grey.pixel(bx + x, by + y)) - 128) * std::cos((2 * x + 1) * u * pi / 16)
                                * std::cos((2 * y + 1) * v * pi / 16);
                    out.push_back(static_cast<int>(std::lround(c(u) * c(v) / 4 * sum)));
                }
    return out;
}

int MaxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// A device that takes `capacity` bytes and then refuses, like a full disk.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 capacity)
        : m_capacity(capacity)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        if (m_taken + len > m_capacity)
            return -1;
        m_taken += len;
        return len;
    }

private:
    qint64 m_capacity;
    qint64 m_taken = 0;
};

} // namespace

class TestJpegEncoder : public QObject {
    Q_OBJECT

private slots:
    void quantisationFollowsIjgScale_data();
    void quantisationFollowsIjgScale();
    void dctIsFloatingPoint();
    void writesBaselineColour();
    void pixelsSurviveInEveryInputFormat_data();
    void pixelsSurviveInEveryInputFormat();
    void alphaIsDroppedNotApplied();
    void streamsLargerThanOneChunk();
    void refusedWriteThrows();
    void emptyImageThrows();
    void rowSourceGivingUpThrows();
};

void TestJpegEncoder::quantisationFollowsIjgScale_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("100: every step 1") << 100;
    QTest::newRow("50: the Annex K tables") << 50;
    QTest::newRow("75") << 75;
    QTest::newRow("51") << 51;
}

void TestJpegEncoder::quantisationFollowsIjgScale()
{
    QFETCH(int, quality);
    const QByteArray bytes = EncodeJpeg(Gradient(40, 24, QImage::Format_ARGB32), quality);
    JpegProbe probe;
    QVERIFY(ReadJpegHeader(bytes, &probe));
    QCOMPARE(probe.luminance, IjgScaledTable(kAnnexKLuminance, quality));
    QCOMPARE(probe.chrominance, IjgScaledTable(kAnnexKChrominance, quality));
    if (quality == 100)
        QCOMPARE(probe.luminance,
            (std::array<int, 64> {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                1}));
    if (quality == 50)
        QCOMPARE(probe.luminance, kAnnexKLuminance);
}

void TestJpegEncoder::writesBaselineColour()
{
    const QByteArray bytes = EncodeJpeg(Gradient(33, 17, QImage::Format_ARGB32), 90);
    JpegProbe probe;
    QVERIFY(ReadJpegHeader(bytes, &probe));
    QCOMPARE(probe.width, 33);
    QCOMPARE(probe.height, 17);
    QCOMPARE(probe.components, 3);
    QCOMPARE(probe.colorSpace, JCS_YCbCr);
    QVERIFY(!probe.progressive);
    // The frame header is SOF0 (baseline), neither SOF1 (extended) nor SOF2.
    QVERIFY(bytes.contains(QByteArray("\xFF\xC0", 2)));
    QVERIFY(!bytes.contains(QByteArray("\xFF\xC1", 2)));
    QVERIFY(!bytes.contains(QByteArray("\xFF\xC2", 2)));
}

void TestJpegEncoder::pixelsSurviveInEveryInputFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
    QTest::newRow("RGB32") << int(QImage::Format_RGB32);
    QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("RGB888") << int(QImage::Format_RGB888);
    QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8);
}

void TestJpegEncoder::pixelsSurviveInEveryInputFormat()
{
    QFETCH(int, format);
    const QImage source = Gradient(64, 48, QImage::Format(format));
    const QImage decoded = QImage::fromData(EncodeJpeg(source, 100), "JPG");
    QCOMPARE(decoded.size(), source.size());
    // At quality 100 only rounding separates the copies, except at the red
    // block's edges, which chroma subsampling blurs: compare inside the block
    // (it catches swapped channels) and in the smooth gradient away from it.
    const QRect block(20, 16, 8, 4);
    QVERIFY(MaxChannelDifference(source.copy(block), decoded.copy(block)) <= 4);
    const QRect smooth(40, 30, 20, 14);
    QVERIFY(MaxChannelDifference(source.copy(smooth), decoded.copy(smooth)) <= 4);
}

void TestJpegEncoder::alphaIsDroppedNotApplied()
{
    // Transparent pixels keep their colour channels: the encoder reduces to
    // 24-bit RGB and does not composite over black.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(qRgba(0, 200, 100, 0));
    const QImage decoded = QImage::fromData(EncodeJpeg(img, 100), "JPG");
    const QRgb p = decoded.pixel(8, 8);
    QVERIFY(std::abs(qRed(p) - 0) <= 2 && std::abs(qGreen(p) - 200) <= 2 && std::abs(qBlue(p) - 100) <= 2);
}

void TestJpegEncoder::streamsLargerThanOneChunk()
{
    // The stream spans many output buffers.
    const QImage img = Noise(400, 300);
    QByteArray viaDevice;
    QBuffer buffer(&viaDevice);
    buffer.open(QIODevice::WriteOnly);
    EncodeJpeg(img, 100, buffer);
    QVERIFY(viaDevice.size() > 3 * 64 * 1024);
    QCOMPARE(viaDevice, EncodeJpeg(img, 100));
    QVERIFY(viaDevice.endsWith(QByteArray("\xFF\xD9", 2)));
    QCOMPARE(QImage::fromData(viaDevice, "JPG").size(), img.size());
}

void TestJpegEncoder::refusedWriteThrows()
{
    const QImage img = Noise(400, 300);
    for (qint64 capacity : {qint64(0), qint64(100 * 1024)}) {
        FullDevice device(capacity);
        QVERIFY_THROWS_EXCEPTION(JpegError, EncodeJpeg(img, 100, device));
    }
}

void TestJpegEncoder::emptyImageThrows()
{
    QVERIFY_THROWS_EXCEPTION(JpegError, EncodeJpeg(QImage(), 90));
    // Beyond the largest dimension a JPEG frame header can carry.
    QVERIFY_THROWS_EXCEPTION(JpegError, EncodeJpeg(QImage(70000, 1, QImage::Format_ARGB32), 90));
}

void TestJpegEncoder::rowSourceGivingUpThrows()
{
    class GivesUp : public JpegRowSource {
    public:
        QByteArray row = QByteArray(64 * 4, '\x7f');
        int asked = 0;
        const uchar* Row(int y) noexcept override
        {
            asked = y + 1;
            return y < 20 ? reinterpret_cast<const uchar*>(row.constData()) : nullptr;
        }
    } source;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        EncodeJpeg(QSize(64, 48), source, 90, buffer);
        QFAIL("no exception");
    } catch (const JpegError& e) {
        QCOMPARE(QString(e.what()), QString("the picture could not be produced"));
    }
    QCOMPARE(source.asked, 21);
}

// At quality 100 every quantiser is 1, so the stream holds the DCT itself,
// rounded. On these pixels the floating-point DCT misses the exact rounded
// value in under half a percent of the coefficients (single-precision sums
// near a half); the integer DCTs miss it in some 6 % (JDCT_ISLOW) and 75 %
// (JDCT_IFAST) of them. The bound lies between.
void TestJpegEncoder::dctIsFloatingPoint()
{
    const QImage grey = GreyNoise(64, 64);
    const std::vector<int> written = LuminanceCoefficients(EncodeJpeg(grey, 100));
    const std::vector<int> exact = ExactLuminanceDct(grey);
    QCOMPARE(written.size(), exact.size());
    int off = 0;
    for (size_t i = 0; i < exact.size(); ++i)
        off += written[i] != exact[i];
    QVERIFY2(off <= int(exact.size()) / 64,
        qPrintable(QStringLiteral("%1 of %2 coefficients differ").arg(off).arg(exact.size())));
}

QTEST_GUILESS_MAIN(TestJpegEncoder)
#include "tst_jpeg_encoder.moc"
