// The main window's controls with their designer settings: the toolbar, the
// view, the three tabs, the dialogs and the popup menu, and the built-in
// pictures and glyphs they show.

#include "app/Unit1.h"

#include "calendar/SolnLun.h"
#include "calendar/calendar_layout.h"
#include "output/jpeg_save.h"
#include "pages/border.h"
#include "pages/photo_page.h"
#include "raster/builtin_pictures.h"
#include "raster/fonts.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/corner_note.h"
#include "widgets/file_lists.h"
#include "widgets/image_control.h"
#include "widgets/panel.h"
#include "widgets/resource_combo_box.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds the main window's widget tree and gives its controls their start values and built-in
// pictures. CreateControls drives it: window font, palette and size first, then toolbar and view
// on the left, the three tabs on the right, the dialogs and popup menu, and the pictures last. The
// order matters because later steps use members that earlier ones assign: the toolbar and view
// need Panel39 as parent, the popup menu is attached to ImgView, and the pictures go into controls
// from all the earlier steps. Qt parents own the widgets, so the members are plain pointers. No
// signal is connected here, so start values set in this code reach no handler of the window
// through it.
constexpr QPoint kFormPosition {286, 193};
constexpr QSize kFormSize {800, 600};
constexpr int kTitleBarAllowance = 40; // view pixels a window manager's frame may take above the window
// The tab pages are laid out for this width: the last flag check box on the Layers tab ends at 147
// + 17 = 164, and the month grid needs 169 plus two margins of 3, which is 175. A narrower strip
// would cut them off.
constexpr int kRightStripWidth = 185;
constexpr int kToolbarHeight = 26;
constexpr int kFormFontPoints = 8;
constexpr int kListFontPixels = 12;

// The window's colours, as red, green, blue.
const QColor kSilver(192, 192, 192);
const QColor kRunFrame(96, 48, 128); // purple frame of the "Run" tab
const QColor kRunHeader(128, 64, 160);
const QColor kCalendarFrame(0, 96, 96); // teal group of the "Calendar" tab
const QColor kCalendarHeader(0, 128, 128);
const QColor kToolbarCaption(64, 64, 96);
const QColor kReadoutYellow(255, 255, 0);

// Shared by ComboBox3 and ComboBox1. The items hold no kResourceSeparator, so ResourceItemPath
// returns an empty path for them.
const QStringList kFrameDesignerItems {QStringLiteral("Blank"), QStringLiteral("Hand crop.FRM"),
    QStringLiteral("Knife crop.FRM"), QStringLiteral("Soft crop.FRM")};
// The order is tied to TitleChoiceOf, which takes items 0 to 2 as the built-in pictures in
// Image325, Image326 and Image321. "Under.TTL" at index 2 gives Image321, so reordering this list
// alone would put a caption on the wrong picture.
const QStringList kTitleDesignerItems {
    QStringLiteral("Impact.TTL"), QStringLiteral("Hand.TTL"), QStringLiteral("Under.TTL")};

// Returns the same pointer with its own type, so a control can be created, named and assigned to
// its member in one expression. The name is read as Latin-1.
template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Stores the number as a dynamic property, which ControlTag reads back. A tag of 0 therefore reads
// the same as no tag at all.
void SetTag(QObject* control, int tag)
{
    control->setProperty("tag", tag);
}

// Coordinates are relative to the parent. Use it for children of a widget without a layout; a
// layout would move them again at its next pass.
void Place(QWidget* widget, int x, int y, int w, int h)
{
    widget->setGeometry(x, y, w, h);
}

// A flat button whose tag is always written, 0 when the caller gives none. Buttons with a caption
// turn the flat look off again afterwards.
QToolButton* SpeedButton(QWidget* parent, const char* name, int tag = 0)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus); // reached by Tab; a click leaves the focus where it is
    SetTag(button, tag);
    return button;
}

// A white, bold caption on a coloured ground. The height of 18 suits the tabs; the toolbar
// replaces it with a fixed size of its own. Captions that are not members stay unnamed and belong
// to their parent.
Panel* Header(const QString& caption, const QColor& color, QWidget* parent)
{
    auto* header = new Panel(caption, parent);
    header->SetColor(color);
    header->SetFontColor(Qt::white);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setFixedHeight(18);
    return header;
}

// The panel's colour is the stored setting itself: Panel22Click writes the chosen colour into the
// panel, and CalendarPanelColours reads it back for the page. There is no second copy to keep in
// step. The caller decides the size.
Panel* Swatch(QWidget* parent, const char* name, const QString& caption, const QColor& color)
{
    auto* swatch = Named(new Panel(caption, parent), name);
    swatch->SetColor(color);
    swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->setFocusPolicy(Qt::TabFocus);
    return swatch;
}

QFont HangulListFont()
{
    QFont font(kHangulFontFamily);
    // A size in pixels, not points, keeps the list rows from growing with the screen's dots per
    // inch.
    font.setPixelSize(kListFontPixels);
    return font;
}

// A spin box whose edit is a separate, named line edit: the up-down `ud1`
// with its buddy edit `xw`.
class BuddySpinBox : public QSpinBox {
public:
    BuddySpinBox(QLineEdit* buddy, QWidget* parent)
        : QSpinBox(parent)
    {
        // setLineEdit is protected in Qt's spin box, which is why a subclass exists. The spin box
        // becomes the edit's parent, so `xw` then moves, shows and is destroyed with `ud1`.
        setLineEdit(buddy);
    }
};

} // namespace

// Runs once per window: another run would allocate a second set of controls and overwrite the
// member pointers. m_startDate has to be set before, since CreateComponents hands it to the lunar
// converter.
void TForm1::CreateControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Fotavel"));
    const QScreen* display = screen();
    // Set on the window so that child controls inherit it, apart from those given a font of their
    // own, such as the file lists and the read-out in the view.
    setFont(ControlFace(kFormFontPoints, display->logicalDotsPerInchY(), display->devicePixelRatio()));
    // The design fixes the window's silver; its text is dark on it whatever
    // the desktop's palette (a dark one has light text). Controls that draw
    // their own ground (edits, lists, buttons) keep the desktop's pairs.
    QPalette p = palette();
    p.setColor(QPalette::Window, kSilver);
    p.setColor(QPalette::WindowText, ReadableTextOn(kSilver));
    setPalette(p);
    setAutoFillBackground(true);
    // The design's size as far as the screen allows: a 1920 x 1080 screen at
    // 200 % has 960 x 540 view pixels, less the desktop's panels, and the
    // window's title bar must fit too.
    const QSize room = display->availableGeometry().size() - QSize(0, kTitleBarAllowance);
    // The minimum is capped as well as the start size; otherwise it would force the window past a
    // small screen. Width and height are bounded separately: an available area of 960 x 540 leaves
    // room for 960 x 500, so the window becomes 800 x 500, while 1920 x 1040 gives the full 800 x
    // 600.
    setMinimumSize(kFormSize.boundedTo(room));
    resize(kFormSize.boundedTo(room));
    move(kFormPosition);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Assigned before the two calls below, because CreateToolbar and CreateView both read Panel39
    // as the parent of what they create.
    Panel39 = Named(new QWidget(this), "Panel39");
    auto* left = new QVBoxLayout(Panel39);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(CreateToolbar());
    CreateView();
    // The stretch gives the view all the height the toolbar leaves, and Panel39 likewise takes the
    // width beside the fixed strip. In an 800 x 600 window the view gets 615 x 574 pixels.
    left->addWidget(ImgView, 1);
    layout->addWidget(Panel39, 1);

    Panel1 = Named(new QWidget(this), "Panel1");
    Panel1->setFixedWidth(kRightStripWidth);
    auto* right = new QVBoxLayout(Panel1);
    right->setContentsMargins(0, 0, 0, 0);
    PageControl1 = Named(new QTabWidget(Panel1), "PageControl1");
    PageControl1->setFocusPolicy(Qt::TabFocus);
    PageControl1->setDocumentMode(true);
    // The tabs are drawn on the window's silver (the selected one) and on
    // button faces (the others): both grounds silver, whatever the desktop.
    PageControl1->tabBar()->setPalette(QPalette(kSilver));
    // The tab pages are created without a parent and become children of the tab widget here. The
    // order of these calls fixes the tab indexes: Layers 0, Run 1, Calendar 2.
    PageControl1->addTab(CreateLayersTab(), QStringLiteral("Layers"));
    PageControl1->addTab(CreateRunTab(), QStringLiteral("Run"));
    PageControl1->addTab(CreateCalendarTab(), QStringLiteral("Calendar"));
    right->addWidget(PageControl1);
    layout->addWidget(Panel1);

    CreateComponents();
    LoadBuiltinPictures();
}

// Needs all the controls named in its two tables to exist: the tables copy the member pointers as
// they are at this moment, and the loops use them without a null test. A control created later
// would have to be filled separately.
void TForm1::LoadBuiltinPictures()
{
    using namespace builtin;
    // Several of these controls are never shown and serve as storage for their picture.
    // SpeedButton9Click takes the clip's colour and mask from Image323 and Image324, and
    // TitleChoiceOf takes the title from one of three others, so replacing a bitmap here changes
    // the pages built from it.
    const std::pair<ImageControl*, const QString&> images[] = {
        {Image1, kFreeResizeIcon},
        {Image2, kPadlockIcon},
        {Image3, kMoveIcon},
        {Image8, kCropIcon},
        {Image7, kSmoothIcon},
        {layerspanel, kLayersBackground},
        {Image327, kPattern},
        {Image322, kSplashIcon},
        {Image323, kClipColor},
        {Image324, kClipMask},
        {Image4, kHandCropFrame},
        {Image5, kKnifeCropFrame},
        {Image6, kSoftCropFrame},
        {Image325, kImpactTitle},
        {Image326, kHandTitle},
        {Image321, kUnderTitle},
    };
    for (const auto& [control, path] : images) {
        control->SetBitmap(LoadBuiltinPicture(path));
    }

    const std::pair<QToolButton*, const QString&> glyphs[] = {
        {SpeedButton7, kFitWidthGlyph},
        {SpeedButton18, kFitHeightGlyph},
        {SpeedButton5, kHundredGlyph},
        {SpeedButton8, kTwoUpGlyph},
        {SpeedButton1, kGrid2Glyph},
        {SpeedButton2, kGrid4Glyph},
        {SpeedButton4, kGrid8Glyph},
        {SpeedButton12, kMonthBackGlyph},
        {SpeedButton13, kMonthForwardGlyph},
        {SpeedButton3, kSaveGlyph},
        {SpeedButton9, kMakingGlyph},
    };
    for (const auto& [button, path] : glyphs) {
        button->setIcon(QIcon(path));
    }

    // Indexes 2 to 4 are not used: blank like index 0.
    const QImage blank = LoadBuiltinPicture(kRowBlankIcon);
    // The position in the list is the icon's number, so the blanks between are needed: without
    // them the chain link would move from index 5 to index 2. They cost next to nothing, since
    // copies of a QImage share their pixels.
    Bitmap32List1 = {blank, LoadBuiltinPicture(kRowEyeIcon), blank, blank, blank, LoadBuiltinPicture(kRowLinkIcon)};
    setWindowIcon(QIcon(kSplashIcon));
}

// Two strips of fixed height with children at fixed pixel positions, then the scrolling layer
// list, which takes the remaining height. The page is returned without a parent, and the caller's
// addTab takes it over.
QWidget* TForm1::CreateLayersTab()
{
    TabSheet1 = Named(new QWidget, "TabSheet1");
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The lock flags of the selected layer's row.
    auto* flags = new QWidget(TabSheet1);
    flags->setFixedHeight(26);
    Image1 = Named(new ImageControl(flags), "Image1");
    // Icon and check box pairs repeat every 40 pixels: icons at 8, 48, 88 and 128, each box 19
    // pixels to the right of its icon.
    Place(Image1, 8, 5, 16, 16);
    CheckBox1 = Named(new QCheckBox(flags), "CheckBox1");
    Place(CheckBox1, 27, 5, 17, 17);
    CheckBox1->setToolTip(QStringLiteral("Free resize"));
    Image2 = Named(new ImageControl(flags), "Image2");
    Place(Image2, 48, 5, 16, 16);
    CheckBox2 = Named(new QCheckBox(flags), "CheckBox2");
    Place(CheckBox2, 67, 5, 17, 17);
    CheckBox2->setToolTip(QStringLiteral("Drag lock"));
    Image3 = Named(new ImageControl(flags), "Image3");
    Place(Image3, 88, 5, 16, 16);
    CheckBox3 = Named(new QCheckBox(flags), "CheckBox3");
    Place(CheckBox3, 107, 5, 17, 17);
    CheckBox3->setToolTip(QStringLiteral("Resizing allowed"));
    Image8 = Named(new ImageControl(flags), "Image8");
    Place(Image8, 128, 5, 16, 16);
    CheckBox6 = Named(new QCheckBox(flags), "CheckBox6");
    Place(CheckBox6, 147, 5, 17, 17);
    CheckBox6->setToolTip(QStringLiteral("Cropped"));
    // Of the four flag boxes this one alone starts disabled.
    CheckBox6->setEnabled(false);
    layout->addWidget(flags);

    // Zoom and opacity.
    auto* view = new QWidget(TabSheet1);
    view->setFixedHeight(54);
    Label2 = Named(new QLabel(QStringLiteral("Zoom:"), view), "Label2");
    Place(Label2, 4, 8, 36, 13);
    PSEdit1 = Named(new TPSEdit(view), "PSEdit1");
    Place(PSEdit1, 40, 4, 44, 21);
    // The range is set before the value, so the start zoom is never held against the control's
    // default range.
    PSEdit1->SetMin(kMinZoomPercent);
    PSEdit1->SetMax(kMaxZoomPercent);
    PSEdit1->SetValue(kStartZoomPercent);
    PSEdit1->SetSliderWidth(140);
    PSEdit1->SetCurveType(TPSCurveType::ctConcave);
    PSEdit1->SetCurveDepth(TPSCurveDepth::cdLow);
    PSEdit1->setReadOnly(true);
    // Room for numbers up to 999. A kMaxZoomPercent with four digits would need a greater length
    // here.
    PSEdit1->setMaxLength(3);
    // The tags tell the three zoom buttons apart when a handler gets just the sender: 3 for fit
    // width, 2 for fit height, 1 for 100 %. They do not follow the order on screen.
    SpeedButton7 = SpeedButton(view, "SpeedButton7", 3);
    Place(SpeedButton7, 97, 4, 20, 20);
    SpeedButton7->setToolTip(QStringLiteral("Fit width"));
    SpeedButton18 = SpeedButton(view, "SpeedButton18", 2);
    Place(SpeedButton18, 121, 4, 20, 20);
    SpeedButton18->setToolTip(QStringLiteral("Fit height"));
    SpeedButton5 = SpeedButton(view, "SpeedButton5", 1);
    Place(SpeedButton5, 145, 4, 20, 20);
    SpeedButton5->setToolTip(QStringLiteral("100 %"));
    Label7 = Named(new QLabel(QStringLiteral("Opac.:"), view), "Label7");
    Place(Label7, 4, 32, 36, 13);
    PSEdit2 = Named(new TPSEdit(view), "PSEdit2");
    Place(PSEdit2, 40, 28, 44, 21);
    PSEdit2->SetMin(0);
    // Opacity is on the alpha scale, not in percent: 255 is fully opaque, and half is about 128.
    PSEdit2->SetMax(255);
    PSEdit2->SetValue(255);
    PSEdit2->SetSliderWidth(120);
    PSEdit2->setReadOnly(true);
    Image7 = Named(new ImageControl(view), "Image7");
    Place(Image7, 96, 31, 16, 16);
    CheckBox5 = Named(new QCheckBox(view), "CheckBox5");
    Place(CheckBox5, 115, 31, 17, 17);
    CheckBox5->setToolTip(QStringLiteral("Smoothing"));
    CheckBox5->setEnabled(false);
    layout->addWidget(view);

    ScrollBox1 = Named(new QScrollArea(TabSheet1), "ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // The scroll area keeps layerspanel as wide as the visible part and never lower than its
    // minimum height. Rows below the visible part can therefore be scrolled to only if that
    // minimum grows with them; the tiled background fills any space left over.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layerspanel = Named(new ImageControl, "layerspanel");
    layerspanel->SetPlacement(ImageControl::Placement::Tiled);
    // Passes ownership to the scroll area, which is why layerspanel is created without a parent.
    ScrollBox1->setWidget(layerspanel);
    layout->addWidget(ScrollBox1, 1);
    return TabSheet1;
}

// One coloured panel fills the tab, and its colour shows as the lines between the groups through
// the margins of 3 and the spacing of 2. The file list has the stretch and takes the height the
// groups above it leave.
QWidget* TForm1::CreateRunTab()
{
    TabSheet2 = Named(new QWidget, "TabSheet2");
    auto* outer = new QVBoxLayout(TabSheet2);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new Panel(QString(), TabSheet2);
    frame->SetColor(kRunFrame);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);

    layout->addWidget(Header(QStringLiteral("Run"), kRunHeader, frame));
    Panel13 = Named(new Panel(QString(), frame), "Panel13");
    Panel13->SetColor(kSilver);
    Panel13->setFixedHeight(30);
    auto* sheets = new QHBoxLayout(Panel13);
    sheets->setContentsMargins(2, 2, 2, 2);
    // On the next three buttons the tag is the number of photos along a side: 2, 4 and 8. This one
    // also has tag 2 although it stacks two photos, so the tag alone does not tell it from the 2 x
    // 2 sheet; its click has a handler of its own, SpeedButton8Click.
    SpeedButton8 = SpeedButton(Panel13, "SpeedButton8", 2);
    SpeedButton8->setToolTip(QStringLiteral("Two photos, one above the other"));
    SpeedButton1 = SpeedButton(Panel13, "SpeedButton1", 2);
    SpeedButton1->setToolTip(QStringLiteral("2 x 2 sheet"));
    SpeedButton2 = SpeedButton(Panel13, "SpeedButton2", 4);
    SpeedButton2->setToolTip(QStringLiteral("4 x 4 sheet"));
    SpeedButton4 = SpeedButton(Panel13, "SpeedButton4", 8);
    SpeedButton4->setToolTip(QStringLiteral("8 x 8 sheet"));
    for (QToolButton* b : {SpeedButton8, SpeedButton1, SpeedButton2, SpeedButton4}) {
        b->setFixedSize(26, 26);
        b->setIconSize(QSize(16, 16));
        sheets->addWidget(b);
    }
    layout->addWidget(Panel13);

    layout->addWidget(Header(QStringLiteral("Directory"), kRunHeader, frame));
    DriveComboBox1 = Named(new DriveComboBox(frame), "DriveComboBox1");
    DriveComboBox1->setFont(HangulListFont());
    layout->addWidget(DriveComboBox1);
    DirectoryListBox2 = Named(new DirectoryListBox(frame), "DirectoryListBox2");
    DirectoryListBox2->setFont(HangulListFont());
    DirectoryListBox2->setFixedHeight(110);
    layout->addWidget(DirectoryListBox2);

    layout->addWidget(Header(QStringLiteral("Frame"), kRunHeader, frame));
    ComboBox3 = Named(new ResourceComboBox(frame), "ComboBox3");
    ComboBox3->addItems(kFrameDesignerItems);
    // Adding items to an empty combo box selects the first one, so the selection is cleared
    // afterwards. Done before addItems it would have no effect.
    ComboBox3->setCurrentIndex(-1);
    layout->addWidget(ComboBox3);

    layout->addWidget(Header(QStringLiteral("Exif"), kRunHeader, frame));
    auto* exif = new QWidget(frame);
    auto* exifLayout = new QGridLayout(exif);
    exifLayout->setContentsMargins(2, 0, 2, 0);
    exifLayout->setVerticalSpacing(1);
    // The doubled "&&" shows as a single "&"; one alone would be taken as the mark of a keyboard
    // mnemonic and disappear from the caption.
    CheckBox7 = Named(new QCheckBox(QStringLiteral("Photo Date && Time"), exif), "CheckBox7");
    CheckBox7->setChecked(true);
    // fromRgba keeps the alpha of the packed colour, which the QColor constructor for such a value
    // would drop.
    Panel5 = Swatch(exif, "Panel5", QString(), QColor::fromRgba(kDefaultDateStampColour));
    SetTag(Panel5, 1);
    CheckBox8 = Named(new QCheckBox(QStringLiteral("Maker && Model"), exif), "CheckBox8");
    Panel50 = Swatch(exif, "Panel50", QString(), QColor::fromRgba(kDefaultMakerStampColour));
    SetTag(Panel50, 2);
    // The box captions stand directly on the purple frame, since their holder paints no ground of
    // its own, and the window's dark text would be hard to read there.
    for (QCheckBox* box : {CheckBox7, CheckBox8}) {
        QPalette white = box->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        box->setPalette(white);
    }
    Panel5->setFixedSize(24, 16);
    Panel50->setFixedSize(24, 16);
    exifLayout->addWidget(CheckBox7, 0, 0);
    exifLayout->addWidget(Panel5, 0, 1);
    exifLayout->addWidget(CheckBox8, 1, 0);
    exifLayout->addWidget(Panel50, 1, 1);
    layout->addWidget(exif);

    FileListBox1 = Named(new FileListBox(frame), "FileListBox1");
    FileListBox1->setFont(HangulListFont());
    layout->addWidget(FileListBox1, 1);

    // The folder controls start on the current directory.
    const QString start = QDir::currentPath();
    // The mask goes in before the folder, so the first listing is already limited to photos. The
    // three folder controls are each told the start folder, because no connection made here passes
    // a change from one to the others.
    FileListBox1->SetMask(kPhotoMask);
    FileListBox1->SetDirectory(start);
    DirectoryListBox2->SetDirectory(start);
    DriveComboBox1->ShowDriveOf(start);
    return TabSheet2;
}

// Built like the Run tab, but with a stretch at the foot instead of a growing list. The widgets
// created last are not in the layout: they are hidden and hold data for the calendar page.
QWidget* TForm1::CreateCalendarTab()
{
    TabSheet3 = Named(new QWidget, "TabSheet3");
    auto* outer = new QVBoxLayout(TabSheet3);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new Panel(QString(), TabSheet3);
    frame->SetColor(kCalendarFrame);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);

    Panel19 = Named(Header(QStringLiteral("Calendar"), kCalendarHeader, frame), "Panel19");
    layout->addWidget(Panel19);
    Calendar1 = Named(new QCalendarWidget(frame), "Calendar1");
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    // Qt's own month bar is hidden. The month changes through SpeedButton10Click and
    // SpeedButton11Click, which move the date range and then call UpdateMonthLabels, so the grid
    // and the labels stay on the same month.
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    Calendar1->setGridVisible(true);
    // With no week numbers the grid has seven columns and seven rows, header included, so a cell
    // is about 24 x 17 pixels.
    Calendar1->setFixedSize(169, 121);
    // Its day colours (blue Saturdays, red Sundays) are for a white ground.
    Calendar1->setPalette(QPalette(kSilver));
    // The getter returns a copy, so the changed format has to be set again. Qt draws both weekend
    // days red by default; Sunday keeps that and Saturday alone is changed.
    QTextCharFormat saturday = Calendar1->weekdayTextFormat(Qt::Saturday);
    saturday.setForeground(QColor(0, 0, 255));
    Calendar1->setWeekdayTextFormat(Qt::Saturday, saturday);
    layout->addWidget(Calendar1, 0, Qt::AlignHCenter);

    auto* month = new QWidget(frame);
    auto* monthLayout = new QHBoxLayout(month);
    monthLayout->setContentsMargins(0, 0, 0, 0);
    SpeedButton12 = SpeedButton(month, "SpeedButton12");
    SpeedButton12->setToolTip(QStringLiteral("One month back"));
    Label3 = Named(new QLabel(month), "Label3");
    // A fixed width keeps the two arrow buttons in place when the month's text gets longer or
    // shorter.
    Label3->setFixedWidth(102);
    Label3->setAlignment(Qt::AlignCenter);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    // This palette changes the text colour alone and is used again below for the colour labels and
    // CheckBox9, which also stand on the teal frame.
    QPalette white = Label3->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(white);
    SpeedButton13 = SpeedButton(month, "SpeedButton13");
    SpeedButton13->setToolTip(QStringLiteral("One month forward"));
    monthLayout->addStretch();
    monthLayout->addWidget(SpeedButton12);
    monthLayout->addWidget(Label3);
    monthLayout->addWidget(SpeedButton13);
    monthLayout->addStretch();
    layout->addWidget(month);

    layout->addWidget(Header(QStringLiteral("Color set"), kCalendarHeader, frame));
    auto* colors = new QWidget(frame);
    auto* grid = new QGridLayout(colors);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setVerticalSpacing(1);
    // For the year, month and name panels this caption is a placeholder: UpdateMonthLabels
    // replaces it with the selected date's values. The other four panels keep the captions given
    // in the table.
    const QString colorSet = QStringLiteral("Color set");
    struct Row {
        // The address of the member, not its value: the panels do not exist when the table is
        // built, and the loop assigns them through it.
        Panel** panel;
        const char* name;
        const char* label;
        QString caption;
        QColor color;
    };
    // A default CalendarColours supplies the start colours. From then on the panels hold them, and
    // CalendarPanelColours gathers them again for each page, so a new colour needs a row here and
    // a line there.
    const CalendarColours start;
    const Row rows[] = {
        {&Panel22, "Panel22", "Year:", colorSet, start.year},
        {&Panel24, "Panel24", "Month:", colorSet, start.monthNumber},
        {&Panel25, "Panel25", "Name:", colorSet, start.monthName},
        {&Panel27, "Panel27", "Mon~Friday:", QStringLiteral("Mon~Friday"), start.weekday},
        {&Panel28, "Panel28", "Saturday:", QStringLiteral("Saturday"), start.saturday},
        {&Panel29, "Panel29", "Holiday:", QStringLiteral("Sunday"), start.sundayAndHoliday},
        {&Panel34, "Panel34", "Other:", QStringLiteral("Other month"), start.otherMonth},
    };
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), colors);
        label->setPalette(white);
        *row.panel = Swatch(colors, row.name, row.caption, row.color);
        (*row.panel)->setFixedHeight(17);
        grid->addWidget(label, r, 0);
        grid->addWidget(*row.panel, r, 1);
        ++r;
    }
    layout->addWidget(colors);

    layout->addWidget(Header(QStringLiteral("Frame"), kCalendarHeader, frame));
    ComboBox1 = Named(new ResourceComboBox(frame), "ComboBox1");
    ComboBox1->addItems(kFrameDesignerItems);
    ComboBox1->setCurrentIndex(-1);
    layout->addWidget(ComboBox1);
    layout->addWidget(Header(QStringLiteral("Title"), kCalendarHeader, frame));
    ComboBox2 = Named(new ResourceComboBox(frame), "ComboBox2");
    ComboBox2->addItems(kTitleDesignerItems);
    // No title shows as selected, yet a page still gets one: TitleChoiceOf counts -1 as item 0,
    // the first built-in title.
    ComboBox2->setCurrentIndex(-1);
    layout->addWidget(ComboBox2);

    CheckBox9 = Named(new QCheckBox(QStringLiteral("Lunar dates"), frame), "CheckBox9");
    CheckBox9->setPalette(white);
    layout->addWidget(CheckBox9);

    SpeedButton9 = SpeedButton(frame, "SpeedButton9");
    SpeedButton9->setText(QStringLiteral("Making"));
    SpeedButton9->setAutoRaise(false);
    SpeedButton9->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton9->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(SpeedButton9);
    layout->addStretch(1);

    // Hidden holders: the holiday list and the built-in title and frame pictures.
    holi = Named(new QListWidget(frame), "holi");
    // A child outside the layout would otherwise appear at the frame's top left corner once the
    // tab is shown.
    holi->hide();
    Image325 = Named(new ImageControl(frame), "Image325");
    Image326 = Named(new ImageControl(frame), "Image326");
    Image321 = Named(new ImageControl(frame), "Image321");
    Image4 = Named(new ImageControl(frame), "Image4");
    Image5 = Named(new ImageControl(frame), "Image5");
    Image6 = Named(new ImageControl(frame), "Image6");
    for (ImageControl* image : {Image325, Image326, Image321, Image4, Image5, Image6}) {
        image->hide();
    }
    return TabSheet3;
}

// Lays the controls out from left to right, most at a fixed width, with the stretch at the end
// taking up the rest. Panel39 must already exist. The bar is returned for the caller to place
// above the view.
QWidget* TForm1::CreateToolbar()
{
    Panel40 = Named(new QWidget(Panel39), "Panel40");
    Panel40->setFixedHeight(kToolbarHeight);
    auto* layout = new QHBoxLayout(Panel40);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    Panel41 = Named(Header(QStringLiteral("Border"), kToolbarCaption, Panel40), "Panel41");
    // Replaces the height of 18 that Header set. The bar's height of 26 less margins of 2 above
    // and below leaves 22, so 20 fits.
    Panel41->setFixedSize(50, 20);
    layout->addWidget(Panel41);
    CheckBox4 = Named(new QCheckBox(QStringLiteral("Auto"), Panel40), "CheckBox4");
    CheckBox4->setChecked(kDefaultAutoBorder);
    layout->addWidget(CheckBox4);
    // Created before the spin box that takes it over. It is not added to the layout itself,
    // because it sits inside `ud1`, which is.
    xw = Named(new QLineEdit(Panel40), "xw");
    ud1 = Named(new BuddySpinBox(xw, Panel40), "ud1");
    // Range before value: a spin box starts with 0 to 99 and would cut a greater value to that.
    ud1->setRange(kMinBorderWidth, kMaxBorderWidth);
    ud1->setValue(kDefaultBorderSpin);
    ud1->setFixedWidth(52);
    // Both are disabled by name. Qt leaves a child that was disabled explicitly disabled when its
    // parent is enabled, so code that turns the border width on has to enable `xw` as well as
    // `ud1`. This start state does not follow kDefaultAutoBorder; a change of that default needs a
    // matching change here.
    xw->setEnabled(false);
    ud1->setEnabled(false);
    layout->addWidget(ud1);
    Label6 = Named(new QLabel(QStringLiteral("Pixels"), Panel40), "Label6");
    layout->addWidget(Label6);
    RadioButton1 = Named(new QRadioButton(Panel40), "RadioButton1");
    layout->addWidget(RadioButton1);
    Panel10 = Swatch(Panel40, "Panel10", QStringLiteral("Color"), Qt::white);
    Panel10->setFixedSize(40, 20);
    layout->addWidget(Panel10);
    RadioButton2 = Named(new QRadioButton(Panel40), "RadioButton2");
    // The two radio buttons exclude each other because they share the parent Panel40; no button
    // group is needed. Moving one to another parent would let both be checked. The pattern is the
    // start choice.
    RadioButton2->setChecked(true);
    layout->addWidget(RadioButton2);
    Panel14 = Named(new Panel(QString(), Panel40), "Panel14");
    Panel14->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel14->setFixedSize(40, 20);
    auto* patternLayout = new QHBoxLayout(Panel14);
    patternLayout->setContentsMargins(1, 1, 1, 1);
    Image327 = Named(new ImageControl(Panel14), "Image327");
    Image327->setCursor(Qt::PointingHandCursor);
    Image327->setFocusPolicy(Qt::TabFocus);
    patternLayout->addWidget(Image327);
    layout->addWidget(Panel14);

    layout->addSpacing(12);
    Panel17 = Named(Header(QStringLiteral("Save as..."), kToolbarCaption, Panel40), "Panel17");
    Panel17->setFixedSize(60, 20);
    layout->addWidget(Panel17);
    GaugeBar1 = Named(new QSlider(Qt::Horizontal, Panel40), "GaugeBar1");
    // As with the border width, the range comes first, since a slider also starts with 0 to 99.
    GaugeBar1->setRange(kMinSaveQuality, kMaxSaveQuality);
    GaugeBar1->setSingleStep(1);
    GaugeBar1->setValue(kDefaultSaveQuality);
    GaugeBar1->setFixedWidth(100);
    layout->addWidget(GaugeBar1);
    // The text is written out because setting the slider above reaches no handler here that would
    // update it. The fixed width keeps the controls after it from shifting as the digits change.
    Label5 = Named(new QLabel(QStringLiteral("100%"), Panel40), "Label5");
    Label5->setFixedWidth(32);
    layout->addWidget(Label5);
    SpeedButton3 = SpeedButton(Panel40, "SpeedButton3");
    SpeedButton3->setText(QStringLiteral("Save as..."));
    SpeedButton3->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton3->setAutoRaise(false);
    layout->addWidget(SpeedButton3);
    layout->addStretch(1);

    // Outside the visible part of the toolbar: the calendar page clicks it
    // from code to add the clip decoration.
    SpeedButton6 = SpeedButton(Panel40, "SpeedButton6");
    // Left out of the layout, which would otherwise give it a place in the bar.
    SpeedButton6->setGeometry(-100, 0, 20, 20);
    SpeedButton6->hide();
    return Panel40;
}

// Creates the view and the widgets that lie over it. These are children of the viewport, not of
// the view, so their positions count from the top left of the picture area and they are drawn on
// top of it.
void TForm1::CreateView()
{
    // Inside this class the plain name means the member, so the type needs the leading "::".
    ImgView = Named(new ::ImgView(Panel39), "ImgView");
    ImgView->SetScale(::ImgView::kInitialScale);

    Label1 = Named(new QLabel(ImgView->viewport()), "Label1");
    Label1->setAutoFillBackground(true);
    QPalette yellow = Label1->palette();
    yellow.setColor(QPalette::Window, kReadoutYellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(yellow);
    // Children of the viewport inherit its Base role; the read-out fills with Window.
    Label1->setBackgroundRole(QPalette::Window);
    Label1->setFont(QFont(kTextFontFamily, 8));
    // Stays hidden until there is something to read out, as while the selection band is dragged.
    Label1->hide();

    m_pageNote = Named(new CornerNote(ImgView->viewport()), "pageNote");
    m_pageNote->setAutoFillBackground(true);
    m_pageNote->setPalette(yellow);
    m_pageNote->setBackgroundRole(QPalette::Window);
    m_pageNote->setMargin(2);

    Image322 = Named(new ImageControl(ImgView->viewport()), "Image322");
    Image323 = Named(new ImageControl(ImgView->viewport()), "Image323");
    Image324 = Named(new ImageControl(ImgView->viewport()), "Image324");
    for (ImageControl* image : {Image322, Image323, Image324}) {
        image->hide();
    }
}

// Creates the dialogs, the lunar converter and the menu once, as children of the window. The
// dialogs are reused for each call, so what is set here holds for all of them. ImgView must exist,
// since the menu is attached to it.
void TForm1::CreateComponents()
{
    sa = Named(new QFileDialog(this), "sa");
    sa->setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix: "beach" becomes "beach.jpg", while a name that
    // already has one keeps it.
    sa->setDefaultSuffix(QStringLiteral("jpg"));
    sa->setNameFilter(QStringLiteral("JPEG Image File (*.jpg)"));
    // WriteChosenFile asks before it replaces an existing file, so the dialog's own question would
    // make the user answer twice.
    sa->setOption(QFileDialog::DontConfirmOverwrite);

    op = Named(new QFileDialog(this), "op");
    op->setAcceptMode(QFileDialog::AcceptOpen);
    op->setFileMode(QFileDialog::ExistingFile);
    // The filter follows the image plugins found at run time instead of a fixed list. Formats
    // "png" and "bmp" give "All pictures (*.png *.bmp)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    op->setNameFilters(
        {QStringLiteral("All pictures (%1)").arg(patterns.join(QLatin1Char(' '))), QStringLiteral("All files (*)")});

    cd = Named(new QColorDialog(this), "cd");
    // SpeedButton9Click passes this converter to m_holidays to work out the holidays of the
    // selected year.
    con1 = Named(new TSolLun(m_startDate, this), "con1");

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    // Go by the captions here, not the member names: oclipboard1 is the wallpaper submenu, while
    // Setwallpaper1 is the entry that says "To Clipboard".
    oclipboard1 = Named(PopupMenu1->addMenu(QStringLiteral("Set Wallpaper")), "oclipboard1");
    Right1 = Named(oclipboard1->addAction(QStringLiteral("Right")), "Right1");
    Auto1 = Named(oclipboard1->addAction(QStringLiteral("Auto")), "Auto1");
    iled1 = Named(oclipboard1->addAction(QStringLiteral("Tiled")), "iled1");
    // "Tiled" has tag 1 and "Stretched" tag 2. "Centered", "Right" and "Auto" have none and all
    // read as 0, so the tag does not tell those three apart.
    SetTag(iled1, 1);
    Strectched1 = Named(oclipboard1->addAction(QStringLiteral("Stretched")), "Strectched1");
    SetTag(Strectched1, 2);
    ile1 = Named(oclipboard1->addAction(QStringLiteral("Centered")), "ile1");
    Setwallpaper1 = Named(PopupMenu1->addAction(QStringLiteral("To Clipboard")), "Setwallpaper1");
    PopupMenu1->addSeparator();
    SaveasPDF1 = Named(PopupMenu1->addAction(QStringLiteral("Save as PDF...")), "SaveasPDF1");
    Print1 = Named(PopupMenu1->addAction(QStringLiteral("Print...")), "Print1");
    Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Undo1 = Named(PopupMenu1->addAction(QStringLiteral("Undo")), "Undo1");
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Redo1 = Named(PopupMenu1->addAction(QStringLiteral("Redo")), "Redo1");
    // The first key in the list is the one the menu shows, here Ctrl+Shift+Z; Ctrl+Y is the
    // alternative.
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The menu shows these keys; the window's shortcut table (CreateShortcuts)
    // makes them work while the menu is closed.
    ImgView->SetPopupMenu(PopupMenu1);

    pd = Named(new QFileDialog(this), "pd");
    pd->setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, as a save needs.
    pd->setFileMode(QFileDialog::AnyFile);
    pd->setDefaultSuffix(QStringLiteral("pdf"));
    pd->setNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")});
}
