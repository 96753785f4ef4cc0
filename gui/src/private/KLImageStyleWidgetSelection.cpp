// Selecting presets and applying them to the document's style.
#include "KLImageStyleWidget_p.h"

#include "CommandHandOver.h"
#include "KLDocumentInterface.h"
#include "KLImageStyleWidget.h"
#include "KLMdiSubWindow.h"
#include "KLStyle.h"
#include "KLStyleChangeModelCommand.h"
#include "KLStyleChangeModelCommandData.h"
#include "KLStyleProxy.h"
#include "KeloUndoStack.h"
#include "private/KLStyleItemModel.h"

#include <QtCore/QScopedValueRollback>

QModelIndexList KLImageStyleWidgetPrivate::SelectedStyles() const
{
    return form.m_pStyles->selectionModel()->selectedIndexes();
}

// The model hands the proxy over as a void pointer. An invalid index or a row without one gives
// null, which callers check before use.
KLStyleProxy* KLImageStyleWidgetPrivate::RowProxy(const QModelIndex& index) const
{
    return static_cast<KLStyleProxy*>(index.data(StyleProxyRole).value<void*>());
}

QString KLImageStyleWidgetPrivate::RowUID(const QModelIndex& index) const
{
    return index.data(StyleUIDRole).toString();
}

// Clears first because Select adds to a selection without dropping the old rows. Both steps emit
// selection changes, so the caller sets styleSelectionBlocked.
void KLImageStyleWidgetPrivate::SelectOnly(const QModelIndex& index)
{
    QItemSelectionModel* selection = form.m_pStyles->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Current);
}

// Puts the list back after the user chose to stay. The guard keeps this from asking again, and an
// invalid previous leaves nothing selected. selectionStayed tells SelectAndApplyStyle, which
// triggered the change, that it must stop.
void KLImageStyleWidgetPrivate::RestoreSelection(const QModelIndex& previous)
{
    QScopedValueRollback<bool> blocked(styleSelectionBlocked, true);
    form.m_pStyles->selectionModel()->clearSelection();
    if (previous.isValid())
        form.m_pStyles->selectionModel()->setCurrentIndex(previous,
                                                          QItemSelectionModel::Select | QItemSelectionModel::Current);
    selectionStayed = true;
}

// Reacts to selection changes not made under styleSelectionBlocked. One selected row is loaded
// into the document, or just shown when there is no document; any other number empties the effects
// view. The question always comes before the document or the view is touched.
void KLImageStyleWidgetPrivate::OnStyleSelectionChanged(const QItemSelection& selected,
                                                        const QItemSelection& deselected)
{
    Q_UNUSED(selected)
    if (styleSelectionBlocked)
        return;
    const QModelIndexList rows = SelectedStyles();
    const QModelIndexList before = deselected.indexes();
    // Held as a persistent index because the question can create a preset, and the row added for
    // it may shift the others. It stays invalid unless exactly one row was deselected.
    const QPersistentModelIndex previous = before.size() == 1 ? QPersistentModelIndex(before.first()) : QPersistentModelIndex();
    KLDocumentInterface* document = Document();
    KLStyleProxy* documentProxy = DocumentProxy();
    // The question before the document's style is replaced: false restores
    // the previous selection.
    const auto mayReplace = [&] {
        // With no previous row and no effects in the document nothing can be lost, so no question
        // is asked.
        const bool ask = previous.isValid() || documentProxy->rowCount() > 0;
        if (!ask || AskToSaveStyle(documentProxy, previous))
            return true;
        RestoreSelection(previous);
        return false;
    };

    if (rows.size() != 1)
    {
        if (document && documentProxy && !mayReplace())
            return;
        form.m_pSaveStyle->setEnabled(false);
        form.m_pSaveStyleAs->setEnabled(false);
        form.m_pAddEffect->setEnabled(false);
        form.m_pRemoveEffect->setEnabled(false);
        form.m_pRemoveStyle->setEnabled(false);
        SetEffectWidget(nullptr);
        SetEffectsModel(nullptr);
        return;
    }

    const QModelIndex row = rows.first();
    KLStyleProxy* rowProxy = RowProxy(row);
    const bool normal = RowUID(row) == NormalStyleUID();
    if (!currentSubWindow)
    {
        SetEffectWidget(nullptr);
        SetEffectsModel(nullptr);
        return;
    }
    // Without a document the preset's own effects are shown for viewing, with dragging and editing
    // buttons off.
    if (!document)
    {
        SetEffectWidget(nullptr);
        SetEffectsModel(rowProxy);
        SetDragAndDrop(false);
        form.m_pAddEffect->setEnabled(false);
        form.m_pRemoveEffect->setEnabled(false);
        form.m_pSaveStyle->setEnabled(false);
        form.m_pSaveStyleAs->setEnabled(false);
    }
    else if (documentProxy && rowProxy)
    {
        if (!mayReplace())
            return;
        // The undo step must be recorded before loading, while the document still holds the old
        // effects.
        RecordStyleChange();
        LoadRowIntoDocument(rowProxy);
        ShowDocumentEffects();
        form.m_pSaveStyleAs->setEnabled(true);
        form.m_pSaveStyle->setEnabled(!normal);
    }
    form.m_pRemoveStyle->setEnabled(!normal);
}

void KLImageStyleWidgetPrivate::ShowDocumentEffects()
{
    SetEffectWidget(nullptr);
    form.m_pAddEffect->setEnabled(true);
    form.m_pRemoveEffect->setEnabled(false);
    SetEffectsModel(DocumentProxy());
    SetDragAndDrop(true);
}

// Takes a snapshot of the document's style name, UID and effects as the undo side of a delayed
// command. While a style change is pending, further calls add nothing, so changing from A to B and
// then to C in that time leaves one step that goes back to A.
void KLImageStyleWidgetPrivate::RecordStyleChange()
{
    KeloUndoStack* stack = UndoStack();
    KLStyleProxy* proxy = DocumentProxy();
    if (pendingChange == PendingStyle || !stack || !proxy)
        return;
    auto* data = new KLStyleChangeModelCommandData;
    data->SetUndoStyleName(proxy->GetStyleName());
    data->SetUndoStyleUID(proxy->GetStyleUID());
    for (int row = 0; row < proxy->rowCount(); ++row)
    {
        const QModelIndex index = proxy->index(row, 0);
        data->AddUndoEffect(proxy->GetEffectUID(index), proxy->GetSessionData(index), proxy->IsEnabled(index));
    }
    std::unique_ptr<KeloCommand> command = std::make_unique<KLStyleChangeModelCommand>(Document(), true);
    command->SetCommandData(data);
    command->setText(KLImageStyleWidget::tr("Change style"));
    // Handing over pushes the older pending step; when that throws, nothing
    // is pending any more.
    pendingChange = NoPendingChange;
    HandOverDelayedCommand(*stack, command);
    pendingChange = PendingStyle;
}

// Carries the effects over through a temporary style, since proxies save to and load from styles.
// The guard keeps OnDocumentStyleUIDChanged from selecting a row in answer to the UID set here.
void KLImageStyleWidgetPrivate::LoadRowIntoDocument(KLStyleProxy* rowProxy)
{
    KLStyleProxy* proxy = DocumentProxy();
    KLStyle effects(QString(), QString(), nullptr, nullptr);
    rowProxy->SaveToStyle(effects);
    QScopedValueRollback<bool> blocked(documentUIDBlocked, true);
    proxy->LoadFromStyle(&effects);
    proxy->SetStyleName(rowProxy->GetStyleName());
    proxy->SetStyleUID(rowProxy->GetStyleUID());
}

// Sets the UID without moving the list's selection. The proxy isn't checked, so the caller must
// know that the document has one.
void KLImageStyleWidgetPrivate::SetDocumentStyleUID(const QString& uid)
{
    QScopedValueRollback<bool> blocked(documentUIDBlocked, true);
    DocumentProxy()->SetStyleUID(uid);
}

void KLImageStyleWidgetPrivate::SetDragAndDrop(bool on)
{
    QListView* list = form.m_pStyleDetails;
    list->setDragEnabled(on);
    list->setAcceptDrops(on);
    list->setDropIndicatorShown(on);
    // InternalMove lets a drag reorder effects within the list but not bring items in from
    // elsewhere.
    list->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

// Marks the row that matches the document's style without loading anything or asking. A UID with
// no row, for instance one filtered out by the group, leaves the selection alone and just
// refreshes the buttons.
void KLImageStyleWidgetPrivate::SelectStyle(const QString& uid)
{
    const QModelIndex row = model->FindStyleIndex(uid);
    if (!row.isValid())
    {
        UpdateButtons();
        return;
    }
    {
        QScopedValueRollback<bool> blocked(styleSelectionBlocked, true);
        SelectOnly(row);
    }
    form.m_pStyles->scrollTo(row);
}

// Selects a preset and loads it into the document, after the question about unsaved edits. That
// question comes from OnStyleSelectionChanged, so one selection change here is deliberately left
// unblocked.
void KLImageStyleWidgetPrivate::SelectAndApplyStyle(const QString& uid)
{
    const QModelIndex row = model->FindStyleIndex(uid);
    if (!row.isValid())
    {
        UpdateButtons();
        return;
    }
    QItemSelectionModel* selection = form.m_pStyles->selectionModel();
    // Reset before the selection changes, because RestoreSelection sets it from inside the signal
    // and a value left from an earlier call would stop this one.
    selectionStayed = false;
    if (!SelectedStyles().isEmpty())
    {
        // The deselection asks its question; "stay" keeps the old preset.
        selection->clearSelection();
        if (selectionStayed)
            return;
        // The question has been answered by now, so the new row is selected silently and
        // ApplySelectedStyle does the loading.
        QScopedValueRollback<bool> blocked(styleSelectionBlocked, true);
        selection->select(row, QItemSelectionModel::Select);
    }
    else
    {
        // With nothing selected before, this select runs the handler, which asks and already loads
        // the row. ApplySelectedStyle loads it once more, but adds no second undo step while the
        // first is pending.
        selection->select(row, QItemSelectionModel::Select);
        if (selectionStayed)
            return;
    }
    {
        QScopedValueRollback<bool> blocked(styleSelectionBlocked, true);
        selection->setCurrentIndex(row, QItemSelectionModel::Current);
    }
    form.m_pStyles->scrollTo(row);
    ApplySelectedStyle();
}

// Loads the selected row into the document without asking. If there isn't exactly one selected
// row, the document loses its effects and becomes Normal, which is how removing the applied preset
// ends. Without a document just the buttons are updated.
void KLImageStyleWidgetPrivate::ApplySelectedStyle()
{
    KLStyleProxy* documentProxy = DocumentProxy();
    if (Document() && documentProxy)
    {
        const QModelIndexList rows = SelectedStyles();
        KLStyleProxy* rowProxy = rows.size() == 1 ? RowProxy(rows.first()) : nullptr;
        if (rows.size() == 1 && rowProxy)
        {
            RecordStyleChange();
            LoadRowIntoDocument(rowProxy);
            ShowDocumentEffects();
        }
        else if (rows.size() != 1)
        {
            // Recorded before the rows go, as the snapshot is read from them.
            RecordStyleChange();
            documentProxy->removeRows(0, documentProxy->rowCount());
            documentProxy->SetStyleName(NormalStyleName());
            SetDocumentStyleUID(NormalStyleUID());
            ShowDocumentEffects();
        }
    }
    UpdateButtons();
}
