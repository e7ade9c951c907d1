// The layer stack on the main window and the layers panel, driven through the
// real widgets: rows made by AttachLayer, ClearPage, the scroll-box sizing,
// row drags that restack the layers, the eye and link icons, presses on
// layers in the view and the clip layer.

#include "form_fixture.h"

#include "compose/movepanel.h"
#include "compose/page.h"
#include "compose/rubberband_layer.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/image_control.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Tests compare these with a row's Color(), so the highlight can be checked without rendering the
// panel.
const QColor kRowColour(0xE0, 0xE0, 0xE0);
const QColor kSelectedRowColour(0xC0, 0xA0, 0xA0); // $A0A0C0 read blue-green-red

// The bitmap's size and the layer's location are independent: BuildPage gives a 40 x 20 bitmap a
// 100 x 100 place, so it is drawn stretched. The caller owns the layer until it hands it to
// AttachLayer, after which tests keep plain pointers only.
std::unique_ptr<TBitmapLayer> SolidLayer(QSize size, Color32 colour, FloatRect location)
{
    auto layer = std::make_unique<TBitmapLayer>();
    QImage bitmap(size, kBitmapFormat);
    bitmap.fill(colour);
    layer->SetBitmap(bitmap);
    layer->SetLocation(location);
    return layer;
}

} // namespace

// Each test gets a fresh window from init(). BuildPage fills its page, the helpers press real
// widgets, and the checks then read both sides: the page (stack order, selection, band) and the
// panel (row order, colour, icons). Layer vectors count from 0 while row and icon names count from
// 1, so layers[2] belongs to Row(3).
class TestLayersPanel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built in init() and destroyed in cleanup(), so no window state passes from one test or data
    // row to the next. It is declared after m_dir, hence destroyed before the directory it was
    // given.
    std::unique_ptr<FormFixture> m_fixture;

    TForm1& Form() { return *m_fixture->form; }
    Page& ThePage() { return Form().CurrentPage(); }

    // Finds a row by object name, papapa1 for the first. The number follows the order of
    // attachment, not the place in the panel, so after a drag Row(1) is still the same panel,
    // possibly lower down. The result is null when there is no such row, which tests use to prove
    // that a row is gone.
    TMovePanel* Row(int k) { return m_fixture->Control<TMovePanel>(qPrintable(QStringLiteral("papapa%1").arg(k))); }
    // The prefix picks the icon, "eyeyey" for visibility or "lilili" for the link, and k is the
    // number of its row.
    ImageControl* Icon(const char* prefix, int k)
    {
        return m_fixture->Control<ImageControl>(qPrintable(QStringLiteral("%1%2").arg(prefix).arg(k)));
    }

    // A page as a builder makes it: a 600 x 400 canvas and n layers side by
    // side, 100 x 100 canvas pixels each, attached movable; then the window
    // selects the last one. Returns the layers bottom up.
    std::vector<TBitmapLayer*> BuildPage(int n, bool movable = true)
    {
        // Clearing first makes the names start again from 1, which Row() and Icon() rely on when a
        // test builds more than one page.
        Form().ClearPage();
        QImage canvas(600, 400, kBitmapFormat);
        canvas.fill(0xFFFFFFFFu);
        ThePage().composition.SetCanvas(canvas);
        std::vector<TBitmapLayer*> layers;
        for (int i = 0; i < n; ++i) {
            // Five layers to a line with 10 pixels between them: layer 0 spans x 10 to 110, layer
            // 1 spans 120 to 220, and layer 5 starts the next line at (10, 120). Layers don't
            // overlap, so a canvas point hits one at most.
            const float left = 10.0f + 110.0f * float(i % 5);
            const float top = 10.0f + 110.0f * float(i / 5);
            // The multiplier gives each layer its own colour. From the eighth layer the product
            // spills into the alpha byte (0x203040 * 8 = 0x1018200), but the OR with 0xFF000000
            // keeps each one opaque.
            layers.push_back(AttachLayer(ThePage(),
                SolidLayer(
                    QSize(40, 20), 0xFF000000u | Color32(0x203040 * (i + 1)), {left, top, left + 100, top + 100}),
                movable, false));
        }
        // AttachLayer works on the page alone; this call is what brings the window's panels,
        // colours and band up to date with it.
        Form().SelectLayer(ThePage().selectedLayer);
        return layers;
    }

    // The page's rows as the panel shows them, top to bottom.
    QList<TMovePanel*> PanelsTopDown()
    {
        // findChildren says nothing about positions on screen, so the rows are sorted by y.
        // Comparing this list with Row() shows that names and places agree.
        QList<TMovePanel*> panels = Form().layerspanel->findChildren<TMovePanel*>();
        std::sort(panels.begin(), panels.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return panels;
    }

    // A press, a move and a release dy pixels lower (higher when negative).
    // While the button is held the drag picture follows the pointer.
    void DragRow(TMovePanel* row, int dy)
    {
        // Half way down the 30-pixel row and right of both icons, the last of which ends at x =
        // 48.
        const QPoint press(150, 15);
        QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, press);
        // Integer division drops the fraction towards zero, so -61 gives -30. The expected
        // position below uses the same expression and stays exact for odd distances.
        QTest::mouseMove(row, press + QPoint(3, dy / 2));
        const auto* picture = Form().findChild<QLabel*>(QStringLiteral("rowDragPicture"));
        // A failed check returns from this helper only, not from the test that called it, and the
        // button is then never released. A caller that goes on to check the drop has to ask
        // currentTestFailed() first.
        QVERIFY(picture->isVisible());
        QCOMPARE(picture->pos(), row->pos() + QPoint(3, dy / 2));
        QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, press + QPoint(3, dy));
        QVERIFY(!picture->isVisible());
    }

    // A press on the view at a canvas point.
    void PressCanvas(QPointF canvasPoint)
    {
        // Going through CanvasToView keeps the press on the intended canvas point whatever the
        // view's zoom and scroll position. The events go to the viewport, the widget that receives
        // the mouse in a scroll area.
        const QPoint at = Form().ImgView->CanvasToView(canvasPoint).toPoint();
        QTest::mousePress(Form().ImgView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Form().ImgView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_dir.path(), true);
        // The layers panel is on this tab, and its sizes and positions are checked while it is
        // shown.
        Form().PageControl1->setCurrentWidget(Form().TabSheet1);
    }
    void cleanup() { m_fixture.reset(); }

    void threeLayersGiveThreeRows()
    {
        const auto layers = BuildPage(3);
        const QList<TMovePanel*> panels = PanelsTopDown();
        QCOMPARE(panels.size(), 3);
        // The panel lists the stack from the bottom up: the lowest layer, index 0, has the top row
        // at y = 0, and the last attached layer has the lowest row at y = 60.
        for (int i = 0; i < 3; ++i) {
            TMovePanel* row = Row(i + 1);
            QVERIFY(row);
            QCOMPARE(panels[i], row);
            QCOMPARE(row->TabOrder(), i);
            QCOMPARE(row->y(), i * 30);
            QCOMPARE(row->height(), 30);
            QCOMPARE(row->text(), QString(29, QLatin1Char(' ')) + QStringLiteral("Layer %1").arg(i + 1));
            QCOMPARE(ControlTag(row), kMovableTag);
            QVERIFY(!row->draglock());
            QVERIFY(!row->resizelock());
            QVERIFY(!row->freeresize());
            QCOMPARE(row->Color(), i == 2 ? kSelectedRowColour : kRowColour);
            QVERIFY(m_fixture->Control<ImageControl>(qPrintable(QStringLiteral("imimim%1").arg(i + 1))));
            QCOMPARE(ControlTag(Icon("eyeyey", i + 1)), 1);
            QCOMPARE(ControlTag(Icon("lilili", i + 1)), 0);
            QCOMPARE(Icon("eyeyey", i + 1)->geometry(), QRect(8, 6, 16, 16));
            QCOMPARE(Icon("lilili", i + 1)->geometry(), QRect(32, 6, 16, 16));
        }
        QCOMPARE(Icon("eyeyey", 1)->Bitmap(), Form().Bitmap32List1[1]);
        QCOMPARE(ThePage().selectedRow, ThePage().rows[2].get());
        QCOMPARE(ThePage().selectedLayer, layers[2]);
        QVERIFY(ThePage().band);
        // The layers take indexes 0 to 2, so the band lies above them all, at the place of the
        // selected layer.
        QCOMPARE(ThePage().band->Index(), 3);
        QCOMPARE(ThePage().band->Location(), layers[2]->Location());
        QVERIFY(Form().CheckBox1->isEnabled());
        QVERIFY(Form().CheckBox5->isChecked() == false);
    }

    // A builder clears and rebuilds the page headless; the window's next
    // SelectLayer drops the old rows' panels and numbers from 1 again.
    void headlessRebuildReplacesThePanels()
    {
        // Four rows first, so that two of them would be left over if the window kept old panels
        // when the page shrinks to two.
        BuildPage(4);
        ::ClearPage(ThePage());
        AttachLayer(ThePage(), SolidLayer(QSize(8, 8), 0xFF00FF00u, {0, 0, 50, 50}), true, false);
        // The last argument makes the row start linked, which the icon's tag of 1 confirms below.
        AttachLayer(ThePage(), SolidLayer(QSize(8, 8), 0xFF0000FFu, {60, 0, 110, 50}), false, true);
        Form().SelectLayer(ThePage().selectedLayer);
        const QList<TMovePanel*> panels = PanelsTopDown();
        QCOMPARE(panels.size(), 2);
        QCOMPARE(panels[0], Row(1));
        QCOMPARE(panels[1], Row(2));
        QVERIFY(!Row(3));
        QCOMPARE(ControlTag(Icon("lilili", 2)), 1);
        QCOMPARE(Row(2)->Color(), kSelectedRowColour);
        QCOMPARE(Row(1)->Color(), kRowColour);
    }

    // Layers attached with movable false start with their row locked and a tag of 0 instead of
    // kMovableTag. CheckBox2 shows the lock for the selected row, here the second.
    void sheetRowsStartDragLocked()
    {
        BuildPage(2, false);
        QVERIFY(Row(1)->draglock());
        QCOMPARE(ControlTag(Row(1)), 0);
        QVERIFY(Form().CheckBox2->isChecked());
    }

    void clearPage()
    {
        Form().ClearPage(); // on the empty page of start-up
        QVERIFY(Form().layerspanel->findChildren<TMovePanel*>().isEmpty());
        QCOMPARE(ThePage().composition.Count(), 0);
        for (QCheckBox* box :
            {Form().CheckBox1, Form().CheckBox2, Form().CheckBox3, Form().CheckBox5, Form().CheckBox6})
            QVERIFY(!box->isEnabled());

        // The same call on a filled page has to remove the rows, their icons, the layers and the
        // band, and leave no pointer to the band behind.
        BuildPage(4);
        Form().ClearPage();
        QVERIFY(Form().layerspanel->findChildren<TMovePanel*>().isEmpty());
        QVERIFY(Form().layerspanel->findChildren<ImageControl*>().isEmpty());
        QCOMPARE(ThePage().composition.Count(), 0); // the band went too
        QCOMPARE(ThePage().band, nullptr);
        QVERIFY(!Form().CheckBox3->isEnabled());
        // The caption must be "Layer 1", not "Layer 5": numbering restarts with the cleared page.
        BuildPage(1);
        QVERIFY(Row(1));
        QCOMPARE(Row(1)->text(), QString(29, QLatin1Char(' ')) + QStringLiteral("Layer 1"));
    }

    void scrollBoxSizing_data()
    {
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<bool>("scrolls");
        // Ten rows of 30 pixels make 300, more than the box's 200, so the bar has a range. Three
        // rows need just 90, and the panel is stretched to the box's 200.
        QTest::newRow("ten layers: 300 pixels, scrolls") << 10 << 300 << true;
        QTest::newRow("three layers fill the box") << 3 << 200 << false;
    }
    void scrollBoxSizing()
    {
        QFETCH(int, layers);
        QFETCH(int, panelHeight);
        QFETCH(bool, scrolls);
        Form().ScrollBox1->setFixedHeight(200);
        // The new fixed height reaches the box through the layout, so it is applied and waited for
        // before the rows are built.
        Form().layout()->activate();
        QTRY_COMPARE(Form().ScrollBox1->height(), 200);
        BuildPage(layers);
        QTRY_COMPARE(Form().layerspanel->height(), panelHeight);
        QCOMPARE(Form().ScrollBox1->verticalScrollBar()->maximum() > 0, scrolls);
    }

    // A tall calendar page whose rows the user scrolled down, then a photo
    // page built from the "Run" tab: back on this tab the panel fills the box
    // again and the new row is in sight, not scrolled away into empty panel.
    void aShortPageAfterAScrolledTallOneFillsTheBox()
    {
        QTemporaryDir photos;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(WriteTestJpeg(photos.filePath(name), {120, 90}, Qt::darkCyan));
        FileListBox* list = Form().FileListBox1;
        list->SetDirectory(photos.path());
        QTRY_COMPARE(list->count(), 3);
        QTabWidget* tabs = Form().PageControl1;
        QScrollBar* bar = Form().ScrollBox1->verticalScrollBar();

        QTest::mouseClick(Form().SpeedButton9, Qt::LeftButton);
        QCOMPARE(ThePage().rows.size(), std::size_t(42));
        // The scroll bar's range has to grow to the new rows (42 * 30 = 1260 pixels) first;
        // setValue clamps to the current range and would otherwise stop short of 300.
        QCoreApplication::processEvents();
        bar->setValue(300);
        QCoreApplication::processEvents();
        QCOMPARE(Form().layerspanel->y(), -300);

        // Leaving the tab hides the layers panel, so the short page is built while the panel is
        // out of sight and still scrolled.
        tabs->setCurrentWidget(Form().TabSheet2);
        QCoreApplication::processEvents();
        // With the first photo current, the click on the second one is a real change of row.
        list->setCurrentRow(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(ThePage().rows.size(), std::size_t(1));
        QCoreApplication::processEvents();
        tabs->setCurrentWidget(Form().TabSheet1);
        QWidget* viewport = Form().ScrollBox1->viewport();
        QTRY_COMPARE(Form().layerspanel->height(), viewport->height());
        QCOMPARE(bar->maximum(), 0);
        QCOMPARE(Form().layerspanel->y(), 0);
        // value(0) gives null for an empty list, so a missing row fails the check below instead of
        // reading out of range.
        const TMovePanel* row = PanelsTopDown().value(0);
        QVERIFY(row != nullptr);
        QVERIFY(viewport->rect().contains(row->mapTo(viewport, QPoint(0, 0))));
    }

    void rowDrag_data()
    {
        QTest::addColumn<int>("dragged"); // tab order of the dragged row, 4 rows
        QTest::addColumn<int>("dy");
        QTest::addColumn<QList<int>>("stack"); // the original indexes of the layers, bottom up, after the drop
        QTest::addColumn<bool>("click");
        // The expected places fit the row under the pointer at the drop. The press is 15 pixels
        // into the row, so the fourth row starts at 90 + 15 = 105; up 40 gives 65, inside the
        // third row, and up 61 gives 44, inside the second.
        QTest::newRow("fourth row up 40") << 3 << -40 << QList<int> {0, 1, 3, 2} << false;
        QTest::newRow("fourth row up 61") << 3 << -61 << QList<int> {0, 3, 1, 2} << false;
        QTest::newRow("first row down 31") << 0 << 31 << QList<int> {1, 0, 2, 3} << false;
        // The limit is one row height: 30 pixels still count as a click and select the row, while
        // 31 restack it.
        QTest::newRow("first row down 30: a click") << 0 << 30 << QList<int> {0, 1, 2, 3} << true;
        QTest::newRow("second row up 29: a click") << 1 << -29 << QList<int> {0, 1, 2, 3} << true;
        // A drop outside the rows goes to the nearest end: 75 - 300 lies above the panel and gives
        // place 0, and 45 + 400 lies below the rows and gives place 3.
        QTest::newRow("above the first row") << 2 << -300 << QList<int> {2, 0, 1, 3} << false;
        QTest::newRow("below the last row") << 1 << 400 << QList<int> {0, 2, 3, 1} << false;
    }
    void rowDrag()
    {
        QFETCH(int, dragged);
        QFETCH(int, dy);
        QFETCH(QList<int>, stack);
        QFETCH(bool, click);
        const auto layers = BuildPage(4);
        PositionedLayer* band = ThePage().band;
        const FloatRect bandBefore = band->Location();
        TMovePanel* row = Row(dragged + 1);
        DragRow(row, dy);
        // A failure inside DragRow doesn't end this function, so without this return the checks
        // below would run after an incomplete drag.
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(ThePage().composition.Count(), 5);
        // For {0, 3, 1, 2} and i = 1, layers[3] must be at index 1 of the composition, and its
        // row, Row(4), must have tab order 1 and y = 30.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(ThePage().composition.At(i), layers[size_t(stack[i])]);
            // Row k still shows layer k: its place is its layer's index.
            TMovePanel* panel = Row(stack[i] + 1);
            QCOMPARE(panel->TabOrder(), i);
            QTRY_COMPARE(panel->y(), i * 30);
        }
        QCOMPARE(ThePage().composition.At(4), band); // the band stays on top
        // The drag picture, as large as the row, is stored here once per press and stays after the
        // release, even when the press ends as a click.
        QCOMPARE(Form().ImageList2.size(), 1);
        QCOMPARE(Form().ImageList2.first().size(), row->size());
        if (click) {
            QCOMPARE(ThePage().selectedLayer, layers[size_t(dragged)]);
            QCOMPARE(row->Color(), kSelectedRowColour);
            QCOMPARE(Row(4)->Color(), dragged == 3 ? kSelectedRowColour : kRowColour);
            QCOMPARE(band->Location(), layers[size_t(dragged)]->Location());
        } else {
            // A restack leaves the selection and the band alone.
            QCOMPARE(ThePage().selectedLayer, layers[3]);
            QCOMPARE(Row(4)->Color(), kSelectedRowColour);
            QCOMPARE(band->Location(), bandBefore);
        }
    }

    // The release is 60 pixels below the press, far enough to restack with the left button. With
    // the right one the order and the selection stay, and no drag picture is made.
    void otherButtonsDoNotDrag()
    {
        const auto layers = BuildPage(3);
        TMovePanel* row = Row(1);
        QTest::mousePress(row, Qt::RightButton, Qt::NoModifier, QPoint(150, 15));
        QTest::mouseRelease(row, Qt::RightButton, Qt::NoModifier, QPoint(150, 75));
        QCOMPARE(ThePage().composition.At(0), layers[0]);
        QCOMPARE(ThePage().selectedLayer, layers[2]);
        QVERIFY(Form().ImageList2.isEmpty());
    }

    // Each icon keeps its state in several places that must change together: the tag, the bitmap
    // from Bitmap32List1, and the layer's visibility or the row's linked flag.
    void eyeAndLinkIcons()
    {
        const auto layers = BuildPage(3);
        const FloatRect bandBefore = ThePage().band->Location();
        QTest::mouseClick(Icon("eyeyey", 2), Qt::LeftButton);
        QVERIFY(!layers[1]->Visible());
        QCOMPARE(ControlTag(Icon("eyeyey", 2)), 0);
        QCOMPARE(Icon("eyeyey", 2)->Bitmap(), Form().Bitmap32List1[0]);
        QTest::mouseClick(Icon("lilili", 1), Qt::RightButton); // any button
        QCOMPARE(ControlTag(Icon("lilili", 1)), 1);
        QCOMPARE(Icon("lilili", 1)->Bitmap(), Form().Bitmap32List1[5]);
        QVERIFY(ThePage().rows[0]->linked);
        // Neither icon selects its row or moves the band.
        QCOMPARE(ThePage().selectedLayer, layers[2]);
        QCOMPARE(Row(3)->Color(), kSelectedRowColour);
        QCOMPARE(ThePage().band->Location(), bandBefore);
        // A second click toggles back, restoring both the layer and the first bitmap.
        QTest::mouseClick(Icon("eyeyey", 2), Qt::LeftButton);
        QVERIFY(layers[1]->Visible());
        QCOMPARE(Icon("eyeyey", 2)->Bitmap(), Form().Bitmap32List1[1]);
    }

    // Hiding a layer stops its drawing but not its selection: a press on its place still finds it,
    // and the row colours and the band follow.
    void pressOnAHiddenLayerSelectsIt()
    {
        const auto layers = BuildPage(3);
        QTest::mouseClick(Icon("eyeyey", 2), Qt::LeftButton);
        QVERIFY(!layers[1]->Visible());
        PressCanvas(QPointF(170, 60)); // the middle of layer 2, away from the band on layer 3
        QCOMPARE(ThePage().selectedLayer, layers[1]);
        QCOMPARE(ThePage().selectedRow, ThePage().rows[1].get());
        QCOMPARE(Row(2)->Color(), kSelectedRowColour);
        QCOMPARE(Row(3)->Color(), kRowColour);
        QCOMPARE(ThePage().band->Location(), layers[1]->Location());
        PressCanvas(QPointF(590, 390)); // the bare canvas: nothing changes
        QCOMPARE(ThePage().selectedLayer, layers[1]);
    }

    void hiddenLayerIsNotDrawn()
    {
        const auto layers = BuildPage(2);
        // The band would be drawn over the layer and could change the pixel read below.
        Form().SelectLayer(nullptr); // no band over the picture
        Form().ImgView->RenderBuffer();
        const QPoint inside = Form().ImgView->CanvasToView(QPointF(60, 60)).toPoint();
        // The layer has a single colour, so its pixel (0, 0) stands for the whole of it even after
        // stretching. The canvas point (60, 60) is the middle of the first layer.
        QCOMPARE(Form().ImgView->Buffer().pixel(inside), layers[0]->Bitmap().pixel(0, 0));
        QTest::mouseClick(Icon("eyeyey", 1), Qt::LeftButton);
        Form().ImgView->RenderBuffer();
        // With the layer hidden, the canvas's white shows through at the same point.
        QCOMPARE(Form().ImgView->Buffer().pixel(inside), 0xFFFFFFFFu);
    }

    // SpeedButton6 makes one layer from the pictures in Image323 and Image324 and selects it. The
    // mask is half the size of the colour picture, so this also covers a pair of unequal sizes.
    void clipLayer()
    {
        BuildPage(2);
        QImage colour(30, 20, kBitmapFormat);
        colour.fill(0xFF80C040u);
        QImage mask(15, 10, kBitmapFormat);
        mask.fill(0xFFFFFFFFu);
        Form().Image323->SetBitmap(colour);
        Form().Image324->SetBitmap(mask);
        Form().SpeedButton6->click();
        auto* clip = dynamic_cast<TBitmapLayer*>(ThePage().selectedLayer);
        QVERIFY(clip);
        QCOMPARE(clip->Index(), 2);
        QCOMPARE(clip->Tag(), kMovableTag);
        // The layer takes the colour picture's size, 30 x 20, not the mask's 15 x 10, and is moved
        // left by its own width so that its right edge is at 0.
        QCOMPARE(clip->Location(), (FloatRect {-30, 0, 0, 20}));
        QVERIFY(clip->Location().right <= 0); // entirely left of the canvas
        QCOMPARE(clip->Mode(), DrawMode::Blend);
        QVERIFY(Form().CheckBox5->isChecked()); // linear
        QVERIFY(!Row(3)->draglock());
        QCOMPARE(Row(3)->Color(), kSelectedRowColour);
        QCOMPARE(ThePage().band->Location(), clip->Location());
        QCOMPARE(ThePage().band->Index(), 3);
    }

    void selectionShowsTheLayersSettings()
    {
        const auto layers = BuildPage(2);
        // The values are set on the layer directly while the other one is selected, so the
        // controls can learn them only when the selection changes.
        layers[0]->SetMasterAlpha(100);
        layers[0]->SetFilter(StretchFilter::Linear);
        layers[0]->SetCropped(true);
        // A drag of 0 pixels is within the click limit, so it selects the row and leaves the stack
        // alone.
        DragRow(Row(1), 0);
        QCOMPARE(ThePage().selectedLayer, layers[0]);
        QCOMPARE(Form().PSEdit2->Value(), 100);
        QVERIFY(Form().CheckBox5->isChecked());
        QVERIFY(Form().CheckBox6->isChecked());
        // Selecting the untouched layer must bring back its own values, full alpha and both boxes
        // off, not keep those of the first.
        DragRow(Row(2), 0);
        QCOMPARE(Form().PSEdit2->Value(), 255);
        QVERIFY(!Form().CheckBox5->isChecked());
        QVERIFY(!Form().CheckBox6->isChecked());
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLayersPanel)
#include "tst_layers_panel.moc"
