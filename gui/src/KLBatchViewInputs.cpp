// The input panel of the batch view: the input list over the document's input
// model, the add buttons of the registered input actions, Remove and Refresh,
// the count label and Run Batch, thumbnails gathered into one repaint, and the
// output settings that reach the settings page's preview.

#include "private/KLBatchViewPrivate.h"

#include "KLBatchDocument.h"
#include "KLBatchFSSettings.h"
#include "KLBatchInputDelegate.h"
#include "KLBatchInputModel.h"
#include "KLBatchOutputSettings.h"
#include "KLBatchPreview.h"
#include "KLBatchThumbnailManager.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QToolButton>

// Connects the input list, its buttons and the output settings to the preview, the count label and
// Run Batch. Removing or refreshing goes to the input model or the manager's update handler. The
// model's change signals then come back through the slots that ConnectDocument attaches, and these
// recompute the count and the Run Batch state. m_pDocument is shared by these steps and may be
// null, so the methods that use it check it first. This setup must run before the other methods
// here, as it gives m_repaintTimer and m_pDocument their starting values.
void KLBatchView::Private::SetUpInputPanel()
{
    KLBatchView* view = m_pOwner;
    // -1 means that no repaint is pending; OnInputThumbnailReady starts a timer only while the
    // field holds this value.
    m_repaintTimer = -1;
    m_settings.m_pInputView->setObjectName(QStringLiteral("BATCHINPUTVIEW"));
    auto* delegate = new KLBatchInputDelegate(view);
    m_settings.m_pInputView->setItemDelegate(delegate);
    // The view's own icon size would shrink a picture to a sliver of it.
    m_settings.m_pInputView->ensurePolished();
    // The size is worked out from the view's font, which is final only after polishing, so the
    // order of these calls matters.
    m_settings.m_pInputView->setIconSize(delegate->PictureSize(m_settings.m_pInputView->font()));
    m_pDocument = nullptr;
    if (KLBatchManager* manager = KLBatchManager::Instance())
    {
        // Actions registered before this view existed send no signal to it, so their buttons are
        // built here; the two connections cover later changes.
        RebuildInputButtons(manager->GetInputActions());
        connect(manager, &KLBatchManager::InputActionRegistered, view, &KLBatchView::OnInputActionRegistered);
        connect(manager, &KLBatchManager::InputActionUnregistered, view, &KLBatchView::OnInputActionUnregistered);
    }
    connect(KLBatchThumbnailManager::Instance(), &KLBatchThumbnailManager::ThumbnailReady, view,
            &KLBatchView::OnInputThumbnailReady);
    connect(m_settings.m_pInputRemove, &QToolButton::clicked, view, &KLBatchView::OnInputRemove);
    connect(m_settings.m_pInputRefresh, &QToolButton::clicked, view, &KLBatchView::OnInputRefresh);
    // The filter lets eventFilter see the Delete key before the list handles it.
    m_settings.m_pInputView->installEventFilter(view);
}

void KLBatchView::Private::RebuildInputButtons(const QList<QAction*>& actions)
{
    // The row is rebuilt from nothing on each call, with one column per action in list order. The
    // buttons do not own their actions, so deleting them leaves the actions alive.
    QGridLayout* grid = m_settings.m_pInputAddLayout;
    // takeAt hands the item over to the caller and the rest move up, so index 0 is taken until
    // nothing is left. The layout item does not own its widget, hence the two deletes.
    while (QLayoutItem* item = grid->takeAt(0))
    {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < actions.size(); ++i)
    {
        auto* button = new QToolButton(m_settings.m_pInputAdd);
        button->setMinimumSize(m_settings.m_pInputRemove->minimumSize());
        button->setMaximumSize(m_settings.m_pInputRemove->maximumSize());
        grid->addWidget(button, 0, i);
        // The default action gives the button its text, icon and enabled state, and a click
        // triggers that action.
        button->setDefaultAction(actions.at(i));
    }
}

void KLBatchView::OnInputActionRegistered(QAction*, int)
{
    // The signal's arguments are not used: the new button appears because the manager's list, read
    // again here, contains the action.
    if (KLBatchManager* manager = KLBatchManager::Instance())
        d->RebuildInputButtons(manager->GetInputActions());
}

void KLBatchView::OnInputActionUnregistered(QAction*)
{
    if (KLBatchManager* manager = KLBatchManager::Instance())
        d->RebuildInputButtons(manager->GetInputActions());
}

// One row per click or key press: the first selected one.
void KLBatchView::Private::RemoveSelectedInput()
{
    QItemSelectionModel* selection = m_settings.m_pInputView->selectionModel();
    KLBatchInputModel* inputs = m_pDocument ? m_pDocument->GetInputModel() : nullptr;
    if (!selection || !inputs)
        return;
    // selectedRows lists a row only if all its columns are selected.
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty())
        return;
    const QModelIndex row = rows.first();
    // A row number counts within its parent, so the parent goes along: row 1 inside a branch is
    // not row 1 of the top level. The model check keeps an index of some other model from removing
    // an unrelated row.
    if (row.isValid() && row.model() == inputs)
        inputs->removeRow(row.row(), row.parent());
}

bool KLBatchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->m_settings.m_pInputView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete))
    {
        d->RemoveSelectedInput();
        // Returning true keeps the key from the list, while the ignored state lets Qt offer it to
        // the parent widget.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void KLBatchView::OnInputRemove()
{
    d->RemoveSelectedInput();
}

void KLBatchView::OnInputRefresh()
{
    // The button passes true and LoadBatch passes false; the flag goes unchanged to the update
    // handler.
    d->RefreshInputs(true);
}

void KLBatchView::Private::RefreshInputs(bool ignoreModificationTime)
{
    KLBatchManager* manager = KLBatchManager::Instance();
    auto* inputs = qobject_cast<KLBatchInputModel*>(m_settings.m_pInputView->model());
    if (!manager || !inputs)
        return;
    // Only top-level rows are passed to the handler. The row count is read again on each pass, so
    // the bound follows the model if an update changes it.
    for (int row = 0; row < inputs->rowCount(); ++row)
    {
        if (KLBatchManager::KLInputUpdateHandler* handler = manager->InputUpdateHandler())
            handler->Update(inputs, inputs->index(row, 0), ignoreModificationTime);
    }
}

void KLBatchView::OnInputSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // The first argument holds just what this change added to the selection, so a change that only
    // deselects disables Remove and sends the preview an empty path.
    d->m_settings.m_pInputRemove->setEnabled(!selected.isEmpty());
    const QModelIndexList indexes = selected.indexes();
    d->m_settings.m_pPreviewLabel->SetInputFile(
        indexes.isEmpty() ? QString() : indexes.first().data(KLBatchInputModel::PathRole).toString());
}

void KLBatchView::Private::UpdateInputCount()
{
    int count = 0;
    // The model's count of file nodes is shown, not its row count; without a document or model the
    // label says 0.
    if (m_pDocument && m_pDocument->GetInputModel())
        count = m_pDocument->GetInputModel()->GetFileNodesCount();
    m_settings.m_pInputLabel->setText(QObject::tr("%1 file(s) in queue").arg(count));
}

void KLBatchView::Private::UpdateRunButton()
{
    // Disabling first means that each early exit leaves the button off. It comes on only with an
    // output path and at least one file: 3 files and an empty path keep it disabled.
    m_settings.m_pRunBatch->setEnabled(false);
    if (!m_pDocument)
        return;
    KLBatchOutputSettings* settings = m_pDocument->GetOutputSettings();
    KLBatchInputModel* inputs = m_pDocument->GetInputModel();
    if (settings && inputs && !settings->GetPath().isEmpty() && inputs->GetFileNodesCount() != 0)
        m_settings.m_pRunBatch->setEnabled(true);
}

void KLBatchView::OnInputDataChanged()
{
    d->UpdateInputCount();
    d->UpdateRunButton();
}

void KLBatchView::OnInputRowsInserted()
{
    d->UpdateInputCount();
    d->UpdateRunButton();
    // The input model adds an inserted branch's files to its count only after
    // it announced the rows: the count is read again once that is done, or
    // the first file added would leave Run Batch disabled.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // This runs from the event loop and reads m_pDocument afresh. Since the view is the
            // context object, Qt drops the call if the view is destroyed first.
            d->UpdateInputCount();
            d->UpdateRunButton();
        },
        Qt::QueuedConnection);
}

void KLBatchView::OnInputRowsRemoved()
{
    d->UpdateInputCount();
    d->UpdateRunButton();
}

void KLBatchView::OnOutputPathChanged()
{
    d->UpdateRunButton();
}

// The document's signals that the view follows, on or off.
void KLBatchView::Private::ConnectDocument(bool on)
{
    // This acts on the document that m_pDocument holds at the time of the call. Switch off before
    // the pointer changes, or the old document's signals keep reaching the view.
    if (!m_pDocument)
        return;
    KLBatchView* view = m_pOwner;
    KLBatchOutputSettings* settings = m_pDocument->GetOutputSettings();
    KLBatchInputModel* inputs = m_pDocument->GetInputModel();
    if (!on)
    {
        // The null signal and null slot match every connection from this sender to the view, so a
        // signal connected below needs no matching line here.
        disconnect(m_pDocument, nullptr, view, nullptr);
        if (settings)
            disconnect(settings, nullptr, view, nullptr);
        if (inputs)
            disconnect(inputs, nullptr, view, nullptr);
        return;
    }
    // These connections are not unique: switching on twice without switching off between would run
    // each slot twice per signal.
    connect(m_pDocument, &KLBatchDocument::DocumentNameChanged, view, &KLBatchView::OnDocumentNameChanged);
    connect(m_pDocument, &KLBatchDocument::ModificationStateChanged, view, &KLBatchView::OnDocumentStateChanged);
    if (settings)
    {
        connect(settings, &KLBatchOutputSettings::PathChanged, view, &KLBatchView::OnOutputPathChanged);
        connect(settings, &KLBatchOutputSettings::TransformationChanged, view,
                &KLBatchView::OnOutputTransformationChanged);
        connect(settings, &KLBatchOutputSettings::CropChanged, view, &KLBatchView::OnOutputCropChanged);
    }
    if (inputs)
    {
        connect(inputs, &QAbstractItemModel::dataChanged, view, &KLBatchView::OnInputDataChanged);
        connect(inputs, &QAbstractItemModel::rowsRemoved, view, &KLBatchView::OnInputRowsRemoved);
        connect(inputs, &QAbstractItemModel::rowsInserted, view, &KLBatchView::OnInputRowsInserted);
    }
}

// Thumbnails of rows outside the visible area cause no repaint; any number
// within 100 ms cause one.
void KLBatchView::OnInputThumbnailReady(void* key)
{
    if (!d->m_pDocument || !d->m_pDocument->GetInputModel())
        return;
    // The key is matched against the rows' internal pointers. While a timer is pending, further
    // thumbnails start no new one.
    if (d->FindVisibleInputIndex(key).isValid() && d->m_repaintTimer == -1)
        d->m_repaintTimer = startTimer(100, Qt::CoarseTimer);
}

QModelIndex KLBatchView::Private::FindVisibleInputIndex(void* key) const
{
    const QTreeView* view = m_settings.m_pInputView;
    const int bottom = view->viewport()->rect().bottom();
    // The walk steps from row to row down the viewport, so rows may differ in height and the cost
    // depends on the visible rows, not on the length of the list.
    for (int y = view->viewport()->rect().top(); y <= bottom;)
    {
        const QModelIndex index = view->indexAt(QPoint(0, y));
        // An invalid index means the walk has passed the last row; returning it tells the caller
        // that the key was not found.
        if (!index.isValid() || index.internalPointer() == key)
            return index;
        // QRect::bottom() is the last pixel inside the row: a row 40 pixels high at y 0 has its
        // bottom at 39, so the next probe is at 40.
        y = view->visualRect(index).bottom() + 1;
    }
    return QModelIndex();
}

void KLBatchView::OnOutputCropChanged()
{
    // Without a document or settings the preview gets default crop values, so it does not keep
    // those set before.
    const KLBatchOutputSettings* settings = d->m_pDocument ? d->m_pDocument->GetOutputSettings() : nullptr;
    d->m_settings.m_pPreviewLabel->SetCropSettings(settings ? settings->GetCropSettings()
                                                            : KLBatchOutputSettings::Crop());
}

void KLBatchView::OnOutputTransformationChanged()
{
    const KLBatchOutputSettings* settings = d->m_pDocument ? d->m_pDocument->GetOutputSettings() : nullptr;
    d->m_settings.m_pPreviewLabel->SetTransformationSettings(settings ? settings->GetTransformationSettings()
                                                                      : KLBatchOutputSettings::Transformation());
}

void KLBatchView::OnSettingsCropChanged()
{
    // This reads the settings page, whereas OnOutputCropChanged reads the document's settings; the
    // preview shows whichever reported last.
    d->m_settings.m_pPreviewLabel->SetCropSettings(d->m_settings.m_pSettingsContent->GetCropSettings());
}

void KLBatchView::OnSettingsTransformationChanged()
{
    d->m_settings.m_pPreviewLabel->SetTransformationSettings(
        d->m_settings.m_pSettingsContent->GetTransformationSettings());
}
