/*
 * Checks the 32-bit BMP writer in three ways: byte by byte against the expected layout, by
 * decoding its output with Qt, and by its refusal of an image or a device it can't use. Output
 * goes to a QBuffer over a byte array, so no files are involved.
 */
#include "raster/bmp_writer.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <QtTest>

class TestBmpWriter : public QObject {
    Q_OBJECT

private slots:
    void layout();
    void readsBackInQt();
    void refusesEmptyImageAndFullDevice();
};

void TestBmpWriter::layout()
{
    // 2 x 2: top row red (opaque), blue (alpha 0x40); bottom row green, black with alpha 0.
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 0, 255, 0x40));
    img.setPixel(0, 1, qRgba(0, 255, 0, 255));
    // A raw 0 is black with alpha 0, which shows that colour and alpha are stored as they are.
    img.setPixel(1, 1, 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(WriteBmp32(img, buffer));

    // Reads little-endian explicitly, so the checks hold on a host of either byte order.
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    // 54 header bytes plus 2 * 2 pixels of 4 bytes.
    QCOMPARE(bytes.size(), 54 + 16);
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(u32(2), 70u); // file size
    QCOMPARE(u32(10), 54u); // pixel data offset
    QCOMPARE(u32(14), 40u); // BITMAPINFOHEADER
    QCOMPARE(u32(18), 2u);
    QCOMPARE(u32(22), 2u); // positive: bottom-up
    QCOMPARE(u16(26), 1);
    QCOMPARE(u16(28), 32);
    QCOMPARE(u32(30), 0u); // BI_RGB
    QCOMPARE(u32(34), 16u);
    // Bottom row first, each pixel blue, green, red, alpha.
    QCOMPARE(bytes.mid(54),
        QByteArray::fromHex("00ff00ff"
                            "00000000"
                            "0000ffff"
                            "ff000040"));
}

void TestBmpWriter::readsBackInQt()
{
    QImage img(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The source now has 3 bytes per pixel, and QImage pads its 15-byte rows to 16. A writer that
    // assumed 4-byte pixels or unpadded rows would shift the colours.
    QVERIFY(WriteBmp32(img.convertToFormat(QImage::Format_RGB888), buffer));
    const QImage back = QImage::fromData(bytes, "BMP");
    QCOMPARE(back.size(), img.size());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(back.pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF);
}

void TestBmpWriter::refusesEmptyImageAndFullDevice()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A default QImage is null and has no pixels to write.
    QVERIFY(!WriteBmp32(QImage(), buffer));
    // A buffer opened for reading rejects writes, which stands for a device that takes no data.
    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!WriteBmp32(QImage(4, 4, QImage::Format_ARGB32), readOnly));
}

QTEST_GUILESS_MAIN(TestBmpWriter)
#include "tst_bmp_writer.moc"
