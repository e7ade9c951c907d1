// Undo, redo, "Save as PDF..." and "Print..." on the main window, driven as a
// user drives them: mouse drags on the view, clicks on the rows' icons, file
// list clicks and the keyboard shortcuts.

#include "form_fixture.h"

#include "compose/movepanel.h"
#include "compose/rubberband_layer.h"
#include "output/jpeg_save.h"
#include "output/pdf_probe.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Per stack index (the band left out) the location, visibility and
// opacity; the number of row panels; the canvas size.
QString Describe(TForm1& form)
{
    const Page& page = form.CurrentPage();
    QString text;
    for (int i = 0; i < page.composition.Count(); ++i) {
        const PositionedLayer* layer = page.composition.At(i);
        if (layer == page.band)
            continue;
        const FloatRect r = layer->Location();
        text += QStringLiteral("%1,%2,%3,%4 v%5")
                    .arg(r.left)
                    .arg(r.top)
                    .arg(r.right)
                    .arg(r.bottom)
                    .arg(layer->Visible());
        if (const auto* b = dynamic_cast<const TBitmapLayer*>(layer))
            text += QStringLiteral(" a%1").arg(b->MasterAlpha());
        text += QLatin1Char('\n');
    }
    const int panels = int(form.layerspanel->findChildren<TMovePanel*>(QString(), Qt::FindDirectChildrenOnly).size());
    return text
        + QStringLiteral("panels %1 canvas %2x%3")
              .arg(panels)
              .arg(page.composition.CanvasSize().width())
              .arg(page.composition.CanvasSize().height());
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bounding box of the pixels that are not white in a picture.
QRect InkBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestHistoryForm : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<FormFixture> m_fixture;

    TForm1& Form() { return *m_fixture->form; }
    QWidget* Port() { return Form().ImgView->viewport(); }

    void Click(int file)
    {
        Form().FileListBox1->setCurrentRow(file);
        Form().FileListBox1Click();
        QVERIFY(!Form().CurrentPage().composition.CanvasEmpty());
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(Form().ImgView, key, modifiers); }
    // A drag of the selected layer's band by its middle, in five moves.
    void DragBand(QPoint by)
    {
        const QRectF band = Form().CurrentPage().band->TargetRect(Form().ImgView->Mapping());
        const QPoint from = band.center().toPoint();
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(Port(), from + by * i / 5);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, from + by);
    }
    ImageControl* Icon(const char* prefix, int k)
    {
        return m_fixture->Control<ImageControl>(qPrintable(QStringLiteral("%1%2").arg(prefix).arg(k)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(WriteTestJpeg(m_dir.filePath("a.jpg"), {300, 200}, Qt::darkBlue));
        QVERIFY(WriteTestJpeg(m_dir.filePath("b.jpg"), {150, 240}, Qt::darkRed));
    }
    void init()
    {
        m_fixture = std::make_unique<FormFixture>(m_dir.path(), true);
        Form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        Form().PSEdit1->SetValue(100);
    }
    void cleanup() { m_fixture.reset(); }

    // An hour of work is not lost by one stray click on a file name: the
    // new page undone brings back the edited page, and its edits go back
    // one by one; redo does them again.
    void strayClickIsUndone()
    {
        Click(0);
        const QString built = Describe(Form());
        DragBand({40, 30});
        const QString dragged = Describe(Form());
        QVERIFY(dragged != built);
        QTest::mouseClick(Icon("eyeyey", 1), Qt::LeftButton);
        const QString edited = Describe(Form());
        QVERIFY(edited != dragged);

        Click(1);
        QVERIFY(Describe(Form()) != edited);
        QVERIFY(Form().Undo1->isEnabled());
        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Describe(Form()), edited);
        QCOMPARE(static_cast<TRubberbandLayer*>(Form().CurrentPage().band)->ChildLayer(),
            Form().CurrentPage().selectedLayer);
        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Describe(Form()), dragged);
        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Describe(Form()), built);
        QVERIFY(!Form().Undo1->isEnabled());

        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Describe(Form()), dragged);
        Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Describe(Form()), edited);
        QCOMPARE(Form().Redo1->text(), QStringLiteral("Redo New Page"));
    }

    // A sheet and a calendar page are new pages as a file click is: undone,
    // the photo page comes back as it was edited.
    void sheetAndCalendarAreSteps_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("two-up sheet") << "SpeedButton8";
        QTest::newRow("2 x 2 sheet") << "SpeedButton1";
        QTest::newRow("Making") << "SpeedButton9";
    }
    void sheetAndCalendarAreSteps()
    {
        QFETCH(QString, button);
        Click(0);
        QTest::mouseClick(Icon("eyeyey", 1), Qt::LeftButton);
        const QString edited = Describe(Form());
        QTest::mouseClick(m_fixture->Control<QToolButton>(qPrintable(button)), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!Form().SheetBuilding(), 20000);
        QVERIFY(Describe(Form()) != edited);
        QCOMPARE(Form().Undo1->text(), QStringLiteral("Undo New Page"));
        Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Describe(Form()), edited);
    }

    // One opening of the opacity slider is one step however many values it
    // passes through; the popup menu's entries take it back and redo it.
    void opacitySliderIsOneStep()
    {
        Click(0);
        Form().PSEdit2->ButtonClick();
        for (int alpha = 240; alpha >= 60; alpha -= 20)
            Form().PSEdit2->SetValue(alpha);
        for (QWidget* popup : QApplication::topLevelWidgets())
            if (popup->inherits("TPSEditForm"))
                popup->close();
        const auto* layer = dynamic_cast<const TBitmapLayer*>(Form().CurrentPage().selectedLayer);
        QVERIFY(layer);
        QCOMPARE(layer->MasterAlpha(), 60);
        QCOMPARE(Form().Undo1->text(), QStringLiteral("Undo Opacity"));
        Form().Undo1->trigger();
        QCOMPARE(layer->MasterAlpha(), 255);
        QCOMPARE(Form().PSEdit2->Value(), 255);
        QVERIFY2(!Form().Undo1->isEnabled(), "the slider's values were one step");
        Form().Redo1->trigger();
        QCOMPARE(layer->MasterAlpha(), 60);
    }

    void popupMenuEntries()
    {
        const QList<QAction*> actions = Form().PopupMenu1->actions();
        for (QAction* action : {Form().Undo1, Form().Redo1, Form().SaveasPDF1, Form().Print1})
            QVERIFY(actions.contains(action));
        QCOMPARE(Form().Undo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(Form().Redo1->shortcuts(),
            (QList<QKeySequence> {
                QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
        QCOMPARE(Form().Print1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        Form().PopupMenu1Popup();
        QVERIFY(!Form().SaveasPDF1->isEnabled());
        QVERIFY(!Form().Print1->isEnabled());
        QVERIFY(!Form().Undo1->isEnabled());
        Click(0);
        Form().PopupMenu1Popup();
        QVERIFY(Form().SaveasPDF1->isEnabled());
        QVERIFY(Form().Print1->isEnabled());
    }

    // The PDF holds the page at 300 dpi, its picture the very JPEG "Save
    // as..." writes at the same quality, without the selection band.
    void saveAsPdf()
    {
        Click(0);
        const QSize canvas = Form().CurrentPage().composition.CanvasSize();
        QTemporaryDir out;
        Form().saFileSelected(out.filePath("page.jpg"));
        Form().PdfFileSelected(out.filePath("page.pdf"));
        const PdfProbe probe = ProbePdf(out.filePath("page.pdf"));
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.pages, 1);
        QVERIFY(std::abs(probe.pageSizes.front().width() - canvas.width() * 72.0 / 300) < 0.01);
        QVERIFY(std::abs(probe.pageSizes.front().height() - canvas.height() * 72.0 / 300) < 0.01);
        QCOMPARE(probe.images.front().pixels, canvas);
        QCOMPARE(probe.images.front().encoding, QStringLiteral("jpeg"));
        QVERIFY(probe.jpegs.front() == ReadBytes(out.filePath("page.jpg")));
        QVERIFY(Form().CurrentPage().band->Visible());
    }

    // The photo the page is made from is never replaced by its PDF.
    void pdfNeverReplacesThePhoto()
    {
        Click(0);
        const QByteArray photo = ReadBytes(m_dir.filePath("a.jpg"));
        Form().PdfFileSelected(m_dir.filePath("a.jpg"));
        auto* box = Form().findChild<QMessageBox*>(QStringLiteral("errorBox"));
        QVERIFY(box);
        QVERIFY2(box->text().contains(QStringLiteral("made from")), qPrintable(box->text()));
        delete box;
        QCOMPARE(ReadBytes(m_dir.filePath("a.jpg")), photo);
    }

    // Printed to a PDF printer on A4 with 20 mm margins, the page is turned
    // to its shape and fills the printable area one way, inside the margins.
    void printFitsThePaper_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("wide page") << 0 << true;
        QTest::newRow("tall page") << 1 << false;
    }
    void printFitsThePaper()
    {
        QFETCH(int, file);
        QFETCH(bool, landscape);
        // A black border, so the whole page shows dark on the white paper.
        Form().Panel10->SetColor(Qt::black);
        Form().RadioButton1->setChecked(true);
        Click(file);
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("print.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        Form().PreparePrinter(printer);
        Form().PrintPage(printer);

        const PdfProbe probe = ProbePdf(out.filePath("print.pdf"));
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.pages, 1);
        const QSizeF a4 = landscape ? QSizeF(842, 595) : QSizeF(595, 842);
        QVERIFY(std::abs(probe.pageSizes.front().width() - a4.width()) < 1);
        QVERIFY(std::abs(probe.pageSizes.front().height() - a4.height()) < 1);

        // At 72 dpi a point is a pixel; 20 mm is 56.7 pt.
        bool ok = false;
        RunTool(QStringLiteral("pdftoppm"),
            {"-r", "72", "-png", "-singlefile", out.filePath("print.pdf"), out.filePath("print")}, &ok);
        QVERIFY(ok);
        const QImage sheet(out.filePath("print.png"));
        QVERIFY(!sheet.isNull());
        const QRect ink = InkBox(sheet);
        const QRect room = QRect(QPoint(0, 0), sheet.size()).adjusted(56, 56, -56, -56);
        QVERIFY2(room.adjusted(-1, -1, 1, 1).contains(ink),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        const bool fillsWidth = std::abs(ink.width() - room.width()) <= 2;
        const bool fillsHeight = std::abs(ink.height() - room.height()) <= 2;
        QVERIFY(fillsWidth || fillsHeight);
        const QSize canvas = Form().CurrentPage().composition.CanvasSize();
        QVERIFY(std::abs(double(ink.width()) / ink.height() - double(canvas.width()) / canvas.height()) < 0.03);
    }
};

QTEST_MAIN(TestHistoryForm)
#include "tst_history_form.moc"
