// Handlers of the layer stack and the layers panel. The page state lives in
// m_page (compose/page.h); these handlers run the core operations on it and
// make layerspanel and the per-layer controls show the result.

#include "app/Unit1.h"

#include "app/busy_cursor.h"
#include "pages/page_build.h"

#include "compose/movepanel.h"
#include "compose/selection_band.h"
#include "widgets/ImgView.h"
#include "widgets/PSEdit.h"
#include "widgets/image_control.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Row colours; the toolkit values $E0E0E0 and $A0A0C0 are blue-green-red.
const QColor kRowColour(0xE0, 0xE0, 0xE0);
const QColor kSelectedRowColour(0xC0, 0xA0, 0xA0);

// Fixed places of the icons inside a row panel. kEyeLeft also serves as a test: eyeImageMouseDown
// takes an icon whose x equals it for the eye, so the two left offsets must stay different.
constexpr int kEyeLeft = 8;
constexpr int kLinkLeft = 32;
constexpr int kIconTop = 6;
constexpr int kIconSize = 16;
constexpr QPoint kThumbnailAt(60, 2);

// Items of Bitmap32List1: an icon that is off shows the blank.
constexpr int kBlankIcon = 0;
constexpr int kEyeIcon = 1;
constexpr int kLinkIcon = 5;

// The dynamic property of a row panel that names its PageRow.
constexpr const char* kRowIdProperty = "rowId";

// A panel without the property yields 0, because an invalid QVariant converts to 0.
quint64 PanelRowId(const QObject* panel)
{
    return panel->property(kRowIdProperty).toULongLong();
}

// The tag picks the picture: 0 shows the blank, anything else shownIcon. An index past the end of
// the list gives a null image instead of reading out of range. The icon itself is used unchecked,
// so it must not be null.
void SetIconState(ImageControl* icon, int tag, const QList<QImage>& icons, int shownIcon)
{
    icon->setProperty("tag", tag);
    const int item = tag != 0 ? shownIcon : kBlankIcon;
    icon->SetBitmap(item < icons.size() ? icons[item] : QImage());
}

} // namespace

// Runs before any other handler here, since they use the history, the row layout and the drag
// picture made in it. View and history both work on m_page itself, so the page is changed in
// place.
void TForm1::HookLayerStack()
{
    ImgView->SetComposition(&m_page.composition);
    m_history = std::make_unique<PageHistory>(m_page);
    m_page.layerMouseDown = [this](PositionedLayer& layer, const LayerMouseEvent& e) {
        LayerMouseDown(&layer, e.button, e.modifiers, e.x, e.y);
    };

    auto* rows = new QVBoxLayout(layerspanel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch stays the last item: UpdateLayerRows inserts panels at index 0 and up, in front
    // of it. It takes the spare height, which keeps a short stack of rows at the top.
    rows->addStretch(1);

    m_dragPicture = new QLabel(layerspanel);
    m_dragPicture->setObjectName(QStringLiteral("rowDragPicture"));
    // The picture lies over the rows during a drag, so it must not catch mouse events meant for
    // them.
    m_dragPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragPicture->hide();
}

// The leading :: is needed to reach the free function, as inside the class the plain name means
// this method, which takes no argument.
void TForm1::ClearPage()
{
    ::ClearPage(m_page);
    ShowPageCleared();
}

void TForm1::ShowPageCleared()
{
    m_dragPicture->hide();
    SelectLayer(nullptr);
}

// The border value is shown even when the build failed. On success the history is told before the
// undo actions are refreshed, since their state is read from it. A successful build can still
// carry a message, which is shown last, over the finished page.
void TForm1::ShowBuiltPage(const PageBuildResult& result, BusyCursor& busy, ViewFocus focus)
{
    // Set to the value it has, the spin box would still repaint.
    if (result.border && ud1->value() != *result.border)
        ud1->setValue(*result.border);
    if (!result.Ok()) {
        ShowBuildFailure(result.message, busy);
        return;
    }
    m_history->PageBuilt();
    UpdateUndoActions();
    m_dragPicture->hide();
    UpdateLayerRows();
    ImgView->Changed();
    SelectLayer(m_page.selectedLayer, focus);
    if (!result.message.isEmpty()) {
        // The normal cursor comes back first, so the busy one is not left up while the message is
        // on screen.
        busy.Restore();
        ShowError(result.message);
    }
}

// The history and the undo actions are brought up to date here too, as after a successful build.
// The message must not be empty of meaning to the user, as it is the only text shown.
void TForm1::ShowBuildFailure(const QString& message, BusyCursor& busy)
{
    ShowPageNote({});
    m_history->PageBuilt();
    UpdateUndoActions();
    ShowPageCleared();
    ImgView->Changed();
    busy.Restore();
    ShowError(message);
}

// Panels are matched by row id, not by pointer or position, so a match survives restacking. Gives
// null for a null row and for a row that has no panel yet, which UpdateLayerRows takes as the sign
// to make one.
TMovePanel* TForm1::RowPanel(const PageRow* row) const
{
    if (row == nullptr)
        return nullptr;
    for (TMovePanel* panel : layerspanel->findChildren<TMovePanel*>(QString(), Qt::FindDirectChildrenOnly))
        if (PanelRowId(panel) == row->id)
            return panel;
    return nullptr;
}

// The reverse of RowPanel. The result points into m_page.rows, which owns the row, so it must not
// be kept after that row is removed.
PageRow* TForm1::PanelRow(const TMovePanel* panel) const
{
    if (panel == nullptr)
        return nullptr;
    const quint64 id = PanelRowId(panel);
    for (const auto& row : m_page.rows)
        if (row->id == id)
            return row.get();
    return nullptr;
}

// Makes the panel and its three child pictures but neither places nor shows it; UpdateLayerRows
// does both and sets the colour and icon states.
TMovePanel* TForm1::AddLayerRow(const PageRow& row)
{
    // Rows beyond the scroll box's height make the panel taller than it, top
    // aligned, so the box scrolls; otherwise the panel fills the box.
    const int rowsHeight = row.stackCount * kRowHeight;
    // Rows that exactly fill the box still take the second branch. There both height limits are
    // lifted, because setFixedHeight had set the minimum and the maximum.
    if (rowsHeight > ScrollBox1->height()) {
        layerspanel->setFixedHeight(rowsHeight);
    } else {
        layerspanel->setMinimumHeight(0);
        layerspanel->setMaximumHeight(QWIDGETSIZE_MAX);
        // Lifting the fixed height does not shrink the panel by itself while
        // its tab is hidden (the scroll box hears of no change); resized, the
        // box fits it to its viewport and resets the scrolling.
        layerspanel->resize(layerspanel->width(), ScrollBox1->viewport()->height());
    }

    const QString k = QString::number(row.number);
    auto* panel = new TMovePanel(layerspanel);
    // The row number ends the object names of the panel and its children. UpdateLayerRows finds
    // the icons again by these names, so the prefixes must match there and a row's number must not
    // change while its panel lives.
    panel->setObjectName(QStringLiteral("papapa") + k);
    panel->setProperty(kRowIdProperty, row.id);
    panel->SetFontColor(Qt::black);
    panel->setFixedHeight(kRowHeight);
    panel->setText(RowCaption(row.number));
    panel->setAlignment(Qt::AlignCenter);
    panel->setProperty("tag", row.tag);
    panel->setFreeresize(row.freeresize);
    panel->setDraglock(row.draglock);
    panel->setResizelock(row.resizelock);
    connect(panel, &TMovePanel::MouseDown, this,
        [this, panel](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) { RowMouseDown(panel, b, m, x, y); });
    connect(panel, &TMovePanel::MouseMove, this,
        [this, panel](Qt::MouseButtons b, Qt::KeyboardModifiers m, int x, int y) { RowMouseMove(panel, b, m, x, y); });
    connect(panel, &TMovePanel::MouseUp, this,
        [this, panel](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) { RowMouseUp(panel, b, m, x, y); });

    // The thumbnail lets presses through to the row, so the whole row can be
    // clicked and dragged; the icons keep theirs.
    auto* thumbnail = new ImageControl(panel);
    thumbnail->setObjectName(QStringLiteral("imimim") + k);
    thumbnail->setGeometry(QRect(kThumbnailAt, kThumbnailSize));
    thumbnail->SetPlacement(ImageControl::Placement::Fit);
    thumbnail->SetBitmap(row.thumbnail);
    thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* eye = new ImageControl(panel);
    eye->setObjectName(QStringLiteral("eyeyey") + k);
    eye->setGeometry(kEyeLeft, kIconTop, kIconSize, kIconSize);
    auto* link = new ImageControl(panel);
    link->setObjectName(QStringLiteral("lilili") + k);
    link->setGeometry(kLinkLeft, kIconTop, kIconSize, kIconSize);
    for (ImageControl* icon : {eye, link}) {
        connect(icon, &ImageControl::MouseDown, this,
            [this, icon](
                Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) { eyeImageMouseDown(icon, b, m, x, y); });
    }
    return panel;
}

// Makes the panels match m_page.rows in three steps: delete panels whose row is gone, create the
// lacking ones, then put each at its row's index and refresh it. Surviving panels are reused, so
// repeated calls are harmless.
void TForm1::UpdateLayerRows()
{
    QSet<quint64> live;
    for (const auto& row : m_page.rows)
        live.insert(row->id);
    for (TMovePanel* panel : layerspanel->findChildren<TMovePanel*>(QString(), Qt::FindDirectChildrenOnly))
        if (!live.contains(PanelRowId(panel)))
            delete panel;

    auto* rows = static_cast<QVBoxLayout*>(layerspanel->layout());
    for (int tabOrder = 0; tabOrder < static_cast<int>(m_page.rows.size()); ++tabOrder) {
        const PageRow& row = *m_page.rows[static_cast<size_t>(tabOrder)];
        TMovePanel* panel = RowPanel(&row);
        if (panel == nullptr)
            panel = AddLayerRow(row);
        // A new panel has index -1 and so is always inserted. With panels A, B, C and rows C, A,
        // B, the first pass moves C from 2 to 0; A and B then already sit at 1 and 2 and are left
        // alone.
        if (rows->indexOf(panel) != tabOrder) {
            rows->removeWidget(panel);
            rows->insertWidget(tabOrder, panel);
        }
        panel->SetTabOrder(tabOrder);
        panel->SetColor(&row == m_page.selectedRow ? kSelectedRowColour : kRowColour);
        panel->setFreeresize(row.freeresize);
        panel->setDraglock(row.draglock);
        panel->setResizelock(row.resizelock);
        const QString k = QString::number(row.number);
        SetIconState(
            panel->findChild<ImageControl*>(QStringLiteral("eyeyey") + k), row.eyeOn ? 1 : 0, Bitmap32List1, kEyeIcon);
        SetIconState(panel->findChild<ImageControl*>(QStringLiteral("lilili") + k), row.linked ? 1 : 0, Bitmap32List1,
            kLinkIcon);
        // A child widget created after its parent was shown stays hidden until shown itself.
        panel->show();
    }
    // Applies the layout now instead of at the next event, so panel positions are right as soon as
    // this returns.
    rows->activate();
}

// Shows a selection already made in m_page; it does not make one. Null only refreshes the rows and
// disables the check boxes, which keep their last values.
void TForm1::SelectLayer(PositionedLayer* layer, ViewFocus focus)
{
    UpdateLayerRows();
    const bool selected = layer != nullptr;
    if (selected) {
        if (focus == ViewFocus::Take)
            ImgView->setFocus();
        AttachBand(layer);
        if (const PageRow* row = m_page.selectedRow) {
            CheckBox3->setChecked(row->resizelock);
            CheckBox1->setChecked(row->freeresize);
            CheckBox2->setChecked(row->draglock);
        }
        if (const TBitmapLayer* bitmapLayer = SelectedBitmapLayer(m_page))
            PSEdit2->SetValue(bitmapLayer->MasterAlpha());
        // For a layer of another type these two boxes keep their earlier values, though they are
        // enabled below with the rest.
        if (const auto* bitmapLayer = dynamic_cast<const TBitmapLayer*>(layer)) {
            CheckBox5->setChecked(bitmapLayer->Filter() == StretchFilter::Linear);
            CheckBox6->setChecked(bitmapLayer->Cropped());
        }
    }
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox5, CheckBox6})
        box->setEnabled(selected);
}

void TForm1::SpeedButton6Click()
{
    TBitmapLayer* clip = AddClipLayer(m_page, Image323->Bitmap(), Image324->Bitmap());
    SelectLayer(clip);
    CommitEdit(PageEdit::ClipLayer);
}

// PickLayer decides what becomes selected, so the page's selectedLayer is shown afterwards, not
// the layer that was pressed.
void TForm1::LayerMouseDown(PositionedLayer* layer, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (layer == nullptr)
        return;
    PickLayer(m_page, layer);
    SelectLayer(m_page.selectedLayer);
}

// Starts a drag with a snapshot of the row laid exactly over it. The press point is kept in
// m_dragOffset for the move and release handlers.
void TForm1::RowMouseDown(TMovePanel* row, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    const QImage picture = row->grab().toImage();
    ImageList2.clear();
    ImageList2.append(picture);
    m_dragPicture->setPixmap(QPixmap::fromImage(picture));
    m_dragPicture->setGeometry(QRect(row->pos(), row->size()));
    m_dragPicture->raise();
    m_dragPicture->show();
    m_dragOffset = QPoint(x, y);
}

// Only the picture moves; the row stays put until the release. With the row at y 40, pressed at 10
// and the mouse now at 35 within the row, the picture's top goes to 40 + 35 - 10 = 65.
void TForm1::RowMouseMove(TMovePanel* row, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y)
{
    if (!(buttons & Qt::LeftButton) || !m_dragPicture->isVisible())
        return;
    m_dragPicture->move(row->x() + x - m_dragOffset.x(), row->y() + y - m_dragOffset.y());
}

void TForm1::RowMouseUp(TMovePanel* row, Qt::MouseButton button, Qt::KeyboardModifiers, int, int y)
{
    if (button != Qt::LeftButton)
        return;
    m_dragPicture->hide();
    PageRow* pageRow = PanelRow(row);
    if (pageRow == nullptr)
        return;
    // DropRow gets the signed vertical distance of the drag: pressed at 10 and released at 50
    // gives 40, upward is negative. It reports whether this counts as a click, which only shows
    // the selection; a real move is also committed for undo.
    const RowDropResult drop = DropRow(m_page, *pageRow, y - m_dragOffset.y());
    if (drop.click) {
        SelectLayer(m_page.selectedLayer);
    } else {
        UpdateLayerRows();
        CommitEdit(PageEdit::Restack);
    }
}

// The row is found through the icon's parent panel. The model is changed first, then the rows are
// redrawn from it and the edit is committed, so the history sees the toggled state.
void TForm1::eyeImageMouseDown(ImageControl* icon, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    PageRow* row = PanelRow(qobject_cast<TMovePanel*>(icon->parentWidget()));
    if (row == nullptr)
        return;
    const bool eye = icon->x() == kEyeLeft;
    if (eye)
        ToggleRowEye(m_page, *row);
    else
        ToggleRowLink(*row);
    UpdateLayerRows();
    CommitEdit(eye ? PageEdit::Visibility : PageEdit::Link);
}
