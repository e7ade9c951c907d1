#pragma once

#include "calendar/holiday_list.h"
#include "compose/page.h"
#include "compose/page_history.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

struct BorderFill;
class DirectoryListBox;
struct FrameChoice;
struct TitleChoice;
class DriveComboBox;
class FileListBox;
class ImageControl;
class DesktopChannel;
class ImgView;
class Panel;
class BusyCursor;
class SheetRun;
struct PageBuildResult;
struct SheetResult;
struct SheetShape;
class QAction;
class QCalendarWidget;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QFileDialog;
class QLabel;
class CornerNote;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TMovePanel;
class TRubberbandLayer;
enum class DragState;
class TPSEdit;
class TSolLun;
struct LoadedPicture;

// The text between a resource item's display name and its path: 49 blanks
// and "~". At the combo boxes' width only the name shows.
inline const QString kResourceSeparator = QString(49, QLatin1Char(' ')) + QLatin1Char('~');

// The photos the file list shows: JPEG files by either extension.
inline const QString kPhotoMask = QStringLiteral("*.jpg;*.jpeg");

// The tag of a control (its "tag" property; 0 when unset).
int ControlTag(const QObject* control);

// The program's main window. It owns every control, the composition view
// and the page state. The controls are public members named as the designer
// named them (also their objectName); the event handlers are members named
// after control and event, defined in the Unit1*.cpp file of their
// subsystem.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `today` is the date the calendar and the lunar converter start on.
    explicit TForm1(QWidget* parent = nullptr, QDate today = QDate::currentDate());
    ~TForm1() override;

    // The path part of a resource item: the text after the first resource
    // separator (empty when there is none).
    static QString ResourceItemPath(const QString& item);

    // Opens a folder in the lists, or a photo: its folder in the lists, the
    // photo selected and its page built, as a click on it does. Anything
    // else (a missing path, another kind of file) is refused with no change
    // and false. The command line's argument and drops come here
    // (Unit1_open.cpp).
    bool OpenPath(const QString& path);
    static bool CanOpen(const QString& path);

    // Start-up, shell (Unit1.cpp)
    void FormCreate();
    void FormDestroy();
    void ImgViewPaintStage(QImage& buffer, int stage);
    void DiscoverResources();

    // Layer stack and layers panel (Unit1_layers.cpp)
    void ClearPage();
    // The rows and the per-layer controls of a page just cleared: no row
    // panels, nothing selected.
    void ShowPageCleared();
    // Whether selecting a layer moves the keyboard focus to the view.
    enum class ViewFocus { Take, LeaveAsIs };
    // Shows the page a builder made on CurrentPage(): the border spin follows
    // the border used, the rows and the view show the page, and a built page
    // gets the selection band on its selected layer; otherwise the per-layer
    // controls are off. A message is shown last, the busy cursor restored.
    void ShowBuiltPage(const PageBuildResult& result, BusyCursor& busy, ViewFocus focus = ViewFocus::Take);
    // The same after an unexpected failure, with what the page holds.
    void ShowBuildFailure(const QString& message, BusyCursor& busy);
    // A note at the foot of the view about the page on it, as "the photo
    // ended early", shown without a box to close since the page is there;
    // an empty text takes it away.
    void ShowPageNote(const QString& text);
    // The note for a page whose photo `path` ended early, empty otherwise.
    static QString TruncatedPhotoNote(const QString& path, bool truncated);
    void SelectLayer(PositionedLayer* layer, ViewFocus focus = ViewFocus::Take);
    void SpeedButton6Click();
    void LayerMouseDown(PositionedLayer* layer, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void RowMouseDown(TMovePanel* row, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void RowMouseMove(TMovePanel* row, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void RowMouseUp(TMovePanel* row, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void eyeImageMouseDown(ImageControl* icon, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // Makes layerspanel show the page's rows: panels for new rows, none for
    // rows that are gone, in tab order, with their colours and icons.
    void UpdateLayerRows();
    // The page state: canvas, layer stack, rows, selection, band.
    Page& CurrentPage() { return m_page; }

    // View and layer controls, selection band (Unit1_view.cpp)
    void ImgViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ImgViewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ImgViewMouseWheel(int wheelDelta, Qt::KeyboardModifiers shift, QPoint mousePos);
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox5Click();
    void CheckBox6Click();
    void PSEdit1Change();
    void PSEdit1Click();
    void PSEdit1DblClick();
    void PSEdit2Change();
    void SpeedButton5Click(QObject* sender);
    // Puts the selection band on the layer with the selected row's flags.
    void AttachBand(PositionedLayer* layer);
    // The band's drag event: drags linked layers along, shows the read-out.
    void BandResizing(TRubberbandLayer& sender, const FloatRect& oldLocation, FloatRect& newLocation,
        DragState dragState, Qt::KeyboardModifiers shift, float dy, float dx);
    void ResetBandCursor(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);

    // Border and background, single-photo page, frames (Unit1_pages.cpp)
    void CheckBox4Click();
    void Panel9Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void Image327Click();
    void FileListBox1Click();
    // What the selection of a frame list (ComboBox3, ComboBox1) names.
    FrameChoice FrameChoiceOf(const QComboBox* frameList) const;
    // The border fill the strip's controls choose.
    BorderFill CurrentBorderFill() const;

    // Multi-photo sheets (Unit1_sheets.cpp)
    void SpeedButton8Click();
    void SpeedButton1Click(QObject* sender);
    // True while a sheet builds up photo by photo.
    bool SheetBuilding() const { return m_sheetRun != nullptr; }
    // How long one turn of the event loop may spend placing sheet photos
    // before the view repaints and the loop goes on (0: one photo a turn).
    int sheetTurnMs = 15;

    // Calendar page and month selector (Unit1_calendar.cpp)
    void UpdateMonthLabels();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void Panel22Click(QObject* sender);
    // What the selection of the title list (ComboBox2) names.
    TitleChoice TitleChoiceOf(const QComboBox* titleList) const;
    void ShowHolidayList();

    // Save, wallpaper, clipboard (Unit1_output.cpp)
    void GaugeBar1Change();
    void SpeedButton3Click();
    void PopupMenu1Popup();
    void Right1Click();
    void Auto1Click();
    void iled1Click();
    void Strectched1Click();
    void ile1Click();
    void Setwallpaper1Click();
    void SetWallpaper(const QString& code);
    void saFileSelected(const QString& file);
    void SavePageAs(const QString& file);
    // Runs `write` for a new file; refuses a file the page is made from; asks
    // before another existing file is replaced.
    void WriteChosenFile(const QString& file, const std::function<void()>& write);
    void SaveasPDF1Click();
    // Writes the page, flattened, as a one-page PDF at its own size (300 dpi),
    // as saFileSelected writes a JPEG.
    void PdfFileSelected(const QString& file);
    void SavePagePdf(const QString& file);
    void Print1Click();
    // The printer set for the page before the print dialog: landscape for a
    // page wider than tall, else portrait.
    void PreparePrinter(QPrinter& printer) const;
    // Prints the page, flattened, on one sheet of the printer's paper:
    // turned to the page's shape, fitted inside the printable area keeping
    // its aspect ratio, centred.
    void PrintPage(QPrinter& printer);

    // Undo and redo (Unit1_history.cpp)
    void Undo1Click();
    void Redo1Click();
    // After an edit made through the core: records it as a step (see
    // PageHistory::Commit) and updates the undo and redo entries.
    void CommitEdit(PageEdit edit, uint64_t gesture = 0);
    void UpdateUndoActions();

    // Right strip
    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    // "Layers" tab
    ImageControl* Image1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    ImageControl* Image2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    ImageControl* Image3 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    ImageControl* Image8 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QLabel* Label2 = nullptr;
    TPSEdit* PSEdit1 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton18 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QLabel* Label7 = nullptr;
    TPSEdit* PSEdit2 = nullptr;
    ImageControl* Image7 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    ImageControl* layerspanel = nullptr;

    // "Run" tab
    Panel* Panel13 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    DriveComboBox* DriveComboBox1 = nullptr;
    DirectoryListBox* DirectoryListBox2 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    Panel* Panel5 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    Panel* Panel50 = nullptr;
    FileListBox* FileListBox1 = nullptr;

    // "Calendar" tab
    Panel* Panel19 = nullptr;
    QCalendarWidget* Calendar1 = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QLabel* Label3 = nullptr;
    QToolButton* SpeedButton13 = nullptr;
    Panel* Panel22 = nullptr;
    Panel* Panel24 = nullptr;
    Panel* Panel25 = nullptr;
    Panel* Panel27 = nullptr;
    Panel* Panel28 = nullptr;
    Panel* Panel29 = nullptr;
    Panel* Panel34 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* CheckBox9 = nullptr; // "Lunar dates": lunar dates and holiday names in the day cells
    QToolButton* SpeedButton9 = nullptr;
    QListWidget* holi = nullptr; // shows m_holidays
    ImageControl* Image325 = nullptr;
    ImageControl* Image326 = nullptr;
    ImageControl* Image321 = nullptr;
    ImageControl* Image4 = nullptr;
    ImageControl* Image5 = nullptr;
    ImageControl* Image6 = nullptr;

    // Left area: toolbar and view
    QWidget* Panel39 = nullptr;
    QWidget* Panel40 = nullptr;
    Panel* Panel41 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLineEdit* xw = nullptr;
    QSpinBox* ud1 = nullptr;
    QLabel* Label6 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    Panel* Panel10 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    Panel* Panel14 = nullptr;
    ImageControl* Image327 = nullptr;
    Panel* Panel17 = nullptr;
    QSlider* GaugeBar1 = nullptr;
    QLabel* Label5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    ::ImgView* ImgView = nullptr;
    QLabel* Label1 = nullptr;
    ImageControl* Image322 = nullptr;
    ImageControl* Image323 = nullptr;
    ImageControl* Image324 = nullptr;

    // Components without a window
    QFileDialog* sa = nullptr;
    QFileDialog* op = nullptr;
    QColorDialog* cd = nullptr;
    TSolLun* con1 = nullptr; // the lunar converter of the holiday list
    HolidayList m_holidays;
    QList<QImage> ImageList2; // drag picture of the layers panel
    QList<QImage> Bitmap32List1; // 16 x 16 icons: 0 blank, 1 eye, 5 chain link
    QMenu* PopupMenu1 = nullptr;
    QMenu* oclipboard1 = nullptr; // the "Set Wallpaper" submenu
    QAction* Right1 = nullptr;
    QAction* Auto1 = nullptr;
    QAction* iled1 = nullptr;
    QAction* Strectched1 = nullptr;
    QAction* ile1 = nullptr;
    QAction* Setwallpaper1 = nullptr;
    QAction* Undo1 = nullptr; // Ctrl+Z
    QAction* Redo1 = nullptr; // Ctrl+Shift+Z, Ctrl+Y
    QAction* SaveasPDF1 = nullptr;
    QAction* Print1 = nullptr; // Ctrl+P
    QFileDialog* pd = nullptr; // "Save as PDF..."

    // Where "Set Wallpaper" records its settings (empty: the user's own
    // settings file) and how it reaches the desktop (null: the system's).
    QString m_registryFile;
    DesktopChannel* m_desktopChannel = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Multi-photo sheets (Unit1_sheets.cpp)
    friend class SheetRun;
    void StartSheet(SheetShape shape);
    void StepSheet();
    void EndSheet(SheetResult result, bool moveSelection);
    SheetRun* m_sheetRun = nullptr;
    // The photo the last sheet stopped on, when it could not be read: the
    // next press starts after it while it is still selected.
    QString m_sheetFailedPath;
    // The file the border pattern was loaded from (empty for the built-in
    // one): an input of every page filled with it, never replaced by a save.
    QString m_patternFile;

    void CreateControls();
    // Every keyboard shortcut of the window (Unit1_keys.cpp).
    void CreateShortcuts();
    QWidget* CreateLayersTab();
    QWidget* CreateRunTab();
    QWidget* CreateCalendarTab();
    QWidget* CreateToolbar();
    void CreateView();
    void CreateComponents();
    void LoadBuiltinPictures();
    void ConnectHandlers();
    bool LoadClipPicture(QString* error);
    void ShowError(const QString& message);

    // The view shows the page; every attached layer's press reaches LayerMouseDown.
    void HookLayerStack();
    void ShowRestoredPage();
    TMovePanel* AddLayerRow(const PageRow& row);
    TMovePanel* RowPanel(const PageRow* row) const;
    PageRow* PanelRow(const TMovePanel* panel) const;

    const QDate m_startDate; // the calendar's first day, read once at creation
    Page m_page;
    std::unique_ptr<PageHistory> m_history; // the page's edits and the pages before it
    uint64_t m_dragGesture = 0; // the press that started the band's drag
    uint64_t m_opacityGesture = 0; // the opening of PSEdit2's slider
    uint64_t m_fillGesture = 0; // a fill change that checks a radio button on its way
    QLabel* m_dragPicture = nullptr; // shows ImageList2 while a row is dragged
    CornerNote* m_pageNote = nullptr; // ShowPageNote's text, at the foot of the view
    QPoint m_dragOffset; // the press point in the dragged row
    int m_wheelRest = 0; // wheel turn short of a whole notch, in eighths of a degree
};
