// Handlers of the output commands: "Save as..." with the quality gauge, and
// the view's context menu with "Set Wallpaper" and "To Clipboard". Each one
// hides the selection band while it flattens the page and shows it again
// whether or not the command succeeds.

#include "app/Unit1.h"

#include "app/busy_cursor.h"
#include "output/flatten.h"
#include "output/jpeg_save.h"
#include "output/pdf_writer.h"
#include "platform/clipboard.h"
#include "platform/desktop_wallpaper.h"
#include "platform/screen_size.h"
#include "platform/user_registry.h"
#include "platform/wallpaper.h"
#include "platform/wallpaper_geometry.h"
#include "raster/picture_file.h"
#include "widgets/ImgView.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSlider>

#include <exception>

// The label only mirrors the gauge, so a value of 85 shows as "85%". SavePageAs and SavePagePdf
// read GaugeBar1 itself at the moment they write.
void TForm1::GaugeBar1Change()
{
    Label5->setText(QString::number(GaugeBar1->value()) + QLatin1Char('%'));
}

void TForm1::SpeedButton3Click()
{
    if (m_page.composition.CanvasEmpty())
        return;
    // QFileDialog has no call that clears a name already typed: its own
    // dialog keeps the name in this line edit (a native one starts empty).
    if (auto* name = sa->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    // The dialog adds the default extension "jpg" to a name typed without
    // one; the command goes on in saFileSelected once a name is accepted,
    // which asks before an existing file is replaced. Cancel ends it here.
    connect(sa, &QFileDialog::fileSelected, this, &TForm1::saFileSelected, Qt::UniqueConnection);
    // open() returns at once and the rest of the command runs from the fileSelected signal. The
    // connection above is made on each press; Qt::UniqueConnection keeps a second press from
    // running saFileSelected twice for one file.
    sa->open();
}

// The page is tested again here because the dialog does not block this function's caller: the
// canvas may have become empty since the button was pressed.
void TForm1::saFileSelected(const QString& file)
{
    if (file.isEmpty() || m_page.composition.CanvasEmpty())
        return;
    // The lambda holds its own copy of the name, since WriteChosenFile may run it only after this
    // function has returned.
    WriteChosenFile(file, [this, file] { SavePageAs(file); });
}

// Shared by the JPEG and PDF commands. It runs write at once for a new file, later if the user
// agrees to replace an existing one, and not at all if the file is one the page is made from.
void TForm1::WriteChosenFile(const QString& file, const std::function<void()>& write)
{
    if (!QFileInfo::exists(file)) {
        write();
        return;
    }
    // The same file under another name (a link, another letter case on a
    // camera card) is still the photo.
    QStringList sources = m_page.sourceFiles;
    // The border's pattern picture is kept apart from the page's photos, so it has to join the
    // list to be protected as well.
    if (!m_patternFile.isEmpty())
        sources.append(m_patternFile);
    // This check comes before the question, so a file found to be a source is refused outright and
    // no answer can replace it.
    for (const QString& source : sources) {
        if (IsSameFile(file, source)) {
            const QString shown = QDir::toNativeSeparators(file);
            // When QFileInfo holds both paths to be equal, one name is enough; otherwise the
            // message gives both, so the user can tell which source the chosen name leads to.
            ShowError(QFileInfo(file) == QFileInfo(source)
                    ? QStringLiteral("The page was not saved: %1 is a file the page is made from.").arg(shown)
                    : QStringLiteral("The page was not saved: %1 is %2 under another name, a file the page is made "
                                     "from.")
                          .arg(shown, QDir::toNativeSeparators(source)));
            return;
        }
    }
    // The box is opened without blocking and outlives this function, so it lives on the heap and
    // deletes itself on closing.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Fotavel"),
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(file)),
        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("replaceBox"));
    // Pressing Enter without choosing keeps the existing file.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda copies write, whose original belongs to the caller. The canvas is tested once
    // more because the page may have changed while the question was open.
    connect(box, &QMessageBox::finished, this, [this, write](int answer) {
        if (answer == QMessageBox::Yes && !m_page.composition.CanvasEmpty())
            write();
    });
    box->open();
}

void TForm1::SavePageAs(const QString& file)
{
    try {
        // Declared outside the inner block so that it survives it: the busy cursor and the hidden
        // band are both undone before an error message opens.
        SaveResult result;
        {
            const BusyCursor busy;
            const HiddenLayer hidden(m_page.band);
            result = SavePageJpeg(m_page.composition, GaugeBar1->value(), file);
        }
        // Called after the band is shown again, and also when the result reports an error.
        ImgView->Changed();
        if (!result.ok())
            ShowError(result.error);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The page could not be saved: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Brings the menu's entries in line with the page. The commands test for an empty canvas
// themselves too, so they don't depend on this having run.
void TForm1::PopupMenu1Popup()
{
    const bool hasPage = !m_page.composition.CanvasEmpty();
    oclipboard1->menuAction()->setEnabled(hasPage);
    oclipboard1->setEnabled(hasPage);
    Setwallpaper1->setEnabled(hasPage);
    SaveasPDF1->setEnabled(hasPage);
    Print1->setEnabled(hasPage);
    UpdateUndoActions();
}

// Follows the same course as "Save as..." with its own dialog, and ends in the same
// WriteChosenFile checks.
void TForm1::SaveasPDF1Click()
{
    if (m_page.composition.CanvasEmpty())
        return;
    if (auto* name = pd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    connect(pd, &QFileDialog::fileSelected, this, &TForm1::PdfFileSelected, Qt::UniqueConnection);
    pd->open();
}

void TForm1::PdfFileSelected(const QString& file)
{
    if (file.isEmpty() || m_page.composition.CanvasEmpty())
        return;
    WriteChosenFile(file, [this, file] { SavePagePdf(file); });
}

// The page's JPEG at the quality of "Save as...", embedded as it is.
void TForm1::SavePagePdf(const QString& file)
{
    try {
        SaveResult result;
        {
            const BusyCursor busy;
            const HiddenLayer hidden(m_page.band);
            // PdfPageOf is evaluated inside this block, so the page is taken while the band is
            // hidden. The list holds one page.
            result = WritePdf({PdfPageOf(m_page.composition, GaugeBar1->value())}, PdfPaper::Page, file);
        }
        ImgView->Changed();
        if (!result.ok())
            ShowError(result.error);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The page could not be saved: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Unlike the save dialogs, exec() waits here for the answer, so the printer can live on the stack.
// The orientation is set first so that the dialog starts from it.
void TForm1::Print1Click()
{
    if (m_page.composition.CanvasEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintPage(printer);
}

void TForm1::PreparePrinter(QPrinter& printer) const
{
    const QSize size = m_page.composition.CanvasSize();
    // A 3000 x 2000 page prints as landscape; a square one counts as portrait.
    printer.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TForm1::PrintPage(QPrinter& printer)
{
    if (m_page.composition.CanvasEmpty())
        return;
    try {
        const BusyCursor busy;
        QImage flat;
        {
            const HiddenLayer hidden(m_page.band);
            const QSize size = m_page.composition.CanvasSize();
            // The output size and the target rectangle both equal the canvas size, so the page is
            // flattened unscaled; fitting it to the paper is left to the painter.
            flat = FlattenComposition(m_page.composition, size, QRect(QPoint(0, 0), size));
        }
        ImgView->Changed();
        // Without full-page mode the painter's origin is the printable
        // area's top-left corner.
        const QSize area = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        // Scales up as well as down, keeping the proportions. A 3000 x 2000 page in a 4800 x 6600
        // area becomes 4800 x 3200, and the next line centres it at x 0, y 1700.
        const QSize fitted = flat.size().scaled(area, Qt::KeepAspectRatio);
        const QRect target(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
        QPainter painter;
        if (!painter.begin(&printer)) {
            ShowError(QStringLiteral("The page could not be printed: the printer did not start"));
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, flat);
        painter.end();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The page could not be printed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// This and the next four handlers differ only in the code they pass; SetWallpaper does the work.
void TForm1::Right1Click()
{
    SetWallpaper(kRightCode);
}

void TForm1::Auto1Click()
{
    SetWallpaper(kAutoCode);
}

void TForm1::iled1Click()
{
    SetWallpaper(kTiledCode);
}

void TForm1::Strectched1Click()
{
    SetWallpaper(kStretchedCode);
}

void TForm1::ile1Click()
{
    SetWallpaper(kCenteredCode);
}

void TForm1::SetWallpaper(const QString& code)
{
    if (m_page.composition.CanvasEmpty())
        return;
    try {
        const BusyCursor busy;
        QImage bitmap;
        {
            const HiddenLayer hidden(m_page.band);
            // The same code goes to the geometry here and to InstallWallpaper below, so the bitmap
            // is laid out for the mode that is then installed.
            const WallpaperGeometry geometry = ComputeWallpaperGeometry(
                code, m_page.composition.CanvasSize(), ScreenSizeInDevicePixels(ImgView->screen()));
            bitmap = FlattenComposition(m_page.composition, geometry.bitmapSize, geometry.destRect);
        }
        // Declared in the same scope as the reference that may bind to it, so it lives through the
        // InstallWallpaper call. A channel set in m_desktopChannel takes its place.
        SystemDesktopChannel system;
        DesktopChannel& channel = m_desktopChannel ? *m_desktopChannel : system;
        // An empty m_registryFile means the user's default registry file.
        const QString registry = m_registryFile.isEmpty() ? DefaultUserRegistryFile() : m_registryFile;
        const WallpaperOutcome outcome = InstallWallpaper(
            bitmap, code, registry, DetectDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), channel);
        ImgView->Changed();
        if (outcome.result != WallpaperOutcome::Result::Applied)
            ShowError(outcome.message);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The wallpaper could not be set: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Copies the page to the clipboard at full canvas size; the wallpaper itself is set by
// SetWallpaper.
void TForm1::Setwallpaper1Click()
{
    if (m_page.composition.CanvasEmpty())
        return;
    try {
        const HiddenLayer hidden(m_page.band);
        const QSize size = m_page.composition.CanvasSize();
        CopyImageToClipboard(FlattenComposition(m_page.composition, size, QRect(QPoint(0, 0), size)));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("The page could not be copied: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}
