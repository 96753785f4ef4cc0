// The style and effect panel of the batch view: style groups and preset
// styles of the style library, the batch's effect stack with its own
// "<Current style>", the selected effect's settings and the preview's picture.

#include "private/KLBatchViewPrivate.h"

#include "KLAddEffectDialog.h"
#include "KLBatchDocument.h"
#include "KLBatchPreview.h"
#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "KLStyleProxy.h"
#include "KLStyleProxyDelegate.h"
#include "VNAdjustmentWidget.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QGridLayout>

// Fills the style list from the chosen group, loads the selected style into the effect proxy and
// turns edits of the effects into "<Current style>". Choosing a group rebuilds the list, and
// selecting a row replaces the proxy's stack. An edit of that stack raises m_currentStyleEdited
// and moves the selection to "<Current style>"; the edited stack is stored there before another
// style is loaded. SyncStyle and UpdateStyle carry the stack to and from the document. Rows and
// combo box entries are tied to styles and groups by the id under IdRole, and signal handlers are
// switched off around changes the code makes itself.
const char* const KLBatchView::Private::CurrentStyleId = "Current style";

namespace
{
const char* const BatchStylesSource = "src\\KLBatchView.cpp";

void BatchStylesNoManager()
{
    KL_LOG_ERROR(BatchStylesSource, QStringLiteral("Style manager is not created."));
}
} // namespace

void KLBatchView::Private::SetUpStylePanel()
{
    KLBatchView* view = m_pOwner;
    if (KLStyleManager* manager = KLStyleManager::Instance())
    {
        connect(manager, &KLStyleManager::StyleGroupRegistered, view, &KLBatchView::OnNewGroupRegistered);
        connect(manager, &KLStyleManager::StyleRegistered, view, &KLBatchView::OnNewStyleRegistered);
        connect(manager, &KLStyleManager::StyleUnregistered, view, &KLBatchView::OnStyleUnregistered);
        connect(manager, &KLStyleManager::StyleGroupUnregistered, view, &KLBatchView::OnGroupUnregistered);
    }
    connect(m_settings.m_pGroups, QOverload<int>::of(&QComboBox::currentIndexChanged), view,
            &KLBatchView::OnGroupIndexChanged);
    m_pStylesModel = new QStandardItemModel(view);
    m_settings.m_pStyles->setModel(m_pStylesModel);
    // The view gets its selection model for this data in setModel, so connecting has to come after
    // it.
    ConnectStyleSelection(true);
    // The name is translated for display but the id is not, so lookups by id work in every
    // interface language.
    m_pCurrentStyle = new KLStyle(QObject::tr("<Current style>"), QLatin1String(CurrentStyleId), nullptr, view);
    m_pEffectsProxy = new KLStyleProxy(m_pCurrentStyle, view);
    // The proxy gets the address of m_previewImage, so OnPreviewHasLoaded replaces the picture in
    // place and under a lock.
    m_pEffectsProxy->AttachImage(&m_previewImage);
    // This proxy is separate from the one behind the list: it gets no image here, and its
    // ModelChanged is not connected, so changes to it are not taken for edits.
    m_pProcessingProxy = new KLStyleProxy(m_pCurrentStyle, view);
    QListView* effects = m_settings.m_pStyleDetails;
    effects->setModel(m_pEffectsProxy);
    effects->setItemDelegate(new KLStyleProxyDelegate(effects));
    effects->setDragEnabled(true);
    effects->setAcceptDrops(true);
    effects->setDropIndicatorShown(true);
    // Effects can be dragged to a new place within this list only.
    effects->setDragDropMode(QAbstractItemView::InternalMove);
    ConnectEffectsProxy(true);
    m_currentStyleEdited = false;
    m_settings.m_pPreviewLabel->SetStyleProxy(m_pEffectsProxy);
    connect(m_settings.m_pAddEffect, &QToolButton::clicked, view, &KLBatchView::OnAddEffect);
    connect(m_settings.m_pRemoveEffect, &QToolButton::clicked, view, &KLBatchView::OnRemoveEffect);
    connect(effects->selectionModel(), &QItemSelectionModel::selectionChanged, view,
            &KLBatchView::OnEffectSelectionChanged);
    // This has to come last: it gives the group box a current entry, which runs
    // OnGroupIndexChanged, and that needs the styles model and m_pCurrentStyle created above.
    FillGroups();
}

void KLBatchView::Private::ConnectStyleSelection(bool on)
{
    // Calls come in pairs, off and then on, around selection changes made by code. The connection
    // is not unique, so a second "on" would run the handler twice per change.
    QItemSelectionModel* selection = m_settings.m_pStyles->selectionModel();
    if (on)
        connect(selection, &QItemSelectionModel::selectionChanged, m_pOwner, &KLBatchView::OnStyleSelectionChanged);
    else
        disconnect(selection, &QItemSelectionModel::selectionChanged, m_pOwner, &KLBatchView::OnStyleSelectionChanged);
}

void KLBatchView::Private::ConnectEffectsProxy(bool on)
{
    // Switched off while a style is loaded, so that the load is not mistaken for an edit by the
    // user.
    if (on)
        connect(m_pEffectsProxy, &KLStyleProxy::ModelChanged, m_pOwner, &KLBatchView::OnCurrentStyleChanged);
    else
        disconnect(m_pEffectsProxy, &KLStyleProxy::ModelChanged, m_pOwner, &KLBatchView::OnCurrentStyleChanged);
}

void KLBatchView::SyncStyle()
{
    if (!d->m_pDocument)
        return;
    // Edits of the effects stay in the proxy until this copy. WriteBatch calls it before
    // serializing, or the file would get the document's earlier stack.
    if (KLStyle* style = d->m_pDocument->GetStyle())
    {
        style->Clear();
        d->m_pEffectsProxy->SaveToStyle(*style);
    }
}

void KLBatchView::UpdateStyle()
{
    // The edit handler stays connected here, so a ModelChanged sent during the load marks the
    // batch modified; LoadBatch therefore resets the modification state after this call.
    if (d->m_pDocument)
        d->m_pEffectsProxy->LoadFromStyle(d->m_pDocument->GetStyle());
}

void KLBatchView::Private::FillGroups()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
        return;
    KLCommonComboBox* groups = m_settings.m_pGroups;
    groups->clear();
    groups->setCurrentIndex(-1);
    // This entry gets no id, which is how OnGroupIndexChanged tells it from a real group.
    groups->addItem(QIcon(), QObject::tr("All"));
    for (KLStyleGroup* group : manager->GetGroups())
    {
        if (group)
            AppendGroupEntry(group);
    }
    // Qt makes the first item added to an empty combo box current by itself; in that case this
    // call changes nothing and sends no second signal.
    groups->setCurrentIndex(0);
}

// The group's id goes into the role the view reads ids from, not the combo
// box's default user role.
void KLBatchView::Private::AppendGroupEntry(KLStyleGroup* group)
{
    KLCommonComboBox* groups = m_settings.m_pGroups;
    groups->addItem(QIcon(), group->GetName());
    // The entry just added is the last one: after "All" and two groups, a third group makes the
    // count 4 and sits at index 3.
    groups->setItemData(groups->count() - 1, group->GetUID(), IdRole);
}

void KLBatchView::OnGroupIndexChanged(int index)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        BatchStylesNoManager();
        return;
    }
    // Three cases follow: an id lists that group's styles, an entry without an id lists all
    // styles, and index -1 leaves only "<Current style>".
    const QString id = d->m_settings.m_pGroups->itemData(index, Private::IdRole).toString();
    QList<KLStyle*> styles;
    if (!id.isEmpty())
    {
        if (KLStyleGroup* group = manager->GetGroup(id))
            styles = group->GetStyles();
    }
    else if (index != -1)
    {
        styles = manager->GetStyles();
    }
    // The listed styles are found through the ids in the rows, so they must be disconnected before
    // the rows are cleared.
    d->DisconnectListedStyles();
    d->m_pStylesModel->clear();
    // clear() drops the columns along with the rows.
    d->m_pStylesModel->setColumnCount(1);
    // "<Current style>" comes first whatever the group, so it can always be selected after an
    // edit.
    d->AppendStyleRow(d->m_pCurrentStyle);
    for (KLStyle* style : styles)
    {
        // Later steps find a style again by asking the manager for its id, so only registered
        // styles get a row.
        if (style && manager->IsStyleRegistered(style->GetUID()))
        {
            d->AppendStyleRow(style);
            d->ConnectStyle(style, true);
        }
    }
}

void KLBatchView::Private::AppendStyleRow(KLStyle* style)
{
    auto* item = new QStandardItem(style->GetName());
    // The row keeps the id, not the pointer, and its text is a copy of the name that
    // OnStyleNameChanged has to keep up to date.
    item->setData(style->GetUID(), IdRole);
    m_pStylesModel->appendRow(item);
}

void KLBatchView::Private::ConnectStyle(KLStyle* style, bool on)
{
    if (on)
    {
        connect(style, &KLStyle::NameChanged, m_pOwner, &KLBatchView::OnStyleNameChanged);
        connect(style, &KLStyle::GroupChanged, m_pOwner, &KLBatchView::OnStyleGroupChanged);
    }
    else
    {
        disconnect(style, &KLStyle::NameChanged, m_pOwner, &KLBatchView::OnStyleNameChanged);
        disconnect(style, &KLStyle::GroupChanged, m_pOwner, &KLBatchView::OnStyleGroupChanged);
    }
}

void KLBatchView::Private::DisconnectListedStyles()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
        return;
    for (int row = 0; row < m_pStylesModel->rowCount(); ++row)
    {
        // A style that the manager no longer finds is skipped.
        if (KLStyle* style = manager->GetStyle(m_pStylesModel->item(row)->data(IdRole).toString()))
            ConnectStyle(style, false);
    }
}

int KLBatchView::Private::FindStyleRow(const QString& id) const
{
    for (int row = 0; row < m_pStylesModel->rowCount(); ++row)
    {
        if (m_pStylesModel->item(row)->data(IdRole).toString() == id)
            return row;
    }
    // Callers must test for -1, as a style outside the shown group has no row.
    return -1;
}

void KLBatchView::OnNewGroupRegistered(const QString& id)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        BatchStylesNoManager();
        return;
    }
    // Appending leaves the current entry alone, so the style list is not rebuilt.
    if (KLStyleGroup* group = manager->GetGroup(id))
        d->AppendGroupEntry(group);
}

void KLBatchView::OnGroupUnregistered(const QString& id)
{
    KLCommonComboBox* groups = d->m_settings.m_pGroups;
    const int index = groups->findData(id, Private::IdRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Removing the current entry or one above it changes the current index, so OnGroupIndexChanged
    // runs and rebuilds the style list.
    if (index != -1)
        groups->removeItem(index);
}

void KLBatchView::OnNewStyleRegistered(const QString& id)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        BatchStylesNoManager();
        return;
    }
    KLCommonComboBox* groups = d->m_settings.m_pGroups;
    KLStyle* style = manager->GetStyle(id);
    if (groups->currentIndex() == -1 || !style)
        return;
    // Index 0 is "All" and takes any style; under another entry the style is added only if it
    // belongs to that group.
    if (groups->currentIndex() != 0
        && manager->GetGroup(groups->currentData(Private::IdRole).toString()) != style->GetGroup())
        return;
    d->AppendStyleRow(style);
    d->ConnectStyle(style, true);
}

// The effect list keeps what it shows when its style goes away.
void KLBatchView::OnStyleUnregistered(const QString& id)
{
    // No row means that the style is not listed at the moment, so there is nothing to take out.
    const int row = d->FindStyleRow(id);
    if (row == -1)
        return;
    QItemSelectionModel* selection = d->m_settings.m_pStyles->selectionModel();
    if (selection->isRowSelected(row, QModelIndex()))
    {
        d->ConnectStyleSelection(false);
        selection->clearSelection();
        d->ConnectStyleSelection(true);
    }
    d->m_pStylesModel->removeRow(row);
}

void KLBatchView::OnStyleNameChanged(const QString& newName)
{
    // sender() is set only while a signal is being delivered; on a direct call this is null and
    // the method returns.
    auto* style = qobject_cast<KLStyle*>(sender());
    if (!style)
        return;
    const int row = d->FindStyleRow(style->GetUID());
    if (row != -1)
        d->m_pStylesModel->item(row)->setText(newName);
}

// Only the shown group's styles are listed: one that leaves the group leaves
// the list.
void KLBatchView::OnStyleGroupChanged(KLStyleGroup*)
{
    auto* style = qobject_cast<KLStyle*>(sender());
    // Under "All" (index 0) a style stays listed whatever its group, and -1 means that no group is
    // shown.
    if (!style || d->m_settings.m_pGroups->currentIndex() <= 0)
        return;
    // DisconnectListedStyles reaches only styles that have a row. A connection left here would
    // stay, and be doubled when the style is listed again.
    d->ConnectStyle(style, false);
    const int row = d->FindStyleRow(style->GetUID());
    if (row != -1)
        d->m_pStylesModel->removeRow(row);
}

void KLBatchView::OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        BatchStylesNoManager();
        return;
    }
    const QModelIndexList indexes = selected.indexes();
    // A change that only deselects brings no new index, and the effect list then keeps its stack.
    if (indexes.size() != 1 || !indexes.first().isValid())
        return;
    const QString id = indexes.first().data(Private::IdRole).toString();
    KLStyle* style = id == QLatin1String(Private::CurrentStyleId) ? d->m_pCurrentStyle : manager->GetStyle(id);
    // The load below replaces the proxy's stack, so unsaved edits are stored first. This also
    // covers choosing "<Current style>" itself: the edits are saved and then loaded back.
    if (d->m_currentStyleEdited)
        d->SaveCurrentStyle();
    // With the handler connected, a ModelChanged from the load would count as an edit and move the
    // selection from the chosen preset to "<Current style>".
    d->ConnectEffectsProxy(false);
    d->m_pEffectsProxy->LoadFromStyle(style);
    d->ConnectEffectsProxy(true);
    d->MarkModified();
}

void KLBatchView::Private::SaveCurrentStyle()
{
    m_pCurrentStyle->Clear();
    m_pEffectsProxy->SaveToStyle(*m_pCurrentStyle);
    // With the flag down, the next edit moves the selection to "<Current style>" again.
    m_currentStyleEdited = false;
}

// The user's edits always go to "<Current style>", never into a preset.
void KLBatchView::OnCurrentStyleChanged()
{
    // Only the first edit since the last save moves the selection: with a preset in row 3
    // selected, it jumps to "<Current style>" in row 0. Later edits just mark the batch.
    if (!d->m_currentStyleEdited)
    {
        d->m_currentStyleEdited = true;
        const int row = d->FindStyleRow(QLatin1String(Private::CurrentStyleId));
        // Otherwise the new selection would run OnStyleSelectionChanged, which would save and
        // reload the proxy while it is still reporting its change.
        d->ConnectStyleSelection(false);
        QItemSelectionModel* selection = d->m_settings.m_pStyles->selectionModel();
        selection->clear();
        if (row != -1)
            selection->setCurrentIndex(d->m_pStylesModel->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Current);
        d->ConnectStyleSelection(true);
    }
    d->MarkModified();
}

void KLBatchView::OnAddEffect()
{
    KLAddEffectDialog dialog(this);
    // Any result other than 1 ends the command without a change.
    if (dialog.Exec() != 1)
        return;
    const QString id = dialog.GetEffectUID();
    if (id.isEmpty())
        return;
    d->m_pEffectsProxy->AddEffect(id, QByteArray(), true);
    // MarkModified acts only on state 0, so it does no harm if ModelChanged has already marked the
    // batch.
    d->MarkModified();
    QListView* effects = d->m_settings.m_pStyleDetails;
    const QModelIndex last = d->m_pEffectsProxy->index(d->m_pEffectsProxy->rowCount() - 1, 0);
    // The Select flag adds to the selection, so the old one is cleared first; with two rows
    // selected, OnRemoveEffect would do nothing.
    effects->selectionModel()->clearSelection();
    effects->selectionModel()->setCurrentIndex(last, QItemSelectionModel::Select | QItemSelectionModel::Current);
    effects->scrollTo(last);
}

void KLBatchView::OnRemoveEffect()
{
    const QModelIndexList rows = d->m_settings.m_pStyleDetails->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    d->m_pEffectsProxy->removeRow(rows.first().row());
    d->MarkModified();
}

void KLBatchView::OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    const QModelIndexList indexes = selected.indexes();
    d->m_settings.m_pRemoveEffect->setEnabled(indexes.size() == 1);
    // Earlier attachments go first, so that at most the newly selected effect is attached.
    d->m_pEffectsProxy->ClearAttachments();
    VNAdjustmentWidget* widget = nullptr;
    if (indexes.size() == 1)
    {
        const QModelIndex index = indexes.first();
        d->m_pEffectsProxy->AddAttachment(index);
        widget = d->m_pEffectsProxy->GetSessionWidget(index);
        // The widget is created the first time its effect is selected and fetched from the proxy
        // after that. If creation fails it stays null, and the settings area is left empty.
        if (!widget && d->m_pEffectsProxy->CreateSessionWidget(index))
            widget = d->m_pEffectsProxy->GetSessionWidget(index);
    }
    d->SetEffectWidget(widget);
}

// The settings widget belongs to the proxy: the area only shows it.
void KLBatchView::Private::SetEffectWidget(QWidget* widget)
{
    QWidget* area = m_settings.m_pEffectDetails;
    auto* grid = qobject_cast<QGridLayout*>(area->layout());
    // The area gets its grid on first use; later calls find it through the cast.
    if (!grid)
        grid = new QGridLayout(area);
    if (QLayoutItem* item = grid->itemAtPosition(0, 0))
    {
        if (QWidget* shown = item->widget())
        {
            grid->removeWidget(shown);
            shown->hide();
            // Without a parent, the widget is not deleted along with the area, which leaves its
            // lifetime to the proxy.
            shown->setParent(nullptr);
        }
    }
    if (widget)
    {
        grid->addWidget(widget, 0, 0);
        // A widget shown before was hidden explicitly when it was taken out, so adding it to the
        // grid alone would not bring it back.
        widget->show();
    }
}

// The live settings sessions read the preview's source picture.
void KLBatchView::OnPreviewHasLoaded(const QImage& img)
{
    {
        // The lock covers only the replacement of the picture. The inner braces release it before
        // the proxy is told, so sessions that then read the picture do not wait on this writer.
        KLSharedImageLockerForWrite<QImage> locker(&d->m_previewImage);
        // copy() makes a deep copy that shares no pixels with the caller's image, and the cast
        // assigns just the QImage part of the shared object.
        static_cast<QImage&>(d->m_previewImage) = img.copy(img.rect());
    }
    d->m_pEffectsProxy->AttachedImageChanged(img.rect());
}
