// What the layers panel enables and shows by the number of selected layers,
// the selected layer's flags and mask, and the document lock.
#include "LayersWidget.h"

#include "KLChannelsListView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "PathListView.h"
#include "VNDocumentView.h"
#include "ui_LayersWidget.h"

#include <QtWidgets/QAction>

// Takes the count from the selection model on each call, so it can also be called when only the
// mask or the document lock has changed. selectedRows counts a row only if it is selected across
// all columns. Without a selection model the widgets keep their state.
void LayersWidget::DispatchSelectionCount()
{
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    if (!selection)
        return;
    const int count = selection->selectedRows().size();
    if (count == 0)
        OnSelectedZero();
    else if (count == 1)
        OnSelectedOne();
    else
        OnSelected2Above();
}

// Serves both the empty and the multiple selection, since neither has one layer whose values could
// be shown. ConnectLayerWidgetParamethers is left at false on return; it gets true again when
// OnSelectedOne has loaded a layer.
void LayersWidget::SelectedNoneOrSeveral()
{
    ConnectLayerWidgetParamethers(false);
    // The casts give the braced list a single element type; a range for cannot deduce one from
    // pointers to different widget classes.
    for (QWidget* widget : {static_cast<QWidget*>(m_pForm->m_pDeleteLayer), static_cast<QWidget*>(m_pForm->m_pCreateMask),
                            static_cast<QWidget*>(m_pForm->m_pLoadMaskAsSelection),
                            static_cast<QWidget*>(m_pForm->m_pOpacitySlider), static_cast<QWidget*>(m_pForm->m_pOpacitySpin)})
        widget->setEnabled(false);
    m_pForm->m_pOpacitySpin->setValue(m_pForm->m_pOpacitySpin->maximum());
    m_pForm->m_pBlendCombo->setCurrentIndex(0);
    m_pForm->m_pBlendCombo->setEnabled(false);
    for (QWidget* widget : {m_pForm->m_pLockAll, m_pForm->m_pLockImage, m_pForm->m_pLockPosition, m_pForm->m_pLockTransparent,
                            m_pForm->m_pStrokeWithBrush, m_pForm->m_pFillWithForeground})
        widget->setEnabled(false);
    // Entries 3 and 4 go with the stroke and fill buttons: OnSelectedOne gives all four the same
    // value. The list must hold at least five entries, because at() does not accept an index out
    // of range.
    m_pathMenuActions.at(3)->setEnabled(false);
    m_pathMenuActions.at(4)->setEnabled(false);
    HideAdjustmentPanelKeepingOpen();
    emit LayerFocusChanged(true);
}

void LayersWidget::OnSelectedZero()
{
    SelectedNoneOrSeveral();
}

void LayersWidget::OnSelected2Above()
{
    SelectedNoneOrSeveral();
}

void LayersWidget::OnSelectedOne()
{
    // This false and the true further down enclose the loading of the layer's values. Code that
    // writes to these controls belongs between the two calls.
    ConnectLayerWidgetParamethers(false);
    for (QWidget* widget : {static_cast<QWidget*>(m_pForm->m_pOpacitySlider), static_cast<QWidget*>(m_pForm->m_pOpacitySpin),
                            static_cast<QWidget*>(m_pForm->m_pBlendCombo), static_cast<QWidget*>(m_pForm->m_pLockAll),
                            static_cast<QWidget*>(m_pForm->m_pLockImage), static_cast<QWidget*>(m_pForm->m_pLockPosition),
                            static_cast<QWidget*>(m_pForm->m_pLockTransparent)})
        widget->setEnabled(true);
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    const QModelIndex index = rows.value(0);
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    uint flags = 0;
    int kind = KLDocumentInterface::RasterLayer;
    if (model && index.isValid())
    {
        const uint row = uint(index.row());
        // The model is asked by zero-based row and the document by row + 1, so row 0 is document
        // layer 1.
        const uint layer = row + 1;
        updateCurrentOpacity(RequestedOpacity(*model, row));
        updateCurrentBlendingMode(int(model->GetBlendingMode(row)));
        flags = model->GetLockFlags(row);
        // Blocking the button's signals keeps the display of a stored flag from reaching connected
        // slots as if the user had clicked.
        const auto check = [](QAbstractButton* button, bool on) {
            const QSignalBlocker blocker(button);
            button->setChecked(on);
        };
        check(m_pForm->m_pLockTransparent, flags & 0x1);
        check(m_pForm->m_pLockImage, flags & 0x2);
        check(m_pForm->m_pLockPosition, flags & 0x4);
        check(m_pForm->m_pLockAll, flags & 0x8);
        const bool lockAll = flags & 0x8;
        // Bit 0x8 overrides the three single locks without clearing them. With flags 0x9 both the
        // transparency button and the lock-all button are checked, but only lock-all can be
        // clicked.
        for (QWidget* widget : {m_pForm->m_pLockTransparent, m_pForm->m_pLockImage, m_pForm->m_pLockPosition})
            widget->setEnabled(!lockAll);
        if (document)
        {
            kind = int(document->GetLayerType(layer));
            const bool adjustment = kind == KLDocumentInterface::AdjustmentLayer;
            const bool mask = document->HasMask(layer);
            // An adjustment layer can be deleted whatever else exists, but the last layer of
            // another kind has to stay. With two raster layers and one adjustment layer the count
            // is 2 and any unlocked one can go; once a raster layer is gone the count is 1 and
            // only the adjustment layer can.
            m_pForm->m_pDeleteLayer->setEnabled(!lockAll && (adjustment || NotAdjustmentCount() >= 2));
            m_pForm->m_pCreateMask->setEnabled(!lockAll && !mask);
            m_pForm->m_pLoadMaskAsSelection->setEnabled(mask);
            // Has to come after the loop over the single locks, which would otherwise enable these
            // two buttons again.
            if (adjustment)
            {
                m_pForm->m_pLockTransparent->setEnabled(false);
                m_pForm->m_pLockImage->setEnabled(false);
            }
        }
        LayerCurrentIndexChanged(index);
    }
    ConnectLayerWidgetParamethers(true);

    bool paintable = false;
    QItemSelectionModel* paths = m_pPathList->selectionModel();
    // A non-null document implies a non-null model, so the model needs no test of its own here. On
    // a selected mask only bit 0x8 prevents painting; otherwise the layer must be a raster layer
    // with 0x2 and 0x8 both clear. Flags 0x2 therefore allow stroke and fill on the mask but not
    // on the layer, while 0x1 or 0x4 alone prevent neither.
    if (paths && paths->selectedRows().size() == 1 && document && !document->GetLockState() && index.isValid())
        paintable = model->GetMaskSelected(uint(index.row())) ? !(flags & 0x8)
                                                               : kind == KLDocumentInterface::RasterLayer && !(flags & 0xA);
    m_pForm->m_pStrokeWithBrush->setEnabled(paintable);
    m_pForm->m_pFillWithForeground->setEnabled(paintable);
    m_pathMenuActions.at(3)->setEnabled(paintable);
    m_pathMenuActions.at(4)->setEnabled(paintable);

    if (m_adjustmentPanelKeptOpen)
        FollowAdjustmentLayer(index);
}

// The argument is not needed: OnSelectedOne asks the model whether the mask is selected, because
// stroke and fill follow different rules for a mask and for a layer.
void LayersWidget::OnMaskSelected(bool)
{
    DispatchSelectionCount();
}

void LayersWidget::OnMaskExist(uint)
{
    emit DisableCreateMaskAction(true);
}

void LayersWidget::OnMaskEmpty(uint)
{
    emit DisableCreateMaskAction(false);
}

void LayersWidget::OnDocumentLocked()
{
    emit DisableAllLayerAction(true);
    emit DisableCreateMaskAction(true);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pForm->m_pLockAll), static_cast<QWidget*>(m_pForm->m_pLockImage),
          static_cast<QWidget*>(m_pForm->m_pLockPosition), static_cast<QWidget*>(m_pForm->m_pLockTransparent),
          static_cast<QWidget*>(m_pForm->m_pOpacitySlider), static_cast<QWidget*>(m_pForm->m_pOpacitySpin),
          static_cast<QWidget*>(m_pForm->m_pBlendCombo), static_cast<QWidget*>(m_pForm->m_pNewLayer),
          static_cast<QWidget*>(m_pForm->m_pDeleteLayer), static_cast<QWidget*>(m_pForm->m_pCreateMask),
          static_cast<QWidget*>(m_pForm->m_pLoadMaskAsSelection), static_cast<QWidget*>(m_pForm->m_pLoadChannelAsSelection),
          static_cast<QWidget*>(m_pForm->m_pSaveSelectionAsChannel), static_cast<QWidget*>(m_pForm->m_pNewChannel),
          static_cast<QWidget*>(m_pForm->m_pDeleteCurrentChannel), static_cast<QWidget*>(m_pForm->m_pFillWithForeground),
          static_cast<QWidget*>(m_pForm->m_pStrokeWithBrush), static_cast<QWidget*>(m_pForm->m_pLoadAsSelection),
          static_cast<QWidget*>(m_pForm->m_pMakeNewPath), static_cast<QWidget*>(m_pForm->m_pDeletePath)})
        widget->setEnabled(false);
    for (QAction* action : m_pathMenuActions)
        action->setEnabled(false);
}

// Controls that depend on the selected layer come back through DispatchSelectionCount instead of
// being enabled outright, so the layer's own lock flags still apply. The channel buttons likewise
// ask the channel list what it allows.
void LayersWidget::OnDocumentUnlocked()
{
    emit DisableAllLayerAction(false);
    emit DisableCreateMaskAction(false);
    if (m_pPathList->selectionModel())
        PathSelectionChanged(QItemSelection(), QItemSelection());
    DispatchSelectionCount();
    m_pForm->m_pNewLayer->setEnabled(true);
    m_pForm->m_pNewChannel->setEnabled(true);
    m_pForm->m_pSaveSelectionAsChannel->setEnabled(m_pChannelsList->IsSaveAsChannelAllow());
    m_pForm->m_pLoadChannelAsSelection->setEnabled(m_pChannelsList->IsLoadAsSelectionAllow());
    m_pForm->m_pNewChannel->setEnabled(m_pChannelsList->IsNewLayerAllow());
    m_pForm->m_pDeleteCurrentChannel->setEnabled(m_pChannelsList->IsDeleteAllow());
}

// Only the two signals are sent; unlike OnDocumentLocked, this leaves the enabled state of the
// panel's widgets alone.
void LayersWidget::OnBlockHistoryOperations(bool block)
{
    emit DisableAllLayerAction(block);
    emit DisableCreateMaskAction(block);
}

int LayersWidget::NotAdjustmentCount()
{
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return 0;
    int count = 0;
    // Layer 0 is not counted, in line with the row + 1 numbering in OnSelectedOne: a
    // GetLayersCount of 4 looks at layers 1 to 3.
    for (uint layer = 1; layer < document->GetLayersCount(); ++layer)
        count += document->GetLayerType(layer) != KLDocumentInterface::AdjustmentLayer ? 1 : 0;
    return count;
}
