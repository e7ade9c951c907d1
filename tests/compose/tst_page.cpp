/*
 * Checks that a page's layer stack and its list of rows stay in step. The helpers attach plainly
 * filled layers to a fresh Page; the slots then drop, pick, hide or clear through the page
 * functions and read back both sides, the layer's index in the composition and the row's tab
 * order. BuildPage leaves the last attached layer and its row selected, and several slots rely on
 * that starting point to tell a changed selection from an untouched one.
 */
#include "compose/page.h"

#include <QTest>

namespace {

// The location spans exactly the bitmap's size from the origin, so a 10 x 10 bitmap gets the edges
// 0, 0, 10, 10 and is not stretched.
std::unique_ptr<TBitmapLayer> MakeLayer(QSize size, Color32 fill = 0xFF336699u)
{
    auto layer = std::make_unique<TBitmapLayer>();
    QImage bitmap(size, kBitmapFormat);
    bitmap.fill(fill);
    layer->SetBitmap(bitmap);
    layer->SetLocation({0, 0, float(size.width()), float(size.height())});
    return layer;
}

// A page of n layers, each attached movable and not linked; returns them bottom up.
std::vector<TBitmapLayer*> BuildPage(Page& page, int n)
{
    // These pointers do not own anything: the unique_ptr goes to AttachLayer, so an entry is good
    // only until its layer is freed, for instance by ClearPage.
    std::vector<TBitmapLayer*> layers;
    for (int i = 0; i < n; ++i)
        layers.push_back(AttachLayer(page, MakeLayer(QSize(10 + i, 10)), true, false));
    return layers;
}

} // namespace

class TestPage : public QObject {
    Q_OBJECT
private slots:
    void threeLayersGiveThreeRows()
    {
        Page page;
        const auto layers = BuildPage(page, 3);
        // The size is compared first because the loop below indexes rows 0 to 2 without a check of
        // its own.
        QCOMPARE(page.rows.size(), size_t(3));
        for (int i = 0; i < 3; ++i) {
            const PageRow* row = page.rows[size_t(i)].get();
            // Numbers count from 1 while tab order and stack index count from 0.
            QCOMPARE(row->number, i + 1);
            QCOMPARE(RowTabOrder(page, row), i);
            QCOMPARE(LayerOfRow(page, row), layers[size_t(i)]);
            QCOMPARE(layers[size_t(i)]->Index(), i);
            QVERIFY(layers[size_t(i)]->Scaled());
            QCOMPARE(layers[size_t(i)]->Tag(), kMovableTag);
        }
        // Attaching a layer also selects it, so the third one is current although nothing was
        // picked.
        QCOMPARE(page.selectedRow, page.rows[2].get());
        QCOMPARE(page.selectedLayer, layers[2]);
        QCOMPARE(page.rowCounter, 3);
    }

    void freshRowFlags_data()
    {
        QTest::addColumn<bool>("movable");
        QTest::addColumn<bool>("linked");
        QTest::newRow("movable page layer") << true << false;
        QTest::newRow("sheet layer: tag 0, linked") << false << true;
    }
    void freshRowFlags()
    {
        QFETCH(bool, movable);
        QFETCH(bool, linked);
        Page page;
        TBitmapLayer* layer = AttachLayer(page, MakeLayer(QSize(80, 20)), movable, linked);
        // AttachLayer returns the layer but not its row; the new row is reached through the
        // selection it has just set.
        const PageRow& row = *page.selectedRow;
        QCOMPARE(layer->Tag(), movable ? kMovableTag : 0);
        QCOMPARE(row.tag, layer->Tag());
        // The drag lock is the inverse of movable: a layer attached as not movable gets tag 0 and
        // a locked row.
        QCOMPARE(row.draglock, !movable);
        QCOMPARE(row.resizelock, false);
        QCOMPARE(row.freeresize, false);
        QCOMPARE(row.linked, linked);
        QVERIFY(row.eyeOn);
        // 80 x 20 fitted into 36 x 26 keeps its proportions: 36 x 9.
        QCOMPARE(row.thumbnail.size(), QSize(36, 9));
    }

    void clearPageStartsNumberingAgain()
    {
        Page page;
        ClearPage(page); // an empty page: nothing to free
        QCOMPARE(page.composition.Count(), 0);
        QVERIFY(page.rows.empty());
        // Four rows are made first so that a row counter left running would show as number 5 on
        // the next attach.
        BuildPage(page, 4);
        ClearPage(page);
        QCOMPARE(page.composition.Count(), 0);
        QVERIFY(page.rows.empty());
        QCOMPARE(page.selectedRow, nullptr);
        QCOMPARE(page.selectedLayer, nullptr);
        QCOMPARE(page.band, nullptr);
        AttachLayer(page, MakeLayer(QSize(5, 5)), true, false);
        QCOMPARE(page.rows.front()->number, 1);
        // The caption is 29 spaces followed by the text, so the padding is part of what is
        // compared.
        QCOMPARE(RowCaption(1), QString(29, QLatin1Char(' ')) + "Layer 1");
    }

    void dropIndex_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("to");
        // Rows at tops 0, 30, 60, 90; the dropped row goes after every other
        // row whose top is strictly above its dropped top.
        QTest::newRow("fourth row up 40") << 4 << 3 << -40 << 2;
        // The dropped top is 90 - 61 = 29, and only the row at 0 lies strictly above it, which
        // gives index 1. With -40 the top is 50, and the rows at 0 and 30 give 2.
        QTest::newRow("fourth row up 61") << 4 << 3 << -61 << 1;
        QTest::newRow("first row down 31") << 4 << 0 << 31 << 1;
        // A top of 30 equals the neighbour's top and is not strictly below it, so the index stays
        // 0; one pixel more passes the neighbour.
        QTest::newRow("first row down 30 is a click") << 4 << 0 << 30 << 0;
        QTest::newRow("up 29 is a click") << 4 << 2 << -29 << 2;
        QTest::newRow("down 29 is a click") << 4 << 2 << 29 << 2;
        // Upwards a tie counts as passing: 60 - 30 = 30, the row at 30 is no longer strictly
        // above, and the index falls to 1.
        QTest::newRow("up 30 reaches the neighbour") << 4 << 2 << -30 << 1;
        QTest::newRow("no move") << 4 << 1 << 0 << 1;
        QTest::newRow("above the first row") << 4 << 2 << -500 << 0;
        // Index 3 is the last one: the three other rows are counted, never the dragged row itself.
        QTest::newRow("below the last row") << 4 << 1 << 500 << 3;
        QTest::newRow("single row") << 1 << 0 << 200 << 0;
    }
    void dropIndex()
    {
        QFETCH(int, rows);
        QFETCH(int, from);
        QFETCH(int, dy);
        QFETCH(int, to);
        QCOMPARE(RowDropIndex(rows, from, dy), to);
    }

    void dropMovesLayerAndRow()
    {
        Page page;
        const auto layers = BuildPage(page, 4);
        PageRow* dragged = page.rows[3].get();
        PageRow* selected = page.rows[1].get();
        // BuildPage left the row about to be dragged selected. Another one is selected here, so
        // that a drop which also selected its row would be noticed.
        page.selectedRow = selected;
        page.selectedLayer = layers[1];
        // The top row of the stack goes from 90 to 29, below the first row only, and so lands at
        // index 1.
        const RowDropResult result = DropRow(page, *dragged, -61);
        QVERIFY(!result.click);
        QCOMPARE(result.from, 3);
        QCOMPARE(result.to, 1);
        // Stack: 0, 3, 1, 2; the rows follow it and keep pointing at their layers.
        QCOMPARE(page.composition.At(1), layers[3]);
        QCOMPARE(page.composition.At(2), layers[1]);
        QCOMPARE(page.composition.At(3), layers[2]);
        for (const auto& row : page.rows)
            QCOMPARE(LayerOfRow(page, row.get())->Index(), RowTabOrder(page, row.get()));
        QCOMPARE(RowTabOrder(page, dragged), 1);
        QCOMPARE(LayerOfRow(page, dragged), layers[3]);
        // The row pointers taken before the drop still compare equal: reordering moves the row
        // objects about without making new ones.
        QCOMPARE(page.selectedRow, selected);
        QCOMPARE(page.selectedLayer, layers[1]);
    }

    void dropWithoutMoveSelects()
    {
        Page page;
        const auto layers = BuildPage(page, 3);
        PageRow* clicked = page.rows[0].get();
        // A movement of 12 does not reach a neighbour, so the drop counts as a click and selects
        // the row. The third row was selected before.
        const RowDropResult result = DropRow(page, *clicked, 12);
        QVERIFY(result.click);
        QCOMPARE(page.selectedRow, clicked);
        QCOMPARE(page.selectedLayer, layers[0]);
        QCOMPARE(page.composition.At(0), layers[0]);
    }

    void pickLayerFindsItsRow()
    {
        Page page;
        const auto layers = BuildPage(page, 3);
        // A hidden layer can still be picked through the function; visibility plays no part here.
        layers[1]->SetVisible(false);
        PickLayer(page, layers[1]);
        QCOMPARE(page.selectedLayer, layers[1]);
        QCOMPARE(page.selectedRow, page.rows[1].get());
        // Picking null keeps the earlier selection instead of clearing it.
        PickLayer(page, nullptr);
        QCOMPARE(page.selectedLayer, layers[1]);
    }

    void eyeHidesTheRowsLayer()
    {
        Page page;
        const auto layers = BuildPage(page, 2);
        PageRow& row = *page.rows[0];
        ToggleRowEye(page, row);
        QVERIFY(!row.eyeOn);
        QVERIFY(!layers[0]->Visible());
        QVERIFY(layers[1]->Visible());
        // Using the eye of the first row does not select it; the selection stays on the last
        // attached row.
        QCOMPARE(page.selectedRow, page.rows[1].get());
        ToggleRowEye(page, row);
        QVERIFY(layers[0]->Visible());
        ToggleRowLink(row);
        QVERIFY(row.linked);
    }

    void clipLayerLiesLeftOfTheCanvas()
    {
        Page page;
        QImage canvas(100, 80, kBitmapFormat);
        canvas.fill(0xFFFFFFFFu);
        page.composition.SetCanvas(canvas);
        BuildPage(page, 2);
        QImage colour(6, 4, kBitmapFormat);
        colour.fill(0xFF102030u);
        // A 3 x 2 mask stretched to 6 x 4: left column pair white, middle
        // grey 128, right pair pure green (intensity 173, worked by hand).
        QImage mask(3, 2, kBitmapFormat);
        for (int y = 0; y < 2; ++y) {
            mask.setPixel(0, y, 0xFFFFFFFFu);
            mask.setPixel(1, y, 0xFF808080u);
            mask.setPixel(2, y, 0xFF00FF00u);
        }
        TBitmapLayer* clip = AddClipLayer(page, colour, mask);
        QCOMPARE(page.selectedLayer, clip);
        QCOMPARE(page.selectedRow, page.rows.back().get());
        QCOMPARE(clip->Tag(), kMovableTag);
        QVERIFY(!page.selectedRow->draglock);
        // The clip is as wide as the colour image, 6, and its right edge sits at canvas x 0, so it
        // runs from -6 to 0.
        QCOMPARE(clip->Location(), (FloatRect {-6, 0, 0, 4}));
        QVERIFY(clip->Location().right <= 0);
        QCOMPARE(clip->Mode(), DrawMode::Blend);
        QCOMPARE(clip->Filter(), StretchFilter::Linear);
        const QImage& bitmap = clip->Bitmap();
        // The mask's intensity becomes the alpha and the colour stays as it was: white gives 0xFF,
        // grey 128 gives 0x80 and green 173 gives 0xAD. Column 2 of 6 reads mask column 1, column
        // 5 reads mask column 2.
        QCOMPARE(bitmap.pixel(0, 0), 0xFF102030u);
        QCOMPARE(bitmap.pixel(2, 3), 0x80102030u);
        QCOMPARE(bitmap.pixel(5, 1), 0xAD102030u);
    }
};

QTEST_MAIN(TestPage)
#include "tst_page.moc"
