#include "raster/bitmap_memory.h"
#include "raster/composition.h"
#include "test_helpers.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>

namespace {

QImage NoiseImage(int width, int height, quint32 seed, bool withAlpha)
{
    QRandomGenerator random(seed);
    QImage image(width, height, kBitmapFormat);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<Color32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Color32 rgb = random.generate() & 0x00FFFFFFu;
            const Color32 alpha = withAlpha ? random.bounded(256u) : 255u;
            line[x] = rgb | (alpha << 24);
        }
    }
    return image;
}

// Noise with a ring of the given width; inside it every pixel is transparent.
QImage FrameImage(int width, int height, int ring, quint32 seed)
{
    QImage image = NoiseImage(width, height, seed, true);
    for (int y = ring; y < height - ring; ++y)
        for (int x = ring; x < width - ring; ++x)
            image.setPixel(x, y, 0x00FFFFFFu);
    return image;
}

// The page drawn the plain way: everything painted bottom to top, with no
// culling of hidden parts, straight from the layers' settings, each onto
// its location rounded to whole pixels.
QImage ReferenceRender(const Composition& composition, const ViewMapping& mapping, QSize size, const QRect& area)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    QPainter p(&out);
    p.setClipRect(area);
    const QSize cs = composition.CanvasSize();
    const QRect canvasRect = PixelRect(mapping.ToTarget(FloatRect {0, 0, float(cs.width()), float(cs.height())}));
    p.setRenderHint(QPainter::SmoothPixmapTransform, composition.CanvasFilter() == StretchFilter::Linear);
    p.drawImage(QRectF(canvasRect), composition.Canvas().convertToFormat(QImage::Format_RGB32));
    for (int i = 0; i < composition.Count(); ++i) {
        const auto* layer = dynamic_cast<const TBitmapLayer*>(composition.At(i));
        if (!layer->Visible())
            continue;
        p.save();
        if (layer->Cropped())
            p.setClipRect(canvasRect, Qt::IntersectClip);
        const bool blend = layer->Mode() == DrawMode::Blend;
        p.setOpacity(blend ? layer->MasterAlpha() / 255.0 : 1.0);
        p.setRenderHint(QPainter::SmoothPixmapTransform, layer->Filter() == StretchFilter::Linear);
        p.drawImage(QRectF(PixelRect(layer->TargetRect(mapping))),
            layer->Bitmap().convertToFormat(blend ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
        p.restore();
    }
    return out;
}

QImage Render(const Composition& composition, const ViewMapping& mapping, QSize size, const QRect& area)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    QPainter p(&out);
    RenderComposition(p, composition, mapping, area);
    return out;
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT
private slots:
    // Opaque pictures are drawn from their own pixels; anything else, or a
    // picture changed afterwards, never shows through a stale view.
    void drawImageSharesOnlyOpaquePixels()
    {
        QImage opaque = NoiseImage(40, 30, 11, false);
        const QImage view = DrawImageOf(opaque, QImage::Format_RGB32);
        QCOMPARE(view.format(), QImage::Format_RGB32);
        QCOMPARE(view.constBits(), opaque.constBits());
        const QImage premultiplied = DrawImageOf(opaque, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(premultiplied, opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied));

        const Color32 before = opaque.pixel(3, 4);
        opaque.setPixel(3, 4, 0x80102030u); // the picture detaches; the view keeps the old pixels
        QCOMPARE(view.pixel(3, 4), before);
        QVERIFY(!IsOpaque(opaque));
        const QImage converted = DrawImageOf(opaque, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(converted.constBits() != opaque.constBits());
        QCOMPARE(converted, opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(DrawImageOf(opaque, QImage::Format_RGB32), opaque.convertToFormat(QImage::Format_RGB32));
        QVERIFY(!IsOpaque(QImage()));
        QVERIFY(IsOpaque(QImage(4, 4, QImage::Format_RGB32)));
    }

    // A page drawn once, then changed in place (a translucent pixel where a
    // picture was vouched opaque): the next drawing shows the change.
    void changesAfterDrawingAreDrawn_data()
    {
        QTest::addColumn<bool>("canvas"); // else the opaque layer
        QTest::addColumn<bool>("vouched"); // set as known opaque
        QTest::newRow("canvas") << true << false;
        QTest::newRow("opaque canvas") << true << true;
        QTest::newRow("layer") << false << false;
        QTest::newRow("opaque layer") << false << true;
    }
    void changesAfterDrawingAreDrawn()
    {
        QFETCH(bool, canvas);
        QFETCH(bool, vouched);
        Composition c;
        if (vouched)
            c.SetOpaqueCanvas(NoiseImage(60, 40, 21, false));
        else
            c.SetCanvas(NoiseImage(60, 40, 21, false));
        auto layer = std::make_unique<TBitmapLayer>();
        if (vouched)
            layer->SetOpaqueBitmap(NoiseImage(20, 20, 22, false));
        else
            layer->SetBitmap(NoiseImage(20, 20, 22, false));
        layer->SetLocation({10, 10, 30, 30});
        layer->SetScaled(true);
        TBitmapLayer* photo = c.Add(std::move(layer));
        const ViewMapping identity;
        const QRect all(0, 0, 60, 40);
        QCOMPARE(Render(c, identity, all.size(), all), ReferenceRender(c, identity, all.size(), all));

        if (canvas) {
            c.MutableCanvas().setPixel(2, 3, 0x40FF0000u);
            c.MutableCanvas().setPixel(50, 30, 0xFF00FF00u);
        } else {
            QImage changed = photo->Bitmap();
            changed.setPixel(2, 3, 0x40FF0000u);
            changed.setPixel(15, 15, 0xFF00FF00u);
            photo->SetBitmap(changed);
        }
        const QImage after = Render(c, identity, all.size(), all);
        QCOMPARE(after, ReferenceRender(c, identity, all.size(), all));
        QCOMPARE(after.pixel(canvas ? 2 : 12, 3 + (canvas ? 0 : 10)), 0xFFFF0000u); // alpha ignored, drawn opaque
    }

    // Page-sized bitmaps live in blocks that are handed from image to image.
    void newBitmapsAreOrdinaryImages()
    {
        for (int round = 0; round < 2; ++round) {
            QImage big = NewBitmap(1500, 1000, kBitmapFormat);
            QCOMPARE(big.size(), QSize(1500, 1000));
            QCOMPARE(big.format(), kBitmapFormat);
            QCOMPARE(big.bytesPerLine(), 1500 * 4);
            big.fill(0xFF123456u);
            QImage copy = big;
            copy.setPixel(0, 0, 0xFF000000u);
            QCOMPARE(big.pixel(0, 0), 0xFF123456u);
            QCOMPARE(big.pixel(1499, 999), 0xFF123456u);
        }
        QCOMPARE(NewBitmap(10, 10, QImage::Format_ARGB32_Premultiplied).size(), QSize(10, 10));
        QVERIFY(NewBitmap(0, 10, kBitmapFormat).isNull());
    }

    // A clear bitmap reads as zeros everywhere and is an image of its own for
    // whoever writes to it; the big ones share the system's zero page.
    void clearBitmapsReadZeroAndCopyOnWrite_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("page-sized") << QSize(1500, 1000);
        QTest::newRow("small") << QSize(7, 3);
    }
    void clearBitmapsReadZeroAndCopyOnWrite()
    {
        QFETCH(QSize, size);
        const QImage clear = NewClearBitmap(size.width(), size.height(), kBitmapFormat);
        QCOMPARE(clear.size(), size);
        QCOMPARE(clear.format(), kBitmapFormat);
        QImage zeros(size, kBitmapFormat);
        zeros.fill(0);
        QCOMPARE(clear, zeros);
        QImage written = clear;
        written.setPixel(size.width() - 1, size.height() - 1, 0xFF102030u);
        QCOMPARE(written.pixel(size.width() - 1, size.height() - 1), 0xFF102030u);
        QCOMPARE(clear, zeros);
        QVERIFY(NewClearBitmap(0, 10, kBitmapFormat).isNull());
    }

    // A blended layer without a visible pixel draws nothing anywhere, so all
    // it may paint counts as transparent at any zoom; one said to be clear is
    // taken at its word.
    void aClearLayerIsTransparentOverItsWholeTarget_data()
    {
        QTest::addColumn<bool>("said");
        QTest::addColumn<double>("scale");
        QTest::newRow("found clear, 1:1") << false << 1.0;
        QTest::newRow("found clear, zoom 37%") << false << 0.37;
        QTest::newRow("said clear, zoom 250%") << true << 2.5;
    }
    void aClearLayerIsTransparentOverItsWholeTarget()
    {
        QFETCH(bool, said);
        QFETCH(double, scale);
        Composition c;
        c.SetCanvas(NoiseImage(140, 100, 1, false));
        auto layer = std::make_unique<TBitmapLayer>();
        QImage clear(70, 45, kBitmapFormat);
        clear.fill(0);
        if (said)
            layer->SetClearBitmap(clear);
        else
            layer->SetBitmap(clear);
        layer->SetDrawMode(DrawMode::Blend);
        layer->SetFilter(StretchFilter::Linear);
        layer->SetLocation({10.5f, 8, 120, 98.25f});
        const TBitmapLayer* added = c.Add(std::move(layer));
        const ViewMapping mapping = ViewMapping::Zoom(scale, QPointF(3.5, 2));
        const LayerPaintContext context {mapping, {}};
        QCOMPARE(added->TransparentRegion(context), QRegion(added->PaintBounds(context)));
        const QSize size(360, 260);
        const QRect all(QPoint(0, 0), size);
        QCOMPARE(Render(c, mapping, size, all), ReferenceRender(c, mapping, size, all));
    }

    // A canvas made on demand draws one to one, band by band, as the same
    // canvas held would, without being made whole; any other use makes it
    // whole, and then it is that canvas.
    void anOnDemandCanvasDrawsAsTheCanvasHeld()
    {
        const QImage noise = NoiseImage(140, 100, 11, false);
        // A stretched photo, and texts drawn one to one, at a whole and at a
        // fractional place, across the bands.
        const auto addLayers = [](Composition& c) {
            AddLayer(c, NoiseImage(50, 40, 2, false), {10.5f, 8.25f, 90.75f, 70.5f}, DrawMode::Opaque);
            AddLayer(c, NoiseImage(25, 45, 3, true), {33, 21, 58, 66}, DrawMode::Blend, StretchFilter::Linear)
                ->SetMasterAlpha(200);
            AddLayer(
                c, NoiseImage(40, 15, 4, true), {80.4f, 56.6f, 120.4f, 71.6f}, DrawMode::Blend, StretchFilter::Linear);
        };
        Composition held;
        held.SetOpaqueCanvas(noise);
        addLayers(held);
        Composition onDemand;
        int painted = 0;
        onDemand.SetCanvasOnDemand(
            noise.size(),
            [&](QImage& pixels, QPoint origin) {
                ++painted;
                for (int y = 0; y < pixels.height(); ++y)
                    std::memcpy(pixels.scanLine(y), noise.constScanLine(origin.y() + y) + origin.x() * 4,
                        size_t(pixels.width()) * 4);
            },
            true);
        addLayers(onDemand);
        QCOMPARE(onDemand.CanvasSize(), noise.size());
        QVERIFY(!onDemand.CanvasEmpty());

        const QSize size(140, 100);
        for (int top = 0; top < size.height(); top += 32) {
            const QRect band(0, top, size.width(), 32);
            const QImage expected = ReferenceRender(held, {}, size, band);
            QCOMPARE(Render(held, {}, size, band), expected);
            QCOMPARE(Render(onDemand, {}, size, band), expected);
        }
        QVERIFY(onDemand.CanvasOnDemand());
        QVERIFY(painted > 0);

        const ViewMapping zoom = ViewMapping::Zoom(0.6, QPointF(4, 3));
        const QRect all(QPoint(0, 0), size);
        QCOMPARE(Render(onDemand, zoom, size, all), Render(held, zoom, size, all));
        QVERIFY(!onDemand.CanvasOnDemand());
        QCOMPARE(onDemand.Canvas(), noise);
    }

    // Freed blocks are kept only up to the reuse limit, in count and in bytes,
    // so a long-running window does not hoard memory.
    void bitmapReuseKeepsToItsLimit()
    {
#ifdef __linux__
        constexpr size_t kBlock = size_t(6) << 20; // 1500 x 1000 x 4 rounded up to 2 MB pages
        SetBitmapReuseLimit(0, 0);
        QCOMPARE(BitmapReuseBytes(), size_t(0));

        SetBitmapReuseLimit(1, size_t(1) << 30);
        {
            QImage a = NewBitmap(1500, 1000, kBitmapFormat);
            QImage b = NewBitmap(1500, 1000, kBitmapFormat);
        }
        QCOMPARE(BitmapReuseBytes(), kBlock); // one block by count

        SetBitmapReuseLimit(8, kBlock - 1);
        QCOMPARE(BitmapReuseBytes(), size_t(0)); // lowering the limit lets go at once

        SetBitmapReuseForBuilds(1);
        {
            QImage a = NewBitmap(1500, 1000, kBitmapFormat);
            QImage b = NewBitmap(1500, 1000, kBitmapFormat);
            QImage c = NewBitmap(1500, 1000, kBitmapFormat);
        }
        QCOMPARE(BitmapReuseBytes(), 3 * kBlock);
#else
        QSKIP("block reuse is Linux-only");
#endif
    }

    // A ring of rows: each row is the memory of the row a ring further down,
    // so a tall picture made a band at a time costs the ring; a freed ring
    // is taken again by the next picture of its width and ring.
    void rowRingsRepeatTheirRows()
    {
#ifdef __linux__
        QImage ring = NewRowRingBitmap(1000, 3000, 300, kBitmapFormat);
        QVERIFY(!ring.isNull());
        QCOMPARE(ring.size(), QSize(1000, 3000));
        // Rows of 4000 bytes fill whole 4 KiB pages 128 at a time, so 300
        // rows round up to 384.
        ring.scanLine(7)[0] = 0x5a;
        QCOMPARE(ring.constScanLine(7 + 384)[0], uchar(0x5a));
        QCOMPARE(ring.constScanLine(7 + 7 * 384)[0], uchar(0x5a));
        QCOMPARE(ring.constScanLine(8)[0], uchar(0));
        ring.scanLine(2999)[3999] = 0xa5;
        QCOMPARE(ring.constScanLine(2999 - 7 * 384)[3999], uchar(0xa5));
        const uchar* const first = ring.constBits();
        ring = QImage();
        QCOMPARE(NewRowRingBitmap(1000, 2900, 300, kBitmapFormat).constBits(), first);
        QVERIFY(NewRowRingBitmap(1000, 384, 300, kBitmapFormat).isNull()); // no taller than its ring
        QVERIFY(NewRowRingBitmap(0, 3000, 300, kBitmapFormat).isNull());
        QVERIFY(NewRowRingBitmap(1000, 3000, 300, QImage::Format_RGB888).isNull());
#else
        QVERIFY(NewRowRingBitmap(1000, 3000, 300, kBitmapFormat).isNull());
#endif
    }

    void newLayerDefaults()
    {
        TBitmapLayer layer;
        QCOMPARE(layer.Location(), (FloatRect {0, 0, 64, 64}));
        QVERIFY(layer.Visible());
        QVERIFY(layer.ReceivesMouse());
        QCOMPARE(layer.Mode(), DrawMode::Opaque);
        QCOMPARE(layer.MasterAlpha(), 255);
        QCOMPARE(layer.Filter(), StretchFilter::Nearest);
        QCOMPARE(layer.Tag(), 0);
        QVERIFY(!layer.Cropped());
        QCOMPARE(layer.Index(), -1);
    }

    // A page with every kind of layer: opaque over the canvas, blended with
    // master alpha, smoothed, cropped and not cropped beyond the canvas, one
    // hidden, one opaque layer covering another entirely.
    void renderMatchesPlainPainting_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QRect>("area");
        QTest::newRow("flatten 1:1") << 1.0 << QPointF(0, 0) << QRect(0, 0, 160, 120);
        QTest::newRow("zoom 37%, fractional scroll") << 0.37 << QPointF(13.5, 7.25) << QRect(0, 0, 160, 120);
        QTest::newRow("zoom 250%, scrolled, partial area") << 2.5 << QPointF(-61.3, -20.9) << QRect(17, 9, 90, 70);
        QTest::newRow("zoom 610%") << 6.1 << QPointF(-300, -200) << QRect(0, 0, 160, 120);
    }
    void renderMatchesPlainPainting()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        QFETCH(QRect, area);
        Composition c;
        c.SetCanvas(NoiseImage(140, 100, 1, false));
        AddLayer(c, NoiseImage(50, 40, 2, false), {10.5f, 8.25f, 90.75f, 70.5f}, DrawMode::Opaque);
        AddLayer(c, NoiseImage(30, 20, 3, true), {20, 30, 130, 95}, DrawMode::Blend, StretchFilter::Linear)
            ->SetMasterAlpha(140);
        TBitmapLayer* cropped = AddLayer(c, NoiseImage(16, 16, 4, true), {-20, -10, 30, 40}, DrawMode::Blend);
        cropped->SetCropped(true);
        AddLayer(c, NoiseImage(16, 16, 5, true), {120, 80, 170, 130}, DrawMode::Blend);
        AddLayer(c, NoiseImage(8, 8, 6, false), {60, 10, 100, 50}, DrawMode::Opaque)->SetVisible(false);
        AddLayer(c, NoiseImage(20, 20, 7, false), {0, 0, 40, 30}, DrawMode::Opaque, StretchFilter::Linear);
        AddLayer(c, NoiseImage(10, 10, 8, false), {-5, -5, 45, 35}, DrawMode::Opaque);
        // Frames: their transparent middles are not painted at all.
        TBitmapLayer* frame
            = AddLayer(c, FrameImage(80, 64, 8, 9), {4.5f, 3, 137, 97.5f}, DrawMode::Blend, StretchFilter::Linear);
        AddLayer(c, FrameImage(96, 80, 6, 10), {60, 40, 100, 72}, DrawMode::Blend);
        const LayerPaintContext context {ViewMapping::Zoom(scale, offset), {}};
        QVERIFY(!frame->TransparentRegion(context).isEmpty());

        const ViewMapping mapping = ViewMapping::Zoom(scale, offset);
        const QSize size(160, 120);
        const QImage expected = ReferenceRender(c, mapping, size, area);
        const QImage actual = Render(c, mapping, size, area);
        // Smoothed layers resample a little differently where a clip
        // rectangle starts a span (fixed-point stepping), by a few levels at
        // most; a pixel taken from the wrong layer differs by far more in
        // these noise pictures.
        constexpr int kTolerance = 8;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = actual.pixel(x, y);
                const QRgb e = expected.pixel(x, y);
                const int diff = std::max({qAbs(qRed(a) - qRed(e)), qAbs(qGreen(a) - qGreen(e)),
                    qAbs(qBlue(a) - qBlue(e)), qAbs(qAlpha(a) - qAlpha(e))});
                if (diff > kTolerance)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(a, 8, 16, QLatin1Char('0'))
                                         .arg(e, 8, 16, QLatin1Char('0'))));
            }
    }

    void blendOpaqueAndHiddenPixels()
    {
        Composition c;
        QImage white(4, 4, kBitmapFormat);
        white.fill(0xFFFFFFFFu);
        c.SetCanvas(white);
        QImage red(1, 1, kBitmapFormat);
        red.fill(0x80FF0000u); // half-transparent red
        AddLayer(c, red, {0, 0, 1, 1}, DrawMode::Blend);
        AddLayer(c, red, {1, 0, 2, 1}, DrawMode::Opaque)->SetMasterAlpha(10);
        AddLayer(c, red, {2, 0, 3, 1}, DrawMode::Blend)->SetVisible(false);
        TBitmapLayer* faded = AddLayer(c, red, {3, 0, 4, 1}, DrawMode::Blend);
        faded->SetMasterAlpha(0);

        const QImage out = Render(c, {}, QSize(4, 4), QRect(0, 0, 4, 4)).convertToFormat(kBitmapFormat);
        // Blend: red at alpha 128 over white gives 255, 127, 127 (+-1 for rounding).
        const QColor blended = QColor::fromRgba(out.pixel(0, 0));
        QCOMPARE(blended.red(), 255);
        QVERIFY(qAbs(blended.green() - 127) <= 1);
        QVERIFY(qAbs(blended.blue() - 127) <= 1);
        // Opaque: the pixel replaces the canvas; alpha and master alpha do not count.
        QCOMPARE(out.pixel(1, 0), 0xFFFF0000u);
        QCOMPARE(out.pixel(2, 0), 0xFFFFFFFFu);
        QCOMPARE(out.pixel(3, 0), 0xFFFFFFFFu);
    }

    void nothingOutsideArea()
    {
        Composition c;
        QImage grey(10, 10, kBitmapFormat);
        grey.fill(0xFF808080u);
        c.SetCanvas(grey);
        AddLayer(c, grey, {-5, -5, 15, 15}, DrawMode::Opaque);
        const QImage out = Render(c, {}, QSize(10, 10), QRect(2, 2, 3, 3));
        QCOMPARE(out.pixel(2, 2), 0xFF808080u);
        QCOMPARE(out.pixel(4, 4), 0xFF808080u);
        QCOMPARE(out.pixel(1, 1), 0u);
        QCOMPARE(out.pixel(5, 5), 0u);
    }

    void hitTestFromTheTop_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("expected"); // index of the layer hit, -1 for none
        // Bottom layer 0: 0,0-100,100. Layer 1 (hidden): 50,50-80,80.
        // Layer 2 (no mouse events): 0,0-20,20. Mapping: zoom 2, scroll 10,10.
        QTest::newRow("inside the bottom layer only") << QPointF(30, 30) << 0;
        QTest::newRow("hidden layer on top still hit") << QPointF(110, 110) << 1;
        QTest::newRow("left/top edge inside") << QPointF(110, 110) << 1;
        QTest::newRow("right edge outside") << QPointF(170, 120) << 0;
        QTest::newRow("bottom edge outside") << QPointF(120, 170) << 0;
        QTest::newRow("layer without mouse events passed over") << QPointF(15, 15) << 0;
        QTest::newRow("outside every layer") << QPointF(5, 5) << -1;
        QTest::newRow("beyond the bottom layer") << QPointF(210, 100) << -1;
    }
    void hitTestFromTheTop()
    {
        QFETCH(QPointF, point);
        QFETCH(int, expected);
        Composition c;
        AddLayer(c, QImage(), {0, 0, 100, 100}, DrawMode::Opaque);
        AddLayer(c, QImage(), {50, 50, 80, 80}, DrawMode::Opaque)->SetVisible(false);
        AddLayer(c, QImage(), {0, 0, 20, 20}, DrawMode::Opaque)->SetReceivesMouse(false);
        const PositionedLayer* hit = c.LayerAt(point, ViewMapping::Zoom(2.0, QPointF(10, 10)));
        QCOMPARE(hit ? hit->Index() : -1, expected);
    }

    void moveRenumbersAndDeleteNotifies()
    {
        struct Watcher : TBitmapLayer {
            PositionedLayer* watched = nullptr;
            void LayerFreed(PositionedLayer* freed) override
            {
                if (freed == watched)
                    watched = nullptr;
            }
        };
        Composition c;
        std::vector<PositionedLayer*> layers;
        for (int i = 0; i < 4; ++i)
            layers.push_back(AddLayer(c, QImage(), {}, DrawMode::Opaque));
        c.Move(3, 1);
        QCOMPARE(c.At(1), layers[3]);
        QCOMPARE(c.At(2), layers[1]);
        QCOMPARE(c.At(3), layers[2]);
        for (int i = 0; i < c.Count(); ++i)
            QCOMPARE(c.At(i)->Index(), i);
        c.Move(0, 10); // clamped to the top
        QCOMPARE(c.At(3), layers[0]);

        auto* watcher = c.Add(std::make_unique<Watcher>());
        watcher->watched = layers[2];
        c.Delete(layers[2]);
        QCOMPARE(watcher->watched, nullptr);
        QCOMPARE(c.Count(), 4);
        QCOMPARE(c.IndexOf(watcher), 3);
        watcher->watched = layers[1];
        c.Clear();
        QCOMPARE(c.Count(), 0);
    }

    void pressCapturesLayer()
    {
        Composition c;
        TBitmapLayer* bottom = AddLayer(c, QImage(), {0, 0, 10, 10}, DrawMode::Opaque);
        TBitmapLayer* top = AddLayer(c, QImage(), {5, 5, 20, 20}, DrawMode::Opaque);
        QList<QString> log;
        auto hook = [&log](PositionedLayer* layer, QString name) {
            layer->onMouseDown = [&log, name](PositionedLayer&, const LayerMouseEvent&) { log << name + " down"; };
            layer->onMouseMove = [&log, name](PositionedLayer&, const LayerMouseEvent&) { log << name + " move"; };
            layer->onMouseUp = [&log, name](PositionedLayer&, const LayerMouseEvent&) { log << name + " up"; };
        };
        hook(bottom, "bottom");
        hook(top, "top");
        LayerMouseEvent e;
        e.x = 7;
        e.y = 7;
        QCOMPARE(c.MouseDown(e), top);
        e.x = 1;
        e.y = 1; // over the bottom layer, but the top one holds the capture
        c.MouseMove(e);
        c.MouseUp(e);
        c.MouseMove(e);
        QCOMPARE(log, (QList<QString> {"top down", "top move", "top up", "bottom move"}));
        QCOMPARE(c.MouseCapture(), nullptr);
    }
};

QTEST_MAIN(TestComposition)
#include "tst_composition.moc"
