// The main window: its start-up sequence, the discovery of frame and title
// files, the splash on the empty view and the wiring of every event to its
// handler. The controls are built in Unit1_controls.cpp.

#include "app/Unit1.h"

#include "pages/resource_folders.h"
#include "raster/fonts.h"
#include "raster/picture_loader.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/file_lists.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Splash
constexpr int kSplashFontPoints = 22;
constexpr QPoint kSplashTextAt {80, 19};
// The value must go through QColor::fromRgba: the QColor constructor that takes a QRgb ignores the
// alpha and would make the text solid.
constexpr QRgb kSplashTextColor = 0x6633FFFF; // alpha $66 over red $33, green $FF, blue $FF
// The icon is drawn after the text, which starts at x = 80, so an icon wider than 40 pixels would
// cover the first letters.
constexpr QPoint kSplashIconAt {40, 22};
const QString kSplashText = QStringLiteral("Fotavel 2");

} // namespace

// A null control, one without the property and one tagged 0 all give 0, so 0 cannot tell them
// apart.
int ControlTag(const QObject* control)
{
    return control != nullptr ? control->property("tag").toInt() : 0;
}

// Undoes the joining of name and path in DiscoverResources. The cut is at the first separator, so
// the path may contain another one but the name may not. An item without a separator gives a null
// string.
QString TForm1::ResourceItemPath(const QString& item)
{
    const qsizetype at = item.indexOf(kResourceSeparator);
    return at < 0 ? QString() : item.mid(at + kResourceSeparator.size());
}

// The controls must exist before ConnectHandlers uses them as senders. FormCreate comes after the
// connections, so signals from the start values it sets already reach their handlers.
TForm1::TForm1(QWidget* parent, QDate today)
    : QWidget(parent)
    , m_startDate(today)
{
    LoadApplicationFonts();
    CreateControls();
    ConnectHandlers();
    CreateShortcuts();
    HookLayerStack();
    FormCreate();
    setAcceptDrops(true);
    ImgView->setFocus();
}

TForm1::~TForm1()
{
    // This has to happen in the destructor's body, where the child widgets still exist; the
    // QWidget base deletes them later.
    FormDestroy();
}

// Call it once only: a second call would connect everything again and each event would run its
// handler twice.
void TForm1::ConnectHandlers()
{
    // The folder controls are linked: drive -> directory -> file list.
    connect(DriveComboBox1, &DriveComboBox::DriveChanged, DirectoryListBox2, &DirectoryListBox::SetDirectory);
    // DiscoverResources sets the file list's directory directly and so bypasses this link: the
    // directory list and the drive box stay where they are during its scan.
    connect(DirectoryListBox2, &DirectoryListBox::DirectoryChanged, this, [this](const QString& directory) {
        FileListBox1->SetDirectory(directory);
        DriveComboBox1->ShowDriveOf(directory);
    });

    // The member ImgView hides the class of the same name inside the form, hence the leading ::
    // for the class.
    connect(ImgView, &::ImgView::PaintStage, this, &TForm1::ImgViewPaintStage);
    connect(ImgView, &::ImgView::MouseDown, this, &TForm1::ImgViewMouseDown);
    connect(ImgView, &::ImgView::MouseUp, this, &TForm1::ImgViewMouseUp);
    connect(ImgView, &::ImgView::MouseWheel, this, &TForm1::ImgViewMouseWheel);

    // A check box's click handler also runs when code changes its state.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    // toggled is emitted only on a real change, so setting a box to the state it already has runs
    // no handler.
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm1::CheckBox3Click);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm1::CheckBox5Click);
    connect(CheckBox6, &QCheckBox::toggled, this, &TForm1::CheckBox6Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TForm1::CheckBox4Click);

    connect(PSEdit1, &TPSEdit::changed, this, &TForm1::PSEdit1Change);
    connect(PSEdit1, &TPSEdit::clicked, this, &TForm1::PSEdit1Click);
    connect(PSEdit1, &TPSEdit::doubleClicked, this, &TForm1::PSEdit1DblClick);
    connect(PSEdit2, &TPSEdit::changed, this, &TForm1::PSEdit2Change);

    // The three buttons share one handler, which is told which was clicked. The pointer is
    // captured by value because the loop variable is gone when the signal arrives.
    for (QToolButton* preset : {SpeedButton5, SpeedButton7, SpeedButton18}) {
        connect(preset, &QToolButton::clicked, this, [this, preset] { SpeedButton5Click(preset); });
    }
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);

    connect(Panel10, &Panel::Clicked, this, &TForm1::Panel9Click);
    // A radio button's click handler runs when it becomes checked, by the
    // user or by code.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool checked) {
        // toggled also reports the button being unchecked, which must not count as a click.
        if (checked) {
            RadioButton1Click();
        }
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            RadioButton2Click();
        }
    });
    connect(Image327, &ImageControl::Clicked, this, &TForm1::Image327Click);
    connect(FileListBox1, &FileListBox::Click, this, &TForm1::FileListBox1Click);

    connect(SpeedButton8, &QToolButton::clicked, this, &TForm1::SpeedButton8Click);
    for (QToolButton* sheet : {SpeedButton1, SpeedButton2, SpeedButton4}) {
        connect(sheet, &QToolButton::clicked, this, [this, sheet] { SpeedButton1Click(sheet); });
    }

    connect(SpeedButton9, &QToolButton::clicked, this, &TForm1::SpeedButton9Click);
    // Handler and button numbers differ here: SpeedButton12 runs SpeedButton10Click and
    // SpeedButton13 runs SpeedButton11Click. Follow the connection, not the name.
    connect(SpeedButton12, &QToolButton::clicked, this, &TForm1::SpeedButton10Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TForm1::SpeedButton11Click);
    for (Panel* swatch : {Panel22, Panel24, Panel25, Panel27, Panel28, Panel29, Panel34, Panel5, Panel50}) {
        connect(swatch, &Panel::Clicked, this, [this, swatch] { Panel22Click(swatch); });
    }

    connect(GaugeBar1, &QSlider::valueChanged, this, &TForm1::GaugeBar1Change);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    // aboutToShow comes before the menu is displayed, so what the handler changes in the actions
    // is visible in the same opening.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(Right1, &QAction::triggered, this, &TForm1::Right1Click);
    connect(Auto1, &QAction::triggered, this, &TForm1::Auto1Click);
    connect(iled1, &QAction::triggered, this, &TForm1::iled1Click);
    connect(Strectched1, &QAction::triggered, this, &TForm1::Strectched1Click);
    connect(ile1, &QAction::triggered, this, &TForm1::ile1Click);
    connect(Setwallpaper1, &QAction::triggered, this, &TForm1::Setwallpaper1Click);
    connect(SaveasPDF1, &QAction::triggered, this, &TForm1::SaveasPDF1Click);
    connect(Print1, &QAction::triggered, this, &TForm1::Print1Click);
    connect(Undo1, &QAction::triggered, this, &TForm1::Undo1Click);
    connect(Redo1, &QAction::triggered, this, &TForm1::Redo1Click);
    // One opening of the opacity slider is one step, however far it moves.
    connect(PSEdit2, &TPSEdit::buttonClicked, this, [this] { m_opacityGesture = m_history->NewGesture(); });
}

void TForm1::FormCreate()
{
    Calendar1->setSelectedDate(m_startDate);
    UpdateMonthLabels();
    m_holidays.SetYear(*con1, m_startDate.year());
    ShowHolidayList();
    PageControl1->setCurrentWidget(TabSheet2);
    m_page.rowCounter = 0;
    SelectLayer(nullptr);
    // The count is tested first so that stage 0 is not asked for in an empty list. Only a
    // background stage is replaced; any other kind is left alone.
    if (ImgView->StageCount() > 0 && ImgView->Stage(0) == ::ImgView::StageKind::Background) {
        ImgView->SetStage(0, ::ImgView::StageKind::Custom);
    }
    QFont bufferFont(kTextFontFamily);
    bufferFont.setBold(true);
    // ImgViewPaintStage copies this font and changes only the point size, so the splash takes its
    // family and weight from here.
    ImgView->BufferFont() = bufferFont;

    // A clip picture that does not load leaves the built-in clip; the frame
    // and title lists are filled all the same.
    QString error;
    if (!LoadClipPicture(&error))
        ShowError(error);
    DiscoverResources();
    // The first entries can be selected only after DiscoverResources has filled the boxes; a box
    // that is still empty stays without a selection.
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    ComboBox3->setCurrentIndex(0);
}

void TForm1::FormDestroy()
{
    // From here on m_history is null. ClearPage must cope with that, and the opacity slider's
    // lambda, which uses the pointer untested, must not run any more.
    m_history.reset();
    ClearPage();
    // Members are destroyed before the QWidget base deletes the child widgets, so the view briefly
    // outlives them and must not keep a pointer to the composition.
    ImgView->SetComposition(nullptr);
}

// Returns false, with *error filled, only when a file is there but does not load. On true *error
// is untouched.
bool TForm1::LoadClipPicture(QString* error)
{
    const QDir folder(ClipPictureFolder(QDir::currentPath()));
    const QString colorPath = folder.filePath(QStringLiteral("rgb.jpg"));
    const QString maskPath = folder.filePath(QStringLiteral("alpha.jpg"));
    // One file without the other counts as none: with rgb.jpg but no alpha.jpg the built-in pair
    // stays and no error is reported.
    if (!QFileInfo(colorPath).isFile() || !QFileInfo(maskPath).isFile()) {
        return true;
    }
    // The picture loader picks the format by the file's extension. Both
    // pictures load before either replaces the built-in one, so colour and
    // mask always belong together.
    LoadedPicture pictures[2];
    const QString paths[2] = {colorPath, maskPath};
    for (int i = 0; i < 2; ++i) {
        pictures[i] = LoadPicture(paths[i]);
        // The two-argument arg fills both places in one pass, so a %1 or %2 inside the message or
        // the path is left as it is.
        if (!pictures[i].Ok()) {
            *error = QStringLiteral("%1\n\n%2").arg(pictures[i].error, QDir::toNativeSeparators(paths[i]));
            return false;
        }
    }
    Image323->SetBitmap(pictures[0].image);
    Image324->SetBitmap(pictures[1].image);
    return true;
}

// open() returns at once, so the caller carries on while the box is showing. The box therefore
// lives on the heap and deletes itself when closed.
void TForm1::ShowError(const QString& message)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Fotavel"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("errorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The file list reads each folder of ResourceFolders in turn, with the mask
// of the kind, and comes back to the start-up directory's photos.
void TForm1::DiscoverResources()
{
    const QString start = FileListBox1->Directory();
    auto items = [this, &start](ResourceKind kind, const QString& mask) {
        QStringList found;
        FileListBox1->SetMask(mask);
        // Nothing is merged: the same name in two folders gives two entries, which differ in their
        // paths.
        for (const QString& folder : ResourceFolders(kind, start)) {
            if (folder != FileListBox1->Directory())
                FileListBox1->SetDirectory(folder);
            for (int i = 0; i < FileListBox1->count(); ++i) {
                // FileName() takes no row and answers for the current one, so each row is made
                // current before it is read.
                FileListBox1->setCurrentRow(i);
                found << FileListBox1->currentItem()->text() + kResourceSeparator + FileListBox1->FileName();
            }
        }
        FileListBox1->SetDirectory(start);
        return found;
    };
    ComboBox2->addItems(items(ResourceKind::Titles, QStringLiteral("*.ttl")));
    const QStringList frames = items(ResourceKind::Frames, QStringLiteral("*.frm"));
    ComboBox1->addItems(frames);
    ComboBox3->addItems(frames);
    // Until this line the list still has the frame mask, although the scan has already returned it
    // to the start directory.
    FileListBox1->SetMask(kPhotoMask);
}

void TForm1::ImgViewPaintStage(QImage& buffer, int)
{
    // A copy, so the splash size does not change the view's own font.
    QFont font = ImgView->BufferFont();
    font.setPointSize(kSplashFontPoints);
    QPainter painter(&buffer);
    // The opaque black gives the translucent text a known ground: at alpha 102 of 255, or 0.4, the
    // colour 51, 255, 255 comes out as about 20, 102, 102.
    painter.fillRect(buffer.rect(), QColor::fromRgba(0xFF000000));
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor::fromRgba(kSplashTextColor));
    // The rectangle has the buffer's full size but starts at (80, 19), so it reaches past the
    // right and bottom edges and the buffer's edge, not the rectangle, cuts a long text.
    painter.drawText(
        QRect(kSplashTextAt, QSize(buffer.width(), buffer.height())), Qt::AlignLeft | Qt::AlignTop, kSplashText);
    // The icon is copied opaquely: its pixels read as RGB32 ignore alpha.
    const QImage& icon = Image322->Bitmap();
    if (!icon.isNull()) {
        // This QImage only wraps the icon's pixels without copying them, so the icon must stay
        // alive and unchanged during the call and must hold four bytes per pixel.
        painter.drawImage(kSplashIconAt,
            QImage(icon.constBits(), icon.width(), icon.height(), icon.bytesPerLine(), QImage::Format_RGB32));
    }
}
