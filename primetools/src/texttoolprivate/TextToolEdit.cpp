// The edit of the text tool: opening it on a layer, the caret, typing,
// applying and cancelling, the frame held while it is open, and the layer
// selection it changes.
#include "TextTool_p.h"

#include "ChangeCommandHelper.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KeloUndoStack.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"
#include "PathStrokeItem.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"
#include "VNDocumentView.h"
#include "ui_TextToolBarWidget.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QRegExp>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMainWindow>

namespace
{
const char* const kTextToolLogPath = "src\\texttoolprivate\\TextTool_p";
} // namespace

// Opening an edit ---------------------------------------------------------------

bool TextToolPrivate::StartEditing(const QPointF& point)
{
    KLDocumentInterface* document = GetDocument();
    // Without the document lock (another holder has it) nothing is made.
    if (!document || !LockDocument())
        return false;
    // Kept before SelectLayer replaces the selection, so that RestoreSelection can bring it back
    // if the new layer is dropped.
    m_savedSelection = GetSelectedLayerIndexes();
    if (KeloUndoStack* stack = GetHistory())
        stack->commit();
    const int selected = SelectedTextLayer();
    // Layers are numbered from 1, so 0 or less means that no text layer is selected. A point
    // outside the selected text layer starts a new layer instead of editing that one.
    if (selected > 0 && InLayerArea(selected, point))
    {
        m_editExisting = 1;
        // Must come before the first change to the layer: cancelling writes these values back, and
        // applying uses them as the undo side of the command.
        TakeSnapshot(document, selected);
        m_text = document->GetLayerText(uint(selected));
        m_anchor = document->GetLayerOffset(uint(selected)).topLeft();
        m_renderer.InitHelper(document, uint(selected));
        m_renderer.SetRenderMode(document->GetTextLayerRenderMode(uint(selected)));
    }
    else
    {
        m_editExisting = 0;
        m_text.clear();
        Ui::TextToolBarWidget* bar = Bar();
        const bool antialiasing = bar && bar->m_pAliasing->isChecked();
        // The layer is made directly in the document, without an undo command; OnCommit records it
        // later or deletes it if it stayed blank. A default TextDeformation has style 1 with all
        // amounts at 0.
        CreateTextLayerInDocument(1, tr("Text Layer"), BuildFont(), QBrush(m_color, Qt::SolidPattern),
                                  point.toPoint(), TextDeformation(), antialiasing, 0);
        // Typing, applying and cancelling find their layer through GetSelectedLayerIndex, not
        // through a stored number, so the new layer has to be the selected one.
        SelectLayer(1);
        // The renderer is bound to the edited layer before ShowCaret below, which asks it for the
        // shape of the caret.
        m_renderer.InitHelper(document, 1);
        m_renderer.SetRenderMode(antialiasing ? 2 : 1);
        m_anchor = point;
        if (bar)
            bar->m_pWarp->setEnabled(true);
    }
    // The caret starts before the first character, also in an existing text, wherever the click
    // fell.
    m_caret = 0;
    // Set before EditEnter goes out, so that whatever the signal reaches already finds the edit
    // open.
    m_editing = 1;
    emit EditEnter();
    ShowCaret(m_caret);
    return true;
}

void TextToolPrivate::TakeSnapshot(KLDocumentInterface* document, int index)
{
    const uint layer = uint(index);
    // The same set of properties is read here, written back in RestoreSnapshot and copied into the
    // command in OnCommit. A property added in one of them has to be added in all three, or cancel
    // and undo would leave it changed.
    m_snapshot->SetLayerID(layer);
    m_snapshot->SetUndoBend(document->GetTextLayerBend(layer));
    m_snapshot->SetUndoBrush(document->GetLayerBrush(layer));
    m_snapshot->SetUndoFont(document->GetLayerFont(layer));
    m_snapshot->SetUndoHDistortion(document->GetTextLayerHDistortion(layer));
    m_snapshot->SetUndoOrientation(document->GetTextLayerOrientation(layer));
    m_snapshot->SetUndoPosition(document->GetTextLayerOffset(layer));
    m_snapshot->SetUndoRenderMode(document->GetTextLayerRenderMode(layer));
    m_snapshot->SetUndoStyle(document->GetTextLayerStyle(layer));
    m_snapshot->SetUndoText(document->GetLayerText(layer));
    m_snapshot->SetUndoTransformation(document->GetTextLayerTransformation(layer));
    m_snapshot->SetUndoVDistortion(document->GetTextLayerVDistortion(layer));
}

void TextToolPrivate::RestoreSnapshot(KLDocumentInterface* document, int index)
{
    const uint layer = uint(index);
    document->SetTextLayerBend(layer, m_snapshot->GetUndoBend());
    document->SetLayerBrush(layer, m_snapshot->GetUndoBrush());
    document->SetLayerFont(layer, m_snapshot->GetUndoFont());
    document->SetTextLayerHDistortion(layer, m_snapshot->GetUndoHDistortion());
    document->SetTextLayerOrientation(layer, m_snapshot->GetUndoOrientation());
    document->SetTextLayerOffset(layer, m_snapshot->GetUndoPosition());
    document->SetTextLayerRenderMode(layer, m_snapshot->GetUndoRenderMode());
    document->SetTextLayerStyle(layer, m_snapshot->GetUndoStyle());
    document->SetLayerText(layer, m_snapshot->GetUndoText());
    document->SetTextLayerTransformation(layer, m_snapshot->GetUndoTransformation());
    document->SetTextLayerVDistortion(layer, m_snapshot->GetUndoVDistortion());
    // Drawn once all the values are back, so that the picture matches them. A local helper is
    // used, which leaves m_renderer and its settings alone.
    KLImageHelper helper;
    helper.InitHelper(document, layer);
    helper.SetRenderMode(m_snapshot->GetUndoRenderMode());
    QTransform used;
    helper.drawImage(document, layer, QTransform(), used, false, false);
}

void TextToolPrivate::CreateTextLayerInDocument(int index, const QString& name, const QFont& font,
                                                const QBrush& brush, const QPoint& position,
                                                const TextDeformation& deformation, bool antialiasing,
                                                uint blendMode)
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    const uint layer = uint(index);
    // Comes first, because the setters that follow address the layer by the number it gets here.
    document->CreateTextLayer(name, layer);
    document->SetBlendingMode(layer, blendMode);
    document->SetOpacity(layer, 1.0);
    document->SetTextLayerOffset(layer, position);
    document->SetLayerFont(layer, font);
    document->SetLayerBrush(layer, brush);
    document->SetTextLayerTransformation(layer, deformation.transformation);
    document->SetTextLayerHDistortion(layer, deformation.hDistortion);
    document->SetTextLayerVDistortion(layer, deformation.vDistortion);
    // Mode 2 is antialiased text and 1 is plain; StartEditing gives m_renderer the same two
    // values.
    document->SetTextLayerRenderMode(layer, antialiasing ? 2 : 1);
    document->SetTextLayerOrientation(layer, deformation.orientation);
    document->SetTextLayerStyle(layer, deformation.style);
    document->SetTextLayerBend(layer, deformation.bend);
    // Drawing comes last, when the font, brush, warp and render mode it depends on are all set.
    KLImageHelper helper;
    helper.InitHelper(document, layer);
    helper.SetRenderMode(document->GetTextLayerRenderMode(layer));
    QTransform used;
    helper.drawImage(document, layer, QTransform(), used, false, false);
}

// The caret and typing ----------------------------------------------------------

void TextToolPrivate::PlaceCaret(const QPointF& point)
{
    const int index = GetSelectedLayerIndex();
    // A point outside the selected layer leaves the caret where it is.
    if (!InLayerArea(index, point))
        return;
    const int position =
        m_renderer.FindSelectedChar(QPoint(int(m_anchor.x()), int(m_anchor.y())), point.toPoint());
    // -1 means that no character was found at the point: the caret keeps its position and is only
    // drawn again.
    if (position != -1)
        m_caret = position;
    ShowCaret(m_caret);
}

void TextToolPrivate::ShowCaret(int position)
{
    // Takes the previous caret away first, so that only one is shown; it goes even when there is
    // no scene for a new one.
    RemoveCaret();
    QGraphicsScene* scene = GetScene();
    if (!scene)
        return;
    // The position is held at 0 or above before the cast, since -1 as a uint would become
    // 4294967295.
    auto* item =
        new PathStrokeItem(m_renderer.GetVerticalAndUnderLine(m_anchor.toPoint(), uint(qMax(0, position)), 10),
                           nullptr);
    item->useInverseColor(true);
    scene->addItem(item);
    m_caretItems << item;
    // The scene is remembered with the item, because by the time of removal GetScene may return
    // another one.
    m_caretScene = scene;
}

void TextToolPrivate::RemoveCaret()
{
    // A scene that has gone took its items with it.
    if (m_caretScene)
    {
        for (PathStrokeItem* item : qAsConst(m_caretItems))
        {
            // removeItem passes ownership from the scene back to the caller, which is why the item
            // is deleted here.
            m_caretScene->removeItem(item);
            delete item;
        }
    }
    m_caretItems.clear();
    m_caretScene = nullptr;
}

void TextToolPrivate::InsertKeyText(const QString& text)
{
    QString typed;
    // Keys such as Backspace, Return and Escape can arrive as control characters and must not end
    // up in the text. If nothing else was typed, the layer is neither written nor redrawn.
    for (const QChar c : text)
    {
        if (c.category() != QChar::Other_Control)
            typed += c;
    }
    if (typed.isEmpty())
        return;
    // A caret outside the text appends at the end. With the caret at 2 in "abcd", typing "xy"
    // gives "abxycd" and moves the caret to 4.
    const int at = m_caret < 0 || m_caret > m_text.size() ? m_text.size() : m_caret;
    m_text.insert(at, typed);
    m_caret = at + typed.size();
    WriteEditText();
}

void TextToolPrivate::DeleteBackward()
{
    if (m_caret <= 0 || m_caret > m_text.size())
        return;
    // A character outside the basic plane takes two QChars, and removing one would leave half a
    // character. In a letter followed by an emoji the length is 3; with the caret at 3, two QChars
    // go and the caret moves to 1.
    const bool pair = m_caret >= 2 && m_text.at(m_caret - 1).isLowSurrogate() &&
                      m_text.at(m_caret - 2).isHighSurrogate();
    const int count = pair ? 2 : 1;
    m_text.remove(m_caret - count, count);
    m_caret -= count;
    WriteEditText();
}

void TextToolPrivate::DeleteForward()
{
    if (m_caret < 0 || m_caret >= m_text.size())
        return;
    // The same pair rule looking ahead: the high half stands at the caret and the low half after
    // it. The caret itself does not move, as the text closes up towards it.
    const bool pair = m_caret + 1 < m_text.size() && m_text.at(m_caret).isHighSurrogate() &&
                      m_text.at(m_caret + 1).isLowSurrogate();
    m_text.remove(m_caret, pair ? 2 : 1);
    WriteEditText();
}

void TextToolPrivate::WriteEditText()
{
    KLDocumentInterface* document = GetDocument();
    const int index = GetSelectedLayerIndex();
    // Layer numbers start at 1, so a lower index means there is no selected layer to write to.
    if (!document || index < 1)
        return;
    // The whole text replaces the layer's on every keystroke. No undo command is pushed here;
    // OnCommit makes one for the edit as a whole.
    document->SetLayerText(uint(index), m_text);
    RedrawTextLayer();
}

// Leaving an edit ---------------------------------------------------------------

void TextToolPrivate::OnCommit()
{
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    KeloUndoStack* stack = GetHistory();
    const int index = GetSelectedLayerIndex();
    // There are four outcomes: an existing layer is recorded as changed, or removed if its text
    // was emptied; a new one is recorded as created, or deleted if it stayed blank. Without a
    // document, view, undo stack or selected layer nothing is recorded, but the edit still closes
    // below.
    if (document && view && stack && index > 0)
    {
        // Only a truly empty text removes an existing layer. One that holds just spaces is kept,
        // while a new layer with just spaces is dropped further down.
        if (m_editExisting && !m_text.isEmpty())
        {
            // Only the old values are filled in, as the document already holds the edited ones.
            // They are copied out of m_snapshot, which the next edit of an existing layer
            // overwrites.
            auto* data = new TextLayerChangeCommandData;
            data->SetLayerID(uint(index));
            data->SetUndoBend(m_snapshot->GetUndoBend());
            data->SetUndoBrush(m_snapshot->GetUndoBrush());
            data->SetUndoFont(m_snapshot->GetUndoFont());
            data->SetUndoHDistortion(m_snapshot->GetUndoHDistortion());
            data->SetUndoOrientation(m_snapshot->GetUndoOrientation());
            data->SetUndoPosition(m_snapshot->GetUndoPosition());
            data->SetUndoRenderMode(m_snapshot->GetUndoRenderMode());
            data->SetUndoStyle(m_snapshot->GetUndoStyle());
            data->SetUndoText(m_snapshot->GetUndoText());
            data->SetUndoTransformation(m_snapshot->GetUndoTransformation());
            data->SetUndoVDistortion(m_snapshot->GetUndoVDistortion());
            auto* command = new TextLayerChangeCommand(document);
            command->setText(tr("Change text layer"));
            command->SetCommandData(data);
            stack->pushDelayed(command);
            stack->commit();
        }
        else if (m_editExisting)
        {
            // The removal records the layer as it was before the edit, so
            // that its undo brings back the original text and pixels.
            RestoreSnapshot(document, index);
            ChangeCommandHelper::RemoveLayer(stack, document, view->GetLayerSelection(), uint(index),
                                             tr("Remove text layer"));
            SelectAfterRemove(index);
        }
        else if (QRegExp(QStringLiteral("\\s*")).exactMatch(m_text))
        {
            // A plain delete is enough, as no command was pushed for this layer. It has to come
            // before RestoreSelection, whose saved numbers date from before the layer was
            // inserted.
            document->DeleteLayer(uint(index));
            RestoreSelection();
        }
        else
        {
            CommitNewLayer(document, index, stack);
        }
    }
    // Reached on every path, and before EditLeave, so that whatever the signal reaches finds the
    // edit closed.
    m_editing = 0;
    emit EditLeave();
}

void TextToolPrivate::CommitNewLayer(KLDocumentInterface* document, int index, KeloUndoStack* stack)
{
    VNDocumentView* view = GetView();
    const uint layer = uint(index);
    auto* data = new NewTextLayerData;
    data->SetMaskCreated(false);
    // The values are read back from the layer, not from the option bar, so the command describes
    // the layer as it stands when the edit is applied.
    data->SetLocks(document->GetLockFlags(layer));
    data->SetLayerID(layer);
    data->SetBlendMode(document->GetBlendingMode(layer));
    data->SetOpacity(document->GetOpacity(layer));
    data->SetName(document->GetLayerName(layer));
    data->SetFont(document->GetLayerFont(layer));
    data->SetPosition(document->GetTextLayerOffset(layer));
    data->SetRenderMode(document->GetTextLayerRenderMode(layer));
    data->SetBrush(document->GetLayerBrush(layer));
    data->SetStyle(document->GetTextLayerStyle(layer));
    data->SetHDistortion(document->GetTextLayerHDistortion(layer));
    data->SetVDistortion(document->GetTextLayerVDistortion(layer));
    data->SetBend(document->GetTextLayerBend(layer));
    data->SetOrientation(document->GetTextLayerOrientation(layer));
    data->SetTransformation(document->GetTextLayerTransformation(layer));
    auto* command = new NewLayerCommand(view->GetModel(), view->GetLayerSelection(), true);
    command->setText(tr("New text layer"));
    command->SetCommandData(data);
    stack->pushDelayed(command);
    stack->commit();
}

void TextToolPrivate::OnCancel()
{
    KLDocumentInterface* document = GetDocument();
    const int index = GetSelectedLayerIndex();
    if (document && index > 0)
    {
        // An existing layer gets its old values back; a new one is deleted and the earlier
        // selection returns. Neither case pushes an undo command.
        if (m_editExisting)
        {
            RestoreSnapshot(document, index);
        }
        else
        {
            document->DeleteLayer(uint(index));
            RestoreSelection();
        }
    }
    m_editing = 0;
    emit EditLeave();
}

int TextToolPrivate::AskLeaveEditing(const QString& leaveText)
{
    KLMessageBox box(KLMdiArea::MainWindow());
    box.setWindowTitle(tr("Varnex"));
    box.SetText(tr("You are about to leave text editing without applying it.\nHow do you want to proceed?"));
    box.SetIcon(KLMessageBox::QuestionIcon);
    box.AddButton(tr("Apply changes"), KLMessageBox::Yes);
    box.AddButton(leaveText, KLMessageBox::No);
    box.AddButton(tr("Return back"), KLMessageBox::Cancel);
    box.SetDefaultButton(KLMessageBox::Yes);
    // Only returns the chosen button; ending the edit is left to the caller. The callers differ
    // just in the wording of the second button.
    return box.Exec();
}

bool TextToolPrivate::IsAllowChange()
{
    // True tells the caller that no edit is open any more, either because there was none or
    // because it has just been applied or cancelled.
    if (!m_editing)
        return true;
    switch (AskLeaveEditing(tr("Leave without changes")))
    {
    case KLMessageBox::Yes:
        OnCommit();
        return true;
    case KLMessageBox::No:
        OnCancel();
        return true;
    // Return back, and any result other than the two above, keeps the edit open and refuses the
    // change.
    default:
        return false;
    }
}

void TextToolPrivate::OnWantToClose(KLDocumentInterface* pDoc)
{
    Q_UNUSED(pDoc)
    if (!IsActivated())
    {
        KL_LOG_ERROR(kTextToolLogPath, QStringLiteral("Error to call slot."));
        return;
    }
    if (!m_editing)
        return;
    // Return back falls into the default case, which leaves the edit open as it is.
    switch (AskLeaveEditing(tr("Do not apply changes")))
    {
    case KLMessageBox::Yes:
        OnCommit();
        break;
    case KLMessageBox::No:
        OnCancel();
        break;
    default:
        break;
    }
}

// The frame of an edit ------------------------------------------------------------

void TextToolPrivate::OnEditEnter()
{
    LockDocument();
    DisableShortcuts();
    // The view is remembered so that OnEditLeave lifts the blocks from the same view, even if
    // another one is active by then.
    m_editView = GetView();
    if (m_editView)
    {
        m_editView->BlockLayerOrderOperations(true);
        m_editView->BlockPathOrderOperations(true);
        m_editView->BlockStylizationView(true);
    }
    if (Ui::TextToolBarWidget* bar = Bar())
    {
        bar->m_pCommitBtn->show();
        bar->m_pCancelBtn->show();
    }
    // Remembered like the view, so that the link is later removed from the document it was made
    // on. WantToClose is followed only while an edit is open.
    m_editDocument = GetDocument();
    if (m_editDocument)
        connect(m_editDocument, &KLDocumentInterface::WantToClose, this, &TextToolPrivate::OnWantToClose);
    // Set before UpdateCursor, as OnEditLeave also does when it clears it.
    m_hover = true;
    UpdateCursor();
}

void TextToolPrivate::OnEditLeave()
{
    UnlockDocument();
    // Each block set in OnEditEnter is lifted here; one added there needs its counterpart in this
    // list, or it would outlast the edit.
    if (m_editView)
    {
        m_editView->BlockLayerOrderOperations(false);
        m_editView->BlockPathOrderOperations(false);
        m_editView->BlockStylizationView(false);
    }
    m_editView = nullptr;
    EnableShortcuts();
    if (Ui::TextToolBarWidget* bar = Bar())
    {
        bar->m_pCommitBtn->hide();
        bar->m_pCancelBtn->hide();
        // Outside an edit Warp follows the selection again.
        bar->m_pWarp->setEnabled(SelectedTextLayer() > 0);
    }
    if (m_editDocument)
        disconnect(m_editDocument, &KLDocumentInterface::WantToClose, this, &TextToolPrivate::OnWantToClose);
    m_editDocument = nullptr;
    m_hover = false;
    RemoveCaret();
    UpdateCursor();
}

// Selection operations ------------------------------------------------------------

void TextToolPrivate::SelectLayer(int index)
{
    VNDocumentView* view = GetView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || !selection->model())
        return;
    // The tool stops following the selection while it changes it itself, so that its own change is
    // not handled like one made by the user. Every path past this point has to turn following on
    // again.
    FollowSelection(false);
    selection->clear();
    // Layer numbers start at 1 and model rows at 0, so layer 1 is row 0.
    selection->setCurrentIndex(selection->model()->index(index - 1, 0), QItemSelectionModel::SelectCurrent);
    FollowSelection(true);
}

void TextToolPrivate::SelectAfterRemove(int index)
{
    VNDocumentView* view = GetView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || !selection->model())
        return;
    FollowSelection(false);
    selection->clear();
    const int rows = selection->model()->rowCount();
    // Picks the layer that moved into the removed one's place, or the new last one if the last was
    // removed. Removing layer 3 of 3 leaves 2 rows, and 3 == 2 + 1 gives row 1; removing layer 1
    // gives row 0. Removing the only layer gives -1, and nothing is selected.
    const int row = index == rows + 1 ? rows - 1 : index - 1;
    if (row >= 0 && row < rows)
        selection->setCurrentIndex(selection->model()->index(row, 0), QItemSelectionModel::SelectCurrent);
    FollowSelection(true);
}

void TextToolPrivate::RestoreSelection()
{
    VNDocumentView* view = GetView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection || !selection->model())
        return;
    FollowSelection(false);
    selection->clear();
    const int rows = selection->model()->rowCount();
    // Numbers that no longer fit the model are skipped. Select adds each layer to the ones before
    // it, so a multiple selection comes back whole, with the last valid one as the current layer.
    for (int index : qAsConst(m_savedSelection))
    {
        if (index >= 1 && index <= rows)
            selection->setCurrentIndex(selection->model()->index(index - 1, 0), QItemSelectionModel::Select);
    }
    FollowSelection(true);
}
