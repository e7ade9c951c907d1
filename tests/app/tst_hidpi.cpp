// The window on a 1920 x 1080 screen at the device pixel ratio that
// QT_SCALE_FACTOR sets (CTest runs this at 1, 1.25, 1.5 and 2): the view
// renders in device pixels, the controls' face stays legible, the window
// fits the screen.

#include "form_fixture.h"

#include "raster/fonts.h"
#include "widgets/ImgView.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// One-pixel vertical stripes: even columns black, odd ones white.
QImage Stripes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

double Ratio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

} // namespace

class TestHiDpi : public QObject {
    Q_OBJECT

private slots:
    void screenIsTheOneAskedFor()
    {
        const double asked = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(Ratio(), asked);
        const QSize logical = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(logical, QSize(qRound(1920 / asked), qRound(1080 / asked)));
    }

    // At a zoom of 1 / ratio one canvas pixel is one device pixel, so every
    // stripe shows (at ratio 2 that is the zoom of 50 %); a buffer of view
    // pixels would have lost every other one, or shown them doubled.
    void viewShowsEveryDevicePixel()
    {
        ImgView view;
        view.setFixedSize(460, 260);
        view.SetCanvas(Stripes({400, 200}));
        view.SetScale(float(1.0 / Ratio()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        view.RenderBuffer();
        const QSize port = view.viewport()->size();
        QCOMPARE(view.Buffer().size(), QSize(qCeil(port.width() * Ratio()), qCeil(port.height() * Ratio())));
        QCOMPARE(view.Buffer().devicePixelRatio(), Ratio());

        const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), view.Buffer().size());
        const int row = shown.height() / 2;
        int left = 0;
        while (left < shown.width() && shown.pixel(left, row) != qRgb(0, 0, 0))
            ++left;
        QVERIFY2(left + 400 <= shown.width(), "no canvas in the view");
        for (int i = 0; i < 400; ++i) {
            const QRgb expected = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            QVERIFY2(shown.pixel(left + i, row) == expected, qPrintable(QStringLiteral("device pixel %1").arg(i)));
        }
        // The canvas ends after its 400 pixels.
        QVERIFY(shown.pixel(left + 400, row) != qRgb(0, 0, 0));
    }

    // 8 points at 96 dpi are 10.67 view pixels; the stand-in for the
    // controls' face is a bitmap face whose only strike (as Qt reads it) is
    // 13 pixels. 10.67 x 1.25 rounds to 13: the strike serves; at 1.5 (16)
    // and 2 (21) it does not, and a scalable face takes over. At 1 the
    // design's face is kept as it always was.
    void controlFaceIsLegible()
    {
        if (!QFontDatabase::families().contains(kFormFontFamily))
            LoadApplicationFonts();
        if (!QFontDatabase::families().contains(kFormFontFamily))
            QSKIP("the bitmap stand-in face is not installed (fonts-wine)");
        QTemporaryDir dir;
        FormFixture f(dir.path());
        const QString family = QFontInfo(f.form->font()).family();
        const bool scalableExpected = Ratio() > 1.25;
        QCOMPARE(QFontDatabase::isScalable(family), scalableExpected);
        if (!scalableExpected)
            QCOMPARE(family, kFormFontFamily);
    }

    // The screen has 1920 x 1080 device pixels; the window, its minimum
    // size and a title bar fit in it at every ratio, and at 1 the design's
    // 800 x 600 minimum holds.
    void windowFitsTheScreen()
    {
        QTemporaryDir dir;
        FormFixture f(dir.path(), true);
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QSize minimum = f.form->minimumSize().expandedTo(f.form->minimumSizeHint());
        QVERIFY2(minimum.width() <= room.width() && minimum.height() + 40 <= room.height(),
            qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
        QVERIFY(f.form->width() <= room.width() && f.form->height() + 40 <= room.height());
        if (Ratio() == 1.0)
            QCOMPARE(f.form->minimumSize(), QSize(800, 600));
    }
};

QTEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
