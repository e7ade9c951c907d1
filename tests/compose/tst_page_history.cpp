#include "compose/page_history.h"

#include "compose/selection_band.h"
#include "test_helpers.h"

#include <QTest>

#include <functional>

namespace {

// Everything undo must bring back, written out from the page itself (not
// through the history's own snapshot): per stack index the layer, its
// location, visibility, opacity, filter and crop; per tab order the row's id
// and flags; the row counter and the canvas's first pixel. The band's own
// place does not count: the window puts it on top whenever it selects.
QString Describe(const Page& page, const std::vector<const PositionedLayer*>& known)
{
    QString text;
    const Composition& c = page.composition;
    for (int i = 0, index = 0; i < c.Count(); ++i) {
        const PositionedLayer* layer = c.At(i);
        if (layer == page.band)
            continue;
        const auto it = std::find(known.begin(), known.end(), layer);
        const FloatRect r = layer->Location();
        text += QStringLiteral("L%1@%2 %3,%4,%5,%6 v%7")
                    .arg(it == known.end() ? -1 : int(it - known.begin()))
                    .arg(index++)
                    .arg(r.left)
                    .arg(r.top)
                    .arg(r.right)
                    .arg(r.bottom)
                    .arg(layer->Visible());
        if (const auto* b = dynamic_cast<const TBitmapLayer*>(layer))
            text += QStringLiteral(" a%1 f%2 c%3").arg(b->MasterAlpha()).arg(int(b->Filter())).arg(b->Cropped());
        text += QLatin1Char('\n');
    }
    for (const auto& row : page.rows)
        text += QStringLiteral("R%1 n%2 e%3 k%4 r%5 d%6 f%7\n")
                    .arg(row->id)
                    .arg(row->number)
                    .arg(row->eyeOn)
                    .arg(row->linked)
                    .arg(row->resizelock)
                    .arg(row->draglock)
                    .arg(row->freeresize);
    text += QStringLiteral("counter %1 canvas %2\n")
                .arg(page.rowCounter)
                .arg(c.CanvasEmpty() ? QStringLiteral("none") : QString::number(c.Canvas().pixel(0, 0), 16));
    return text;
}

// A page of three 40 x 20 layers at (10k, 10k), the middle one linked, the
// band on the top one: what the window has after a build.
struct HistoryFixture {
    Page page;
    PageHistory history {page};
    std::vector<const PositionedLayer*> layers;

    HistoryFixture() { Build(0xFF102030u); }

    // As a page builder does: ClearPage first, which keeps the page shown.
    void Build(Color32 canvas)
    {
        ClearPage(page);
        page.composition.SetCanvas(Filled(400, 300, canvas));
        page.sourceFiles = {QString::number(canvas, 16) + QStringLiteral(".jpg")};
        layers.clear();
        for (int i = 0; i < 3; ++i) {
            auto layer = std::make_unique<TBitmapLayer>();
            layer->SetBitmap(Filled(8, 4, 0xFF000000u + Color32(i)));
            layer->SetDrawMode(DrawMode::Blend);
            layer->SetLocation({10.0f * i, 10.0f * i, 10.0f * i + 40, 10.0f * i + 20});
            layers.push_back(AttachLayer(page, std::move(layer), true, i == 1));
        }
        Band(page.selectedLayer);
        history.PageBuilt();
    }
    TRubberbandLayer* Band(PositionedLayer* layer)
    {
        PickLayer(page, layer);
        return AttachBand(page, layer,
            [this](TRubberbandLayer&, const FloatRect&, FloatRect&, DragState s, Qt::KeyboardModifiers, float dy,
                float dx) { DragLinkedLayers(page, s, dx, dy); });
    }
    PositionedLayer* Layer(int i) const { return page.composition.At(i); }
    TBitmapLayer* Bitmap(int i) const { return static_cast<TBitmapLayer*>(Layer(i)); }
    QString Now() const { return Describe(page, layers); }

    LayerMouseEvent Event(int x, int y) const
    {
        LayerMouseEvent e;
        e.button = Qt::LeftButton;
        e.buttons = Qt::LeftButton;
        e.x = x;
        e.y = y;
        e.mapping = ViewMapping::Zoom(1.0, QPointF(0, 0));
        return e;
    }
    // A drag of the band from one point to another in `steps` mouse moves,
    // committed at every move as the window does.
    void Drag(QPoint from, QPoint to, int steps, PageEdit edit)
    {
        const uint64_t gesture = history.NewGesture();
        PageBand(page)->onUserChange = [this, gesture, edit](TRubberbandLayer&) { history.Commit(edit, gesture); };
        page.composition.MouseDown(Event(from.x(), from.y()));
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            page.composition.MouseMove(Event(at.x(), at.y()));
        }
        page.composition.MouseUp(Event(to.x(), to.y()));
    }
};

using Edit = std::function<PageEdit(HistoryFixture&)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestPageHistory : public QObject {
    Q_OBJECT
private slots:
    // Each kind of edit, undone, gives back the page exactly as it was; redone,
    // the page as edited; and it is one step.
    void editIsUndoneAndRedone_data()
    {
        QTest::addColumn<Edit>("prepare"); // before the page counts as built
        QTest::addColumn<Edit>("edit");
        const Edit nothing = [](HistoryFixture&) { return PageEdit::Move; };
        QTest::newRow("move drag, five mouse moves") << nothing << Edit([](HistoryFixture& f) {
            f.Drag({30, 30}, {80, 70}, 5, PageEdit::Move);
            return PageEdit::Move;
        });
        QTest::newRow("linked move drag drags the other linked layer") << Edit([](HistoryFixture& f) {
            f.page.rows[2]->linked = true;
            return PageEdit::Link;
        }) << Edit([](HistoryFixture& f) {
            f.Drag({30, 30}, {60, 35}, 3, PageEdit::Move);
            return PageEdit::Move;
        });
        QTest::newRow("resize drag of the bottom-right handle") << Edit([](HistoryFixture& f) {
            f.page.rows[2]->resizelock = true;
            f.Band(f.Layer(2));
            return PageEdit::Locks;
        }) << Edit([](HistoryFixture& f) {
            f.Drag({60, 40}, {90, 70}, 4, PageEdit::Resize);
            return PageEdit::Resize;
        });
        QTest::newRow("hide") << nothing << Edit([](HistoryFixture& f) {
            ToggleRowEye(f.page, *f.page.rows[0]);
            return PageEdit::Visibility;
        });
        QTest::newRow("link") << nothing << Edit([](HistoryFixture& f) {
            ToggleRowLink(*f.page.rows[0]);
            return PageEdit::Link;
        });
        QTest::newRow("restack: bottom row dropped on top") << nothing << Edit([](HistoryFixture& f) {
            DropRow(f.page, *f.page.rows[0], 2 * kRowHeight + 5);
            return PageEdit::Restack;
        });
        QTest::newRow("opacity") << nothing << Edit([](HistoryFixture& f) {
            f.Bitmap(1)->SetMasterAlpha(90);
            return PageEdit::Opacity;
        });
        QTest::newRow("smoothing") << nothing << Edit([](HistoryFixture& f) {
            f.Bitmap(1)->SetFilter(StretchFilter::Linear);
            return PageEdit::Smoothing;
        });
        QTest::newRow("crop") << nothing << Edit([](HistoryFixture& f) {
            f.Bitmap(2)->SetCropped(true);
            return PageEdit::Crop;
        });
        QTest::newRow("drag lock and free resize") << nothing << Edit([](HistoryFixture& f) {
            f.page.rows[1]->draglock = true;
            f.page.rows[1]->freeresize = true;
            return PageEdit::Locks;
        });
        QTest::newRow("border colour") << nothing << Edit([](HistoryFixture& f) {
            f.page.composition.MutableCanvas().fill(0xFFFF0000u);
            return PageEdit::BorderFill;
        });
        QTest::newRow("clip layer") << nothing << Edit([](HistoryFixture& f) {
            AddClipLayer(f.page, Filled(6, 6, 0xFF00FF00u), Filled(6, 6, 0xFFFFFFFFu));
            return PageEdit::ClipLayer;
        });
    }
    void editIsUndoneAndRedone()
    {
        QFETCH(Edit, prepare);
        QFETCH(Edit, edit);
        HistoryFixture f;
        prepare(f);
        f.history.PageBuilt();
        const QString built = f.Now();
        const PageEdit kind = edit(f);
        f.history.Commit(kind);
        const QString edited = f.Now();
        QVERIFY(edited != built);
        QCOMPARE(f.history.UndoText(), PageEditName(kind));

        QVERIFY(f.history.Undo());
        QCOMPARE(f.Now(), built);
        QVERIFY2(!f.history.CanUndo(), "the edit is one step");
        QVERIFY(f.history.Redo());
        QCOMPARE(f.Now(), edited);
        QVERIFY(!f.history.CanRedo());
        QVERIFY(f.history.Undo());
        QCOMPARE(f.Now(), built);
    }

    // The edits that do change a layer's place change exactly what is
    // expected (the oracle for the rows above: hand-computed places).
    void linkedDragMovesBothLinkedLayers()
    {
        HistoryFixture f;
        f.page.rows[2]->linked = true;
        f.history.PageBuilt();
        f.Drag({30, 30}, {60, 35}, 3, PageEdit::Move);
        QCOMPARE(f.Layer(2)->Location(), (FloatRect {50, 25, 90, 45}));
        QCOMPARE(f.Layer(1)->Location(), (FloatRect {40, 15, 80, 35}));
        QCOMPARE(f.Layer(0)->Location(), (FloatRect {0, 0, 40, 20}));
        f.history.Undo();
        QCOMPARE(f.Layer(2)->Location(), (FloatRect {20, 20, 60, 40}));
        QCOMPARE(f.Layer(1)->Location(), (FloatRect {10, 10, 50, 30}));
    }

    void gesturesMergeIntoOneStep()
    {
        HistoryFixture f;
        const uint64_t slider = f.history.NewGesture();
        for (int alpha = 250; alpha >= 100; alpha -= 10) {
            f.Bitmap(1)->SetMasterAlpha(alpha);
            f.history.Commit(PageEdit::Opacity, slider);
        }
        const uint64_t second = f.history.NewGesture();
        f.Bitmap(1)->SetMasterAlpha(40);
        f.history.Commit(PageEdit::Opacity, second);
        f.Drag({30, 30}, {40, 40}, 6, PageEdit::Move);
        f.Drag({40, 40}, {50, 50}, 6, PageEdit::Move);

        f.history.Undo();
        QCOMPARE(f.Layer(2)->Location(), (FloatRect {30, 30, 70, 50}));
        f.history.Undo();
        QCOMPARE(f.Layer(2)->Location(), (FloatRect {20, 20, 60, 40}));
        f.history.Undo();
        QCOMPARE(f.Bitmap(1)->MasterAlpha(), 100);
        f.history.Undo();
        QCOMPARE(f.Bitmap(1)->MasterAlpha(), 255);
        QVERIFY(!f.history.CanUndo());
    }

    void nothingChangedIsNoStep()
    {
        HistoryFixture f;
        QVERIFY(!f.history.Commit(PageEdit::Move));
        f.Drag({30, 30}, {30, 30}, 2, PageEdit::Move);
        PickLayer(f.page, f.Layer(0));
        QVERIFY(!f.history.Commit(PageEdit::Locks));
        QVERIFY(!f.history.CanUndo());
    }

    void undoneClipLayerLeavesTheBandOnAPageLayer()
    {
        HistoryFixture f;
        TBitmapLayer* clip = AddClipLayer(f.page, Filled(6, 6, 0xFF00FF00u), Filled(6, 6, 0xFFFFFFFFu));
        f.Band(clip);
        f.history.Commit(PageEdit::ClipLayer);
        f.history.Undo();
        QCOMPARE(f.page.composition.Count(), 4); // three layers and the band
        QCOMPARE(f.page.selectedLayer, f.layers[2]);
        QCOMPARE(f.page.selectedRow, f.page.rows[2].get());
        QCOMPARE(PageBand(f.page)->ChildLayer(), f.layers[2]);
        QCOMPARE(f.page.composition.At(3), f.page.band);
        f.history.Redo();
        QCOMPARE(f.page.composition.IndexOf(clip), 3);
        QCOMPARE(f.page.composition.At(4), f.page.band);
    }

    // A new page undone brings back the edited page, its own layers and its
    // edits, which undo then takes back one by one; redo goes forward again.
    void newPageIsAStep()
    {
        HistoryFixture f;
        f.Drag({30, 30}, {70, 50}, 3, PageEdit::Move);
        ToggleRowEye(f.page, *f.page.rows[0]);
        f.history.Commit(PageEdit::Visibility);
        const QString edited = f.Now();
        const std::vector<const PositionedLayer*> firstLayers = f.layers;

        f.Build(0xFF998877u);
        const QString second = Describe(f.page, f.layers);
        QCOMPARE(f.history.KeptPages(), 1);
        QCOMPARE(f.history.UndoText(), QStringLiteral("New Page"));

        QVERIFY(f.history.Undo());
        QCOMPARE(Describe(f.page, firstLayers), edited);
        QCOMPARE(f.page.composition.At(0), firstLayers[0]);
        QCOMPARE(f.page.sourceFiles, QStringList {QStringLiteral("ff102030.jpg")});
        QCOMPARE(f.history.UndoText(), PageEditName(PageEdit::Visibility));
        f.history.Undo();
        f.history.Undo();
        QCOMPARE(f.page.composition.At(2)->Location(), (FloatRect {20, 20, 60, 40}));
        QVERIFY(!f.history.CanUndo());

        f.history.Redo();
        f.history.Redo();
        QCOMPARE(Describe(f.page, firstLayers), edited);
        QCOMPARE(f.history.RedoText(), QStringLiteral("New Page"));
        f.history.Redo();
        QCOMPARE(Describe(f.page, f.layers), second);
        QVERIFY(!f.history.CanRedo());

        // An edit on the first page, come back to, ends the second page.
        f.history.Undo();
        ToggleRowLink(*f.page.rows[0]);
        f.history.Commit(PageEdit::Link);
        QVERIFY(!f.history.CanRedo());
        QCOMPARE(f.history.KeptPages(), 0);
    }

    // A layer whose bitmap a source can make again lets its pixels go while
    // its page is kept, counts as the source's bytes, and gets the same
    // pixels back when the page comes back. A bitmap set after the source
    // is not what the source makes, and stays.
    void keptPageLetsGoOfPixelsItsSourceMakes()
    {
        struct Source : BitmapSource {
            QImage picture;
            mutable int made = 0;
            QImage Make() const override
            {
                ++made;
                return picture.copy();
            }
            std::int64_t SizeInBytes() const override { return 100; }
        };
        HistoryFixture f;
        auto source = std::make_shared<Source>();
        source->picture = f.Bitmap(0)->Bitmap().copy();
        f.Bitmap(0)->SetBitmapSource(source);
        f.Bitmap(1)->SetBitmapSource(source);
        f.Bitmap(1)->SetBitmap(Filled(8, 4, 0xFF445566u));
        const QImage replaced = f.Bitmap(1)->Bitmap();
        auto* const withSource = f.Bitmap(0);
        auto* const withoutSource = f.Bitmap(1);

        f.Build(0xFF998877u);
        QVERIFY(withSource->BitmapReleased() && withSource->Bitmap().isNull());
        QVERIFY(!withoutSource->BitmapReleased());
        // The first page's canvas, two 8 x 4 bitmaps and the source.
        QCOMPARE(f.history.HeldBytes(), int64_t(480000 + 2 * 128 + 100));

        QVERIFY(f.history.Undo());
        QCOMPARE(f.page.composition.At(0), withSource);
        QCOMPARE(withSource->Bitmap(), source->picture);
        QCOMPARE(withoutSource->Bitmap(), replaced);
        QCOMPARE(source->made, 1);
        QVERIFY(f.history.Redo());
        QVERIFY(f.history.Undo());
        QCOMPARE(withSource->Bitmap(), source->picture);
        QCOMPARE(source->made, 2);
    }

    void keptPagesAreBounded_data()
    {
        QTest::addColumn<int64_t>("limit");
        QTest::addColumn<int>("kept");
        // One page holds a 400 x 300 canvas and three 8 x 4 bitmaps:
        // 480000 + 3 * 128 bytes.
        QTest::newRow("count bound") << PageHistory::kDefaultByteLimit << PageHistory::kKeptPages;
        QTest::newRow("bytes for two pages") << int64_t(2 * (480000 + 3 * 128)) << 2;
        QTest::newRow("bytes for less than a page") << int64_t(400000) << 0;
    }
    void keptPagesAreBounded()
    {
        QFETCH(int64_t, limit);
        QFETCH(int, kept);
        Page page;
        PageHistory history(page, limit);
        for (int i = 0; i < 7; ++i) {
            history.LeavePage();
            page.composition.SetCanvas(Filled(400, 300, 0xFF000000u + Color32(i)));
            for (int j = 0; j < 3; ++j)
                AttachLayer(page, std::make_unique<TBitmapLayer>(), true, false)->SetBitmap(Filled(8, 4, 0xFF0000FFu));
            history.PageBuilt();
            QVERIFY(history.HeldBytes() <= limit);
        }
        QCOMPARE(history.KeptPages(), kept);
        QCOMPARE(history.HeldBytes(), kept * int64_t(480000 + 3 * 128));
        for (int i = 0; i < kept; ++i)
            QVERIFY(history.Undo());
        QVERIFY(!history.CanUndo());
        QCOMPARE(page.composition.Canvas().pixel(0, 0), 0xFF000000u + QRgb(6 - kept));
    }

    // Refilled canvases are held by the steps; past the limit the shown
    // page's own steps go rather than the limit.
    void canvasStepsCountAgainstTheLimit()
    {
        Page page;
        PageHistory history(page, 3 * 480000);
        history.LeavePage();
        page.composition.SetCanvas(Filled(400, 300, 0xFF000000u));
        history.PageBuilt();
        for (int i = 1; i <= 3; ++i) {
            page.composition.SetCanvas(Filled(400, 300, 0xFF000000u + Color32(i)));
            history.Commit(PageEdit::BorderFill);
            QVERIFY(history.CanUndo());
        }
        QCOMPARE(history.HeldBytes(), int64_t(3 * 480000));
        page.composition.SetCanvas(Filled(400, 300, 0xFF0000FFu));
        history.Commit(PageEdit::BorderFill);
        QVERIFY(history.HeldBytes() <= 3 * 480000);
        QVERIFY(!history.CanUndo());
    }
};

QTEST_GUILESS_MAIN(TestPageHistory)
#include "tst_page_history.moc"
