// The effects pane: the effects list's model and settings widget, and each
// edit of the document's effects as its undo step.
#include "KLImageStyleWidget_p.h"

#include "CommandHandOver.h"
#include "KLAddEffectDialog.h"
#include "KLDocumentInterface.h"
#include "KLImageStyleWidget.h"
#include "KLLog.h"
#include "KLMdiSubWindow.h"
#include "KLStyleChangeModelCommand.h"
#include "KLStyleChangeModelCommandData.h"
#include "KLStyleEffectCommand.h"
#include "KLStyleEffectCommandData.h"
#include "KLStyleProxy.h"
#include "KeloUndoStack.h"
#include "VNAdjustmentWidget.h"

#include <QtWidgets/QGridLayout>

// Shows the effects of a proxy, or none for null. The row selection at the end also runs when the
// proxy is already the list's model.
void KLImageStyleWidgetPrivate::SetEffectsModel(KLStyleProxy* proxy)
{
    QListView* list = form.m_pStyleDetails;
    if (list->model() != proxy)
    {
        // The settings widget shown so far belongs to a row of the old model, so it leaves before
        // the model changes.
        SetEffectWidget(nullptr);
        if (QItemSelectionModel* old = list->selectionModel())
        {
            QObject::disconnect(old, &QItemSelectionModel::selectionChanged, q,
                                &KLImageStyleWidget::OnEffectSelectionChanged);
            // The view makes a new selection model in setModel but does not delete the old one,
            // which would otherwise pile up with each change of model.
            old->deleteLater();
        }
        list->setModel(proxy);
        if (QItemSelectionModel* selection = list->selectionModel())
            QObject::connect(selection, &QItemSelectionModel::selectionChanged, q,
                             &KLImageStyleWidget::OnEffectSelectionChanged);
    }
    // Comes after the connection, so that selecting the first row of a new model runs
    // OnEffectSelectionChanged and brings up its settings. An empty model leaves the settings area
    // empty.
    if (proxy && proxy->rowCount() > 0 && list->selectionModel())
        list->selectionModel()->setCurrentIndex(proxy->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Current);
}

// Puts a widget into the single cell of the settings area, or empties the cell for null. The
// previous widget is detached and not deleted, because it comes from the proxy's session and can
// be shown again when its row is selected.
void KLImageStyleWidgetPrivate::SetEffectWidget(VNAdjustmentWidget* widget)
{
    QWidget* area = form.m_pEffectDetails;
    auto* layout = qobject_cast<QGridLayout*>(area->layout());
    if (!layout)
        layout = new QGridLayout(area);
    if (QLayoutItem* item = layout->itemAtPosition(0, 0))
    {
        if (QWidget* old = item->widget())
        {
            // This also deletes the layout item, so the widget has to be fetched from it first.
            layout->removeWidget(old);
            old->hide();
            old->setParent(nullptr);
            if (auto* settings = qobject_cast<VNAdjustmentWidget*>(old))
                QObject::disconnect(settings, &VNAdjustmentWidget::AboutUserParamsChanged, q,
                                    &KLImageStyleWidget::OnStyleEffectAboutToChange);
        }
    }
    if (!widget)
        return;
    layout->addWidget(widget, 0, 0);
    widget->setVisible(true);
    QObject::connect(widget, &VNAdjustmentWidget::AboutUserParamsChanged, q,
                     &KLImageStyleWidget::OnStyleEffectAboutToChange, Qt::UniqueConnection);
}

// Only a single selected row has settings to show. With none or several, the area is emptied and
// removing is disabled, while adding still depends on the document alone.
void KLImageStyleWidgetPrivate::OnEffectSelectionChanged()
{
    QListView* list = form.m_pStyleDetails;
    auto* proxy = qobject_cast<KLStyleProxy*>(list->model());
    const QModelIndexList rows = list->selectionModel() ? list->selectionModel()->selectedIndexes() : QModelIndexList();
    if (proxy)
        proxy->ClearAttachments();
    const bool withDocument = Document() != nullptr;
    if (rows.size() != 1 || !proxy)
    {
        SetEffectWidget(nullptr);
        form.m_pAddEffect->setEnabled(withDocument);
        form.m_pRemoveEffect->setEnabled(false);
        return;
    }
    const QModelIndex row = rows.first();
    proxy->AddAttachment(row);
    VNAdjustmentWidget* widget = proxy->GetSessionWidget(row);
    // The session widget is created the first time its row is selected and reused after that. If
    // there is still none, the null pointer just empties the area.
    if (!widget)
    {
        proxy->CreateSessionWidget(row);
        widget = proxy->GetSessionWidget(row);
    }
    if (withDocument)
    {
        form.m_pAddEffect->setEnabled(true);
        form.m_pRemoveEffect->setEnabled(true);
    }
    SetEffectWidget(widget);
    // Without a document the settings can be seen but not changed.
    if (widget)
        widget->setEnabled(withDocument);
}

// With an undo stack the new effect becomes an undo step; without one it goes straight into the
// proxy.
void KLImageStyleWidgetPrivate::OnAddEffect()
{
    auto* shown = qobject_cast<KLStyleProxy*>(form.m_pStyleDetails->model());
    if (!shown)
    {
        KL_LOG_ERROR(LogPath, QStringLiteral("Style details don't exist."));
        return;
    }
    QString uid;
    {
        KLAddEffectDialog dialog(q);
        dialog.RemoveEffect(ExcludedEffectUID());
        if (dialog.Exec() != 1)
            return;
        uid = dialog.GetEffectUID();
    }
    // Fetched only after the dialog has closed, so no document or proxy pointer is held while it
    // is open.
    KLDocumentInterface* document = Document();
    KLStyleProxy* proxy = DocumentProxy();
    if (uid.isEmpty() || !document || !proxy)
        return;
    if (KeloUndoStack* stack = UndoStack())
    {
        auto* data = new KLStyleEffectInsertCommandData;
        data->SetEffectData(QByteArray());
        data->SetEffectUID(uid);
        data->SetEnabled(true);
        // The row count is the index behind the last effect: with three effects the new one gets
        // row 3.
        data->SetRow(proxy->rowCount());
        std::unique_ptr<KeloCommand> command = std::make_unique<KLStyleEffectInsertCommand>(document);
        command->SetCommandData(data);
        command->setText(KLImageStyleWidget::tr("Add effect"));
        HandOverCommand(stack, command, data);
    }
    else
    {
        proxy->AddEffect(uid, QByteArray(), true);
    }
    QListView* list = form.m_pStyleDetails;
    if (QItemSelectionModel* selection = list->selectionModel())
    {
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        // The flags below add to the selection without clearing it. If the old row stayed
        // selected, OnEffectSelectionChanged would see two rows and show no settings.
        selection->clearSelection();
        selection->setCurrentIndex(last, QItemSelectionModel::Select | QItemSelectionModel::Current);
        list->scrollTo(last);
    }
}

void KLImageStyleWidgetPrivate::OnRemoveEffect()
{
    auto* shown = qobject_cast<KLStyleProxy*>(form.m_pStyleDetails->model());
    if (!shown)
    {
        KL_LOG_ERROR(LogPath, QStringLiteral("Style details don't exist."));
        return;
    }
    const QModelIndexList rows = form.m_pStyleDetails->selectionModel()->selectedIndexes();
    KLDocumentInterface* document = Document();
    if (rows.size() != 1 || !document)
        return;
    const QModelIndex row = rows.first();
    if (KeloUndoStack* stack = UndoStack())
    {
        auto* data = new KLStyleEffectRemoveCommandData;
        // The effect's settings, id, enabled state and row are read while the row still exists,
        // since undo needs them to put it back.
        data->SetEffectData(shown->GetSessionData(row));
        data->SetEffectUID(shown->GetEffectUID(row));
        data->SetEnabled(shown->IsEnabled(row));
        data->SetRow(row.row());
        std::unique_ptr<KeloCommand> command = std::make_unique<KLStyleEffectRemoveCommand>(document);
        command->SetCommandData(data);
        command->setText(KLImageStyleWidget::tr("Remove effect"));
        HandOverCommand(stack, command, data);
    }
    else
    {
        shown->removeRow(row.row());
    }
}

// Only records a move and does not touch the proxy. Unlike adding and removing, it has no direct
// way without an undo stack: nothing happens then.
void KLImageStyleWidgetPrivate::OnIndexMoved(int source, int destination, const QString& effectUID,
                                             const QByteArray& effectData, bool isEnabled)
{
    KLDocumentInterface* document = Document();
    KeloUndoStack* stack = UndoStack();
    if (documentUIDBlocked || !document || !stack)
        return;
    auto* data = new KLStyleEffectMoveCommandData;
    data->SetEffectData(effectData);
    data->SetEffectUID(effectUID);
    data->SetEnabled(isEnabled);
    data->SetSourceRow(source);
    data->SetDestinationRow(destination);
    std::unique_ptr<KeloCommand> command = std::make_unique<KLStyleEffectMoveCommand>(document, false);
    command->SetCommandData(data);
    command->setText(KLImageStyleWidget::tr("Move effect"));
    HandOverCommand(stack, command, data);
}

// Runs before a setting changes and keeps the state of all effects for undo. While a style data
// change is pending, further signals return early, so a slider that signals fifty times during
// that span causes one snapshot, not fifty.
void KLImageStyleWidgetPrivate::OnStyleEffectAboutToChange()
{
    KLDocumentInterface* document = Document();
    KLStyleProxy* proxy = DocumentProxy();
    KeloUndoStack* stack = UndoStack();
    if (!document || !proxy || !stack || pendingChange == PendingStyleData)
        return;
    auto* data = new KLStyleChangeModelParamsCommandData;
    // The entries follow the row order, one for each effect, and not just the effect being edited.
    // Only the undo side is filled here.
    for (int row = 0; row < proxy->rowCount(); ++row)
    {
        const QModelIndex index = proxy->index(row, 0);
        data->AddUndoEffect(proxy->GetSessionData(index), proxy->IsEnabled(index));
    }
    std::unique_ptr<KeloCommand> command = std::make_unique<KLStyleChangeModelParamsCommand>(document);
    command->SetCommandData(data);
    command->setText(KLImageStyleWidget::tr("Change style data"));
    // Handing over pushes the older pending step; when that throws, nothing
    // is pending any more.
    pendingChange = NoPendingChange;
    HandOverDelayedCommand(*stack, command);
    // Set only once the hand-over has succeeded; from here on the check at the top holds back
    // further snapshots.
    pendingChange = PendingStyleData;
}
