// The property controls of the layers panel: blend mode and opacity of the
// selected layer as delayed undo steps, its lock flags, the blend mode keys,
// the Delete key and the conversion of a text layer.
#include "LayersWidget.h"

#include "ChangeBlendCommand.h"
#include "ChangeBlendModeCommandData.h"
#include "ChangeOpacityCommand.h"
#include "ChangeOpacityCommandData.h"
#include "CommandHandOver.h"
#include "ConvertTextToImageLayerCommand.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KLShortcut.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "ui_LayersWidget.h"

#include <memory>

namespace
{
// Lock flag bits of a layer.
constexpr uint LayersLockTransparent = 0x1;
constexpr uint LayersLockImage = 0x2;
constexpr uint LayersLockPosition = 0x4;
constexpr uint LayersLockAll = 0x8;
// Data types of the delayed commands the panel pushes.
constexpr int LayersOpacityKind = 36;
// Must differ from the opacity kind, because PushDelayed joins edits by kind and layer. The value
// -1 stays free as well: m_delayedCommandKind uses it for no pending step.
constexpr int LayersBlendKind = 37;
} // namespace

// Connects or disconnects the whole set of controls in one go. Spin box and slider end in the same
// slot, so opacityChanged has to cope with values from either.
void LayersWidget::ConnectLayerWidgetParamethers(bool connectIt)
{
    // The unique connection makes a repeated call with true harmless: a slot is not attached a
    // second time and runs once per change.
    const auto link = [this, connectIt](auto* sender, auto signal, auto slot) {
        if (connectIt)
            connect(sender, signal, this, slot, Qt::UniqueConnection);
        else
            disconnect(sender, signal, this, slot);
    };
    link(m_pForm->m_pOpacitySpin, qOverload<int>(&QSpinBox::valueChanged), &LayersWidget::opacityChanged);
    link(m_pForm->m_pOpacitySlider, &QSlider::valueChanged, &LayersWidget::opacityChanged);
    link(m_pForm->m_pBlendCombo, qOverload<int>(&QComboBox::currentIndexChanged), &LayersWidget::layerBlendingModeChanged);
    link(m_pForm->m_pLockAll, &QAbstractButton::toggled, &LayersWidget::LockAll);
    link(m_pForm->m_pLockImage, &QAbstractButton::toggled, &LayersWidget::LockImagePixels);
    link(m_pForm->m_pLockTransparent, &QAbstractButton::toggled, &LayersWidget::LockTransparent);
    link(m_pForm->m_pLockPosition, &QAbstractButton::toggled, &LayersWidget::LockPosition);
}

// Finds the row the property edits act on, which is the first selected index when several are
// selected. On false, row keeps its old value. On true, the view's model is a KLDocumentModel with
// a document, which is why callers may use static_cast and GetDocument() without checking again.
bool LayersWidget::SelectedLayerRow(int& row) const
{
    auto* model = qobject_cast<KLDocumentModel*>(m_pLayersList->model());
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    if (!model || !model->GetDocument() || indexes.isEmpty() || !indexes.first().isValid())
        return false;
    row = indexes.first().row();
    return true;
}

// Takes ownership of command and data on every path. Dragging the opacity of layer 3 from 80
// through 50 to 20 pushes one step at the first change; the later calls match kind and layer, and
// their objects are dropped. Callers still set the new value on the model afterwards, with or
// without a history.
void LayersWidget::PushDelayed(KeloCommand* command, KeloCommandData* data, int kind, uint layer)
{
    std::unique_ptr<KeloCommand> owned(command);
    KeloUndoStack* stack = m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr;
    // A pending step of the same kind for the same layer takes the new value
    // itself; another layer's edit gets its own step.
    if (!stack || (m_delayedCommandKind == kind && m_delayedCommandLayer == layer))
    {
        delete data;
        return;
    }
    // From here the command carries the data, so the data has to be set before the command is
    // handed over.
    owned->SetCommandData(data);
    // Handing over pushes the older pending step; when that throws, nothing
    // is pending any more.
    m_delayedCommandKind = -1;
    HandOverDelayedCommand(*stack, owned);
    // Recorded only after the hand-over returned, so that a later edit is never joined to a step
    // that was not accepted.
    m_delayedCommandKind = kind;
    m_delayedCommandLayer = layer;
}

void LayersWidget::layerBlendingModeChanged(int mode)
{
    int row = 0;
    if (!SelectedLayerRow(row))
        return;
    auto* model = static_cast<KLDocumentModel*>(m_pLayersList->model());
    // Commands and the document count layers from 1, the model counts rows from 0: row 0 is layer
    // 1.
    const uint layer = uint(row + 1);
    auto* data = new ChangeBlendModeCommandData;
    // The old mode has to be read before SetBlendingMode below replaces it, or undo would have
    // nothing to go back to.
    data->SetOldMode(model->GetBlendingMode(uint(row)));
    data->SetLayerNuber(layer);
    data->SetNewMode(uint(mode));
    auto* command = new ChangeBlendCommand(model->GetDocument());
    command->setText(tr("Change blend mode"));
    PushDelayed(command, data, LayersBlendKind, layer);
    model->SetBlendingMode(uint(row), uint(mode));
}

void LayersWidget::opacityChanged(int value)
{
    int row = 0;
    if (!SelectedLayerRow(row))
        return;
    auto* model = static_cast<KLDocumentModel*>(m_pLayersList->model());
    const uint layer = uint(row + 1);
    // Scales to the range 0 to 1: with a maximum of 100, a value of 50 gives 0.5. The cast
    // prevents integer division. Slider values are divided by the spin box's maximum too, so both
    // controls need the same range.
    const double opacity = double(value) / m_pForm->m_pOpacitySpin->maximum();
    auto* data = new ChangeOpacityCommandData;
    data->SetOldOpacity(RequestedOpacity(*model, uint(row)));
    data->SetLayerNuber(layer);
    data->SetNewOpacity(opacity);
    auto* command = new ChangeOpacityCommand(model->GetDocument());
    command->setText(tr("Change opacity"));
    PushDelayed(command, data, LayersOpacityKind, layer);
    model->SetOpacity(uint(row), opacity);
}

// True only when the layer, counted from 1, is the single selected one; with several selected,
// reports leave the controls alone.
bool LayersWidget::IsShownLayer(uint layer) const
{
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    return indexes.size() == 1 && uint(indexes.first().row() + 1) == layer;
}

double LayersWidget::RequestedOpacity(const KLDocumentModel& model, uint row)
{
    // The document applies opacities on its parameter thread and reports
    // them later; until then the row keeps the older value.
    KLDocumentInterface* document = model.GetDocument();
    return document ? document->GetRequestedOpacity(row + 1) : model.GetOpacity(row);
}

void LayersWidget::RaiseDocumentState()
{
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    if (KLDocumentInterface* document = model ? model->GetDocument() : nullptr)
        document->SetDocumentState(document->GetDocumentState() + 1);
}

// The reported opacity is ignored on purpose. The document state goes up for any layer, while the
// controls follow only the shown one.
void LayersWidget::OnOpacityChanged(uint layer, qreal)
{
    if (!m_pDocumentView)
        return;
    RaiseDocumentState();
    // A report can come after the user asked for a newer opacity (a slider
    // drag runs ahead of the parameter thread): the controls keep showing
    // what the layer is about to show.
    auto* model = static_cast<KLDocumentModel*>(m_pLayersList->model());
    if (IsShownLayer(layer) && model)
        updateCurrentOpacity(RequestedOpacity(*model, layer - 1));
}

void LayersWidget::OnBlendModeChanged(uint layer, uint mode)
{
    if (!m_pDocumentView)
        return;
    RaiseDocumentState();
    if (IsShownLayer(layer))
        updateCurrentBlendingMode(int(mode));
}

// Shared body of the four lock slots. It rebuilds the complete flag set from the buttons and needs
// exactly one selected layer.
void LayersWidget::ChangeLock(uint bit, bool on)
{
    auto* model = qobject_cast<KLDocumentModel*>(m_pLayersList->model());
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    DispatchSelectionCount();
    if (indexes.size() != 1 || !model || !indexes.first().isValid())
        return;
    const uint row = uint(indexes.first().row());
    const QList<QPair<uint, QAbstractButton*>> buttons{{LayersLockTransparent, m_pForm->m_pLockTransparent},
                                                       {LayersLockImage, m_pForm->m_pLockImage},
                                                       {LayersLockPosition, m_pForm->m_pLockPosition},
                                                       {LayersLockAll, m_pForm->m_pLockAll}};
    // The changed bit comes from the argument, the others from their buttons. Switching on the
    // image lock while position is checked gives 0x2 | 0x4 = 0x6.
    uint flags = on ? bit : 0;
    for (const auto& button : buttons)
        if (button.first != bit && button.second->isChecked())
            flags |= button.first;
    if (bit == LayersLockAll)
    {
        m_pForm->m_pOpacitySpin->setEnabled(!on);
        m_pForm->m_pOpacitySlider->setEnabled(!on);
        m_pForm->m_pBlendCombo->setEnabled(!on);
        if (on)
        {
            for (QWidget* widget : {m_pForm->m_pLockTransparent, m_pForm->m_pLockPosition, m_pForm->m_pLockImage})
                widget->setEnabled(false);
            // While everything is locked the controls are given mode 0 and full opacity instead of
            // the layer's values; unlocking reads the real ones back from the model.
            updateCurrentBlendingMode(0);
            updateCurrentOpacity(1.0);
        }
        else
        {
            m_pForm->m_pLockPosition->setEnabled(true);
            m_pForm->m_pLockImage->setEnabled(true);
            // The transparency button stays disabled while the image lock is still checked.
            m_pForm->m_pLockTransparent->setEnabled(!(flags & LayersLockImage));
            updateCurrentBlendingMode(int(model->GetBlendingMode(row)));
            updateCurrentOpacity(RequestedOpacity(*model, row));
        }
    }
    model->SetLockFlags(row, flags);
}

void LayersWidget::LockAll(bool on)
{
    ChangeLock(LayersLockAll, on);
}

void LayersWidget::LockImagePixels(bool on)
{
    ChangeLock(LayersLockImage, on);
}

void LayersWidget::LockPosition(bool on)
{
    ChangeLock(LayersLockPosition, on);
}

void LayersWidget::LockTransparent(bool on)
{
    ChangeLock(LayersLockTransparent, on);
}

// Wraps at the end: with 3 entries, index 2 goes to 0. The layer itself changes through the combo
// box's signal, so this works only while the controls are connected.
void LayersWidget::CycleBlendModeForward()
{
    QComboBox* combo = m_pForm->m_pBlendCombo;
    if (combo->isEnabled() && combo->count() > 0)
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
}

void LayersWidget::CycleBlendModeBackward()
{
    QComboBox* combo = m_pForm->m_pBlendCombo;
    // Both the first entry and no entry (-1) wrap to the last one.
    if (combo->isEnabled() && combo->count() > 0)
        combo->setCurrentIndex(combo->currentIndex() <= 0 ? combo->count() - 1 : combo->currentIndex() - 1);
}

void LayersWidget::SetBlendMode(int index)
{
    if (m_pForm->m_pBlendCombo->isEnabled())
        m_pForm->m_pBlendCombo->setCurrentIndex(index);
}

// The position in m_blendShortcuts decides the action: 0 steps forward, 1 steps back, and later
// entries pick a mode directly, so entry 5 selects index 3. Reordering the list changes what the
// keys do.
void LayersWidget::OnShortcutActivated(const QKeySequence& key, int id)
{
    for (int i = 0; i < m_blendShortcuts.size(); ++i)
    {
        KLShortcut* shortcut = m_blendShortcuts.at(i);
        if (shortcut->Key() != key || shortcut->ID() != id)
            continue;
        if (i == 0)
            CycleBlendModeForward();
        else if (i == 1)
            CycleBlendModeBackward();
        else
            SetBlendMode(i - 2);
        return;
    }
}

// Selected pixels come first. DeleteSelection also returns true when it handled the key without
// deleting, as for a layer that is not a raster layer, and then the layer itself stays. Only on
// false does the open tab decide what is deleted.
void LayersWidget::OnDelete()
{
    if (DeleteSelection(tr("Delete selection")))
        return;
    QWidget* page = m_pForm->m_pTabWidget->currentWidget();
    if (page == m_pForm->m_pLayersWidget)
        m_pLayersList->OnDeleteLayer();
    else if (page == m_pForm->m_pPathsWidget)
        DeleteCurrentPath();
}

void LayersWidget::ConvertTextLayer()
{
    int row = 0;
    if (!SelectedLayerRow(row))
        return;
    auto* model = static_cast<KLDocumentModel*>(m_pLayersList->model());
    // Not null here, since SelectedLayerRow found a selected index through it.
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndex index = model->index(row, 0);
    std::unique_ptr<KeloCommand> command =
        std::make_unique<ConvertTextToImageLayerCommand>(model->GetDocument(), uint(row + 1), selection);
    command->setText(tr("Convert text layer"));
    HandOverCommand(m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr, command, nullptr);
    selection->clear();
    selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
}
