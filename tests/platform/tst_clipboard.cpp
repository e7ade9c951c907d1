/*
 * Round-trips an image through the clipboard and measures the screen on a QGuiApplication that
 * main() starts at twice the normal scale.
 */
#include "platform/clipboard.h"
#include "platform/screen_size.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void imageReadsBack();
    void screenSizeIsInDevicePixels();
};

void TestClipboard::imageReadsBack()
{
    // Text goes in first, so the last check proves that the image replaced it.
    QGuiApplication::clipboard()->setText("something else");
    QImage page(37, 23, QImage::Format_ARGB32);
    page.fill(qRgb(200, 100, 50));
    // One odd pixel in the far corner of the 37 x 23 image would expose a crop or a flip.
    page.setPixel(36, 22, qRgb(1, 2, 3));
    CopyImageToClipboard(page);
    const QImage back = QGuiApplication::clipboard()->image();
    QCOMPARE(back.size(), page.size());
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), page);
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

void TestClipboard::screenSizeIsInDevicePixels()
{
    // main() runs the offscreen screen at a scale factor of 2.
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    QCOMPARE(ScreenSizeInDevicePixels(screen), screen->geometry().size() * 2);
    QCOMPARE(ScreenSizeInDevicePixels(nullptr), ScreenSizeInDevicePixels(screen));
}

int main(int argc, char** argv)
{
    // Qt reads this variable while the application is constructed, so it must be set before.
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    TestClipboard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_clipboard.moc"
