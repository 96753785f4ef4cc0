/*
 * Edits one style: its name, its group and its ordered list of effects. Changes to the effects are
 * gathered in a KLStyleProxy, which serves as the list's model and feeds the preview; WriteBack
 * copies everything into the style when the dialog is accepted. Selecting an effect starts a
 * session for it if needed and places the session's widget in the detail area. The constructor
 * must build, connect and then load, and the destructor must call Release before it deletes the
 * private part.
 */
#include "KLStyleEditDialog.h"

#include "KLAddEffectDialog.h"
#include "KLStyle.h"
#include "KLStyleEditDialogPrivate.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "KLStyleProxy.h"
#include "KLStyleProxyDelegate.h"
#include "VNAdjustmentWidget.h"

#include <QtWidgets/QPushButton>

namespace
{
// Combo box role that holds the group's UID, which Load uses to find the current group and
// WriteBack to look it up again.
constexpr int StyleEditGroupUIDRole = Qt::UserRole + 1;
} // namespace

KLStyleEditDialogPrivate::KLStyleEditDialogPrivate(KLStyleEditDialog* owner, KLStyle* style)
    : KLStyleDialogForm(owner)
    , owner(owner)
    , style(style)
    , picture(QImage(QStringLiteral("theme:defaultbatchpreview.png")))
{
}

void KLStyleEditDialogPrivate::Build()
{
    // The proxy is a child of the dialog and outlives this private object, yet it is attached to
    // the picture stored here. Release therefore has to detach it.
    proxy = new KLStyleProxy(nullptr, owner);
    proxy->AttachImage(&picture);
    QListView* list = form->m_pEffectList;
    list->setModel(proxy);
    list->setItemDelegate(new KLStyleProxyDelegate(list));
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDropIndicatorShown(true);
    // Rows can be dragged to a new place inside the list, and WriteBack stores the effects in the
    // resulting order.
    list->setDragDropMode(QAbstractItemView::InternalMove);
}

void KLStyleEditDialogPrivate::Load()
{
    proxy->LoadFromStyle(style);
    if (style)
    {
        form->m_pName->setText(style->GetName());
        form->m_pName->setFocus(Qt::OtherFocusReason);
        if (KLStyleManager* manager = KLStyleManager::Instance())
        {
            for (KLStyleGroup* group : manager->GetGroups())
            {
                // Null groups are skipped, so combo positions may differ from positions in the
                // manager's list. The UID stored with the item is what identifies the group.
                if (!group)
                    continue;
                form->m_pGroup->addItem(QIcon(), group->GetName());
                form->m_pGroup->setItemData(form->m_pGroup->count() - 1, group->GetUID(), StyleEditGroupUIDRole);
            }
        }
        const QString groupUID = style->GetGroup() ? style->GetGroup()->GetUID() : QString();
        // An index of -1 leaves the combo box without a selection. findData returns the same value
        // when the group is not in the list.
        form->m_pGroup->setCurrentIndex(groupUID.isNull() ? -1 : form->m_pGroup->findData(groupUID, StyleEditGroupUIDRole));
    }
    else
    {
        // Without a style there is nothing to write to, so the editing controls and the OK button
        // are disabled.
        for (QWidget* control : std::initializer_list<QWidget*>{form->m_pName, form->m_pGroup, form->m_pAddEffect,
                                                                form->m_pRemoveEffect,
                                                                form->m_pButtonBox->button(QDialogButtonBox::Ok)})
            control->setEnabled(false);
    }
    form->m_pStyledPreview->SetStyleProxy(proxy);
}

void KLStyleEditDialogPrivate::ClearDetails()
{
    QLayoutItem* cell = form->m_pEffectDetailLayout->itemAtPosition(0, 0);
    QWidget* widget = cell ? cell->widget() : nullptr;
    if (!widget)
        return;
    // The widget is taken out but not deleted, because the proxy can hand out the same one again
    // when its effect is next selected.
    form->m_pEffectDetailLayout->removeWidget(widget);
    widget->hide();
    widget->setParent(nullptr);
}

void KLStyleEditDialogPrivate::SelectionChanged(const QItemSelection& selected)
{
    // The old attachment and widget go first, so an empty or multiple selection leaves the detail
    // area empty.
    proxy->ClearAttachments();
    ClearDetails();
    const QModelIndexList indexes = selected.indexes();
    if (indexes.size() != 1)
    {
        form->m_pRemoveEffect->setEnabled(false);
        return;
    }
    const QModelIndex index = indexes.first();
    form->m_pRemoveEffect->setEnabled(true);
    proxy->AddAttachment(index);
    // Session and widget are created at the first selection and reused afterwards. The session has
    // to exist before a widget is asked for.
    if (!proxy->IsSesstionStarted(index))
        proxy->StartSession(index);
    if (!proxy->GetSessionWidget(index))
        proxy->CreateSessionWidget(index);
    QWidget* widget = proxy->GetSessionWidget(index);
    if (!widget)
        return;
    form->m_pEffectDetailLayout->addWidget(widget, 0, 0);
    widget->show();
}

void KLStyleEditDialogPrivate::AddEffect()
{
    KLAddEffectDialog dialog(owner);
    if (dialog.Exec() != 1 || dialog.GetEffectUID().isEmpty())
        return;
    if (!proxy->AddEffect(dialog.GetEffectUID(), QByteArray(), true))
        return;
    QItemSelectionModel* selection = form->m_pEffectList->selectionModel();
    selection->clearSelection();
    // The last row is taken to be the new effect, so this relies on the proxy appending it. The
    // selection signal then opens its details.
    selection->select(proxy->index(proxy->rowCount() - 1, 0), QItemSelectionModel::SelectCurrent);
}

void KLStyleEditDialogPrivate::RemoveEffect()
{
    const QModelIndexList rows = form->m_pEffectList->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    // The widget must leave the layout before the row that its session belongs to is removed.
    ClearDetails();
    proxy->removeRow(rows.first().row());
}

void KLStyleEditDialogPrivate::WriteBack()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager || !style)
        return;
    style->SetName(form->m_pName->text());
    // No selection in the combo box gives a null group.
    style->SetGroup(form->m_pGroup->currentIndex() < 0
                        ? nullptr
                        : manager->GetGroup(form->m_pGroup->currentData(StyleEditGroupUIDRole).toString()));
    // The effects are rebuilt from the proxy's rows, so the old ones are cleared first or they
    // would appear twice.
    style->Clear();
    for (int row = 0; row < proxy->rowCount(); ++row)
    {
        const QModelIndex index = proxy->index(row, 0);
        const QString uid = proxy->GetEffectUID(index);
        if (uid.isEmpty())
            continue;
        // Inserting at the current count appends. A row skipped for its empty UID therefore leaves
        // no gap: if row 1 of 3 is skipped, row 2 goes in at position 1.
        style->InsertEffect(style->GetEffectCount(), uid, proxy->GetSessionData(index), proxy->IsEnabled(index));
    }
}

void KLStyleEditDialogPrivate::Release()
{
    // The session widget is unparented before the dialog's own widgets are destroyed, so it does
    // not go with them.
    ClearDetails();
    proxy->DetachImage();
    proxy->removeRows(0, proxy->rowCount());
}

KLStyleEditDialog::KLStyleEditDialog(KLStyle* style, QWidget* parent)
    : KLDialog(parent, Qt::WindowFlags())
    , d(new KLStyleEditDialogPrivate(this, style))
{
    connect(this, &KLDialog::Accepted, this, &KLStyleEditDialog::OnAccepted);
    d->Build();
    connect(d->form->m_pAddEffect, &QToolButton::clicked, this, &KLStyleEditDialog::OnAddEffect);
    connect(d->form->m_pRemoveEffect, &QToolButton::clicked, this, &KLStyleEditDialog::OnRemoveEffect);
    // The selection model belongs to the model set in Build; setModel installs a new one, so
    // connecting earlier would attach to the wrong object.
    connect(d->form->m_pEffectList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KLStyleEditDialog::OnEffectSelectionChanged);
    d->Load();
}

KLStyleEditDialog::~KLStyleEditDialog()
{
    d->Release();
    delete d;
}

void KLStyleEditDialog::OnAccepted()
{
    d->WriteBack();
}

void KLStyleEditDialog::OnAddEffect()
{
    d->AddEffect();
}

void KLStyleEditDialog::OnRemoveEffect()
{
    d->RemoveEffect();
}

void KLStyleEditDialog::OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    d->SelectionChanged(selected);
}
