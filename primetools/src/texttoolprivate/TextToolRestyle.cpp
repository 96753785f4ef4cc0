// Restyling the selected text layer from the option bar, the colour dialog
// and the warp dialog, grouped into delayed undo steps, and the bar
// following the selected text layer.
#include "TextTool_p.h"

#include "ChangeCommandHelper.h"
#include "KLColorDlg.h"
#include "KLDocumentInterface.h"
#include "KLMdiArea.h"
#include "KLWarpTextDialog.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "ui_TextToolBarWidget.h"

#include <QtWidgets/QMainWindow>

// The order matters: the undo step is opened while the layer still holds its old look, then font
// and render mode are written, then the picture is drawn from them. With no text layer selected,
// each of the three leaves the document unchanged.
void TextToolPrivate::Restyle()
{
    BeginChangeCommand();
    ApplyFontToLayer();
    RedrawTextLayer();
}

// The flag is ignored here and in the slots below, because ApplyFontToLayer writes the whole font
// from BuildFont and not one attribute at a time.
void TextToolPrivate::OnBold(bool)
{
    Restyle();
}

void TextToolPrivate::OnItalic(bool)
{
    Restyle();
}

void TextToolPrivate::OnUnderline(bool)
{
    Restyle();
}

void TextToolPrivate::OnStrikeThrough(bool)
{
    Restyle();
}

void TextToolPrivate::OnFamilyChanged(int)
{
    Restyle();
}

// Shares the font path because ApplyFontToLayer also writes the render mode from the anti-aliasing
// box.
void TextToolPrivate::OnAntialiasing(bool)
{
    Restyle();
}

// Grouping ------------------------------------------------------------------------

void TextToolPrivate::BeginChangeCommand()
{
    // An edit leaves its own single undo step when applied, so restyling inside it opens no group.
    if (m_editing)
        return;
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    // A group whose document has gone must not match a new document made
    // at the same address.
    for (auto it = m_changeGroups.begin(); it != m_changeGroups.end();)
        it = it.value().document ? std::next(it) : m_changeGroups.erase(it);
    const int index = SelectedTextLayer();
    if (index < 0)
        return;
    // A change to the same layer joins the step already open. Bold and then italic on layer 3 make
    // one command; a change on layer 4 afterwards fails this test and makes a second one.
    const auto group = m_changeGroups.constFind(document);
    if (group != m_changeGroups.constEnd() && group.value().layerIndex == index)
        return;
    KeloUndoStack* stack = GetHistory();
    // Pushing the older delayed command may end the group of this document.
    ChangeCommandHelper::MakeChangeTextLayerCommand(stack, document, uint(index), tr("Change text layer"));
    // Looked up again because the call above can run OnStackIndexChanged, which removes the entry
    // and its connections. If the entry is still there, as after a mere change of layer, its
    // connections are too, and connecting again would run the slots twice.
    if (!m_changeGroups.contains(document))
    {
        connect(document, &KLDocumentInterface::AboutToClose, this, &TextToolPrivate::OnDocumentAboutToClose);
        if (stack)
            connect(stack, &KeloUndoStack::indexChanged, this, &TextToolPrivate::OnStackIndexChanged);
    }
    ChangeGroup& entry = m_changeGroups[document];
    entry.layerIndex = index;
    entry.stack = stack;
    entry.document = document;
}

void TextToolPrivate::ForgetChangeGroup(KLDocumentInterface* document)
{
    // The raw pointer serves only as a key and is not dereferenced. For an unknown document take()
    // returns a default group whose null pointers skip both disconnects, so the call does no harm.
    const ChangeGroup group = m_changeGroups.take(document);
    if (group.document)
        disconnect(group.document, &KLDocumentInterface::AboutToClose, this,
                   &TextToolPrivate::OnDocumentAboutToClose);
    if (group.stack)
        disconnect(group.stack, &KeloUndoStack::indexChanged, this, &TextToolPrivate::OnStackIndexChanged);
}

// A move of the stack's index, such as an undo, a redo or another command, ends the groups on that
// stack, so the next restyling starts a new step.
void TextToolPrivate::OnStackIndexChanged(int)
{
    const QObject* stack = sender();
    // A copy of the keys, since ForgetChangeGroup removes entries from the map during the loop.
    const QList<KLDocumentInterface*> documents = m_changeGroups.keys();
    for (KLDocumentInterface* document : documents)
    {
        if (m_changeGroups.value(document).stack == stack)
            ForgetChangeGroup(document);
    }
}

void TextToolPrivate::OnDocumentAboutToClose(KLDocumentInterface* pDocument)
{
    ForgetChangeGroup(pDocument);
}

// Changes of the selected layer ----------------------------------------------------

void TextToolPrivate::ApplyFontToLayer()
{
    // An index of 0 or more also proves that there is a document, as SelectedTextLayer gives -1
    // without one; hence no null check below.
    const int index = SelectedTextLayer();
    if (index < 0)
        return;
    KLDocumentInterface* document = GetDocument();
    Ui::TextToolBarWidget* bar = Bar();
    document->SetLayerFont(uint(index), BuildFont());
    // Mode 2 stands for a checked box, 1 for an unchecked one or a missing bar.
    document->SetTextLayerRenderMode(uint(index), bar && bar->m_pAliasing->isChecked() ? 2 : 1);
}

void TextToolPrivate::ApplyColorToLayer()
{
    const int index = SelectedTextLayer();
    if (index >= 0)
        GetDocument()->SetLayerBrush(uint(index), QBrush(m_color, Qt::SolidPattern));
}

// Writes all six values but neither redraws nor opens an undo step; the callers decide on both, as
// the warp preview needs the first without the second.
void TextToolPrivate::ApplyDeformation(const TextDeformation& deformation)
{
    const int index = SelectedTextLayer();
    if (index < 0)
        return;
    KLDocumentInterface* document = GetDocument();
    const uint layer = uint(index);
    document->SetTextLayerStyle(layer, deformation.style);
    document->SetTextLayerOrientation(layer, deformation.orientation);
    document->SetTextLayerBend(layer, deformation.bend);
    document->SetTextLayerHDistortion(layer, deformation.hDistortion);
    document->SetTextLayerVDistortion(layer, deformation.vDistortion);
    document->SetTextLayerTransformation(layer, deformation.transformation);
}

TextDeformation TextToolPrivate::GetLayerDeformation(int index) const
{
    TextDeformation deformation;
    KLDocumentInterface* document = GetDocument();
    if (!document || index < 1)
        return deformation;
    const uint layer = uint(index);
    deformation.style = document->GetTextLayerStyle(layer);
    deformation.orientation = document->GetTextLayerOrientation(layer);
    deformation.bend = document->GetTextLayerBend(layer);
    deformation.hDistortion = document->GetTextLayerHDistortion(layer);
    deformation.vDistortion = document->GetTextLayerVDistortion(layer);
    deformation.transformation = document->GetTextLayerTransformation(layer);
    return deformation;
}

void TextToolPrivate::RedrawTextLayer()
{
    const int index = SelectedTextLayer();
    if (index > 0)
    {
        KLDocumentInterface* document = GetDocument();
        m_renderer.InitHelper(document, uint(index));
        // Read back from the layer, so the picture matches what is stored there and not what the
        // bar shows.
        m_renderer.SetRenderMode(document->GetTextLayerRenderMode(uint(index)));
        QTransform used;
        m_renderer.drawImage(document, uint(index), QTransform(), used, false, false);
    }
    // The text may have a new shape or size, so the caret is shown again at its unchanged text
    // position.
    if (m_editing)
        ShowCaret(m_caret);
}

// Colour and warp --------------------------------------------------------------------

void TextToolPrivate::OnTextColor()
{
    KLColorDlg dialog(KLMdiArea::MainWindow(), Qt::WindowFlags());
    dialog.setWindowTitle(tr("Selecte a text color"));
    dialog.SetCurrentColor(m_color);
    // Cancelling, or accepting the colour already in use, leaves no undo step.
    if (dialog.Exec() == 1 && dialog.CurrentColor() != m_color)
    {
        BeginChangeCommand();
        // Must precede ApplyColorToLayer, which makes its brush from m_color.
        SetTextColor(dialog.CurrentColor());
        ApplyColorToLayer();
        RedrawTextLayer();
    }
    if (VNDocumentView* view = GetView())
        view->setFocus(Qt::OtherFocusReason);
}

void TextToolPrivate::OnWarp()
{
    const int index = SelectedTextLayer();
    if (index < 0)
        return;
    // The dialog runs its own event loop, in which the document may be destroyed; the QPointer
    // then turns null.
    const QPointer<KLDocumentInterface> document = GetDocument();
    KLWarpTextDialog dialog(KLMdiArea::MainWindow());
    const TextDeformation before = GetLayerDeformation(index);
    dialog.SetDeformation(before);
    // Previews go straight into the layer without an undo step. The connection ends with the
    // dialog, which lives on this stack frame.
    connect(&dialog, &KLWarpTextDialog::DeformationChanged, this, &TextToolPrivate::OnDeformationChanged);
    const int result = dialog.Exec();
    // The layer must still be the one the dialog was opened on.
    if (!document || document != GetDocument() || SelectedTextLayer() != index)
        return;
    // Read from the layer, which the previews have already changed.
    const TextDeformation now = GetLayerDeformation(index);
    if (result == 1)
    {
        if (now == before)
            return;
        // The step's undo state is taken with "before" in the layer.
        ApplyDeformation(before);
        BeginChangeCommand();
        ApplyDeformation(now);
    }
    else if (now != before)
    {
        // A cancelled dialog puts the old deformation back and records nothing.
        ApplyDeformation(before);
        RedrawTextLayer();
    }
}

void TextToolPrivate::OnDeformationChanged()
{
    // Null when the slot is not called through the dialog's signal.
    auto* dialog = qobject_cast<KLWarpTextDialog*>(sender());
    if (!dialog)
        return;
    ApplyDeformation(dialog->GetDeformation());
    RedrawTextLayer();
}

// The bar following the selected text layer --------------------------------------------

void TextToolPrivate::SyncToolBar()
{
    const int index = SelectedTextLayer();
    if (index < 0 || !Bar())
        return;
    KLDocumentInterface* document = GetDocument();
    const QFont font = document->GetLayerFont(uint(index));
    const QBrush brush = document->GetLayerBrush(uint(index));
    // Setting the controls while connected would run the restyling slots, and merely selecting a
    // layer would then write to it and open an undo step.
    DisconnectToolBar();
    SetFontFamily(font.family());
    SetFontSize(font.pointSize());
    SetTextColor(brush.color());
    // Bits: 1 bold, 2 italic or oblique, 4 underline, 8 strike-through. A font of weight 75 with
    // underline gives 1 | 4 = 5.
    SetStyleButtons((font.weight() > 57 ? 1 : 0) | (font.style() != QFont::StyleNormal ? 2 : 0) |
                    (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0));
    ConnectToolBar();
}

void TextToolPrivate::OnSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    if (m_editing)
        return;
    // Without a selected text layer this returns early and the bar keeps its last values; only the
    // Warp button is switched off below.
    SyncToolBar();
    if (Ui::TextToolBarWidget* bar = Bar())
        bar->m_pWarp->setEnabled(SelectedTextLayer() > 0);
}

// The layer number is ignored: whichever layer changed, the selected one is read again. During an
// edit the bar is left alone.
void TextToolPrivate::OnTextLayerChanged(uint)
{
    if (!m_editing)
        SyncToolBar();
}
