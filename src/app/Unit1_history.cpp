// Undo and redo of the page's edits and of the pages before it. The history
// (compose/page_history.h) restores the page model; these handlers make the
// rows, the per-layer controls and the view show it again.

#include "app/Unit1.h"

#include "widgets/ImgView.h"

#include <QAction>
#include <QLabel>

void TForm1::CommitEdit(PageEdit edit, uint64_t gesture)
{
    if (m_history->Commit(edit, gesture))
        UpdateUndoActions();
}

void TForm1::UpdateUndoActions()
{
    const bool idle = !SheetBuilding();
    const QString undo = m_history->UndoText();
    const QString redo = m_history->RedoText();
    Undo1->setEnabled(idle && m_history->CanUndo());
    Undo1->setText(undo.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undo);
    Redo1->setEnabled(idle && m_history->CanRedo());
    Redo1->setText(redo.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redo);
}

// What the window shows of a page the history changed: the rows, the
// selection band on the selected layer (or no selection) and the view.
void TForm1::ShowRestoredPage()
{
    m_dragPicture->hide();
    Label1->hide();
    UpdateLayerRows();
    SelectLayer(m_page.selectedLayer);
    ImgView->Changed();
    UpdateUndoActions();
}

void TForm1::Undo1Click()
{
    if (SheetBuilding() || !m_history->Undo())
        return;
    ShowRestoredPage();
}

void TForm1::Redo1Click()
{
    if (SheetBuilding() || !m_history->Redo())
        return;
    ShowRestoredPage();
}
