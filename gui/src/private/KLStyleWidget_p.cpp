/*
 * Keeps a list of style groups and a list of the selected group's styles in step with the style
 * manager. Init wires buttons, manager signals and list selections to the owner's slots, then
 * fills the groups. The methods for new and delete only ask the manager to create or remove; rows
 * follow through the methods that take a registered or unregistered uid. Rows carry a uid rather
 * than a pointer, so objects are looked up in the manager again when needed. Listed styles are
 * also connected to the owner, and those connections must be dropped while the rows still exist.
 */
#include "KLStyleWidget_p.h"

#include "KLInputTextDialog.h"
#include "KLLog.h"
#include "KLMessageBox.h"
#include "KLNewStyleDialog.h"
#include "KLStyle.h"
#include "KLStyleEditDialog.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "KLStyleWidget.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAction>

namespace
{
constexpr int StyleWidgetUIDRole = Qt::UserRole + 1;
const char* const StyleWidgetLogPath = "src/private/KLStyleWidget_p";

// The manager, or null after logging that there is none.
KLStyleManager* StyleWidgetManager()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
        KL_LOG_ERROR(StyleWidgetLogPath, QStringLiteral("Style manager is not created."));
    return manager;
}

QStandardItem* StyleWidgetRow(const QString& text, const QString& uid)
{
    auto* item = new QStandardItem(text);
    item->setData(uid, StyleWidgetUIDRole);
    return item;
}

// The Delete key on the list clicks the button, whatever its enabled state.
void StyleWidgetDeleteKey(QListView* list, QPushButton* button)
{
    auto* action = new QAction(list);
    action->setShortcut(QKeySequence(Qt::Key_Delete));
    // Limits the key to the focused list; both lists carry a Delete action, and a wider context
    // would make the two shortcuts ambiguous.
    action->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(action);
    QObject::connect(action, &QAction::triggered, button, &QPushButton::clicked);
}
} // namespace

// Both models stay null until Init runs, so Init must come before the methods that use the form or
// the models.
KLStyleWidgetPrivate::KLStyleWidgetPrivate(KLStyleWidget* owner)
    : owner(owner)
{
}

void KLStyleWidgetPrivate::Init()
{
    form.setupUi(owner);
    StyleWidgetDeleteKey(form.m_pStyleList, form.m_pDeleteStyle);
    StyleWidgetDeleteKey(form.m_pGroupList, form.m_pDeleteGroup);
    QObject::connect(form.m_pNewGroup, &QPushButton::clicked, owner, &KLStyleWidget::OnNewGroup);
    QObject::connect(form.m_pDeleteGroup, &QPushButton::clicked, owner, &KLStyleWidget::OnDeleteGroup);
    QObject::connect(form.m_pNewStyle, &QPushButton::clicked, owner, &KLStyleWidget::OnNewStyle);
    QObject::connect(form.m_pEditStyle, &QPushButton::clicked, owner, &KLStyleWidget::OnEditStyle);
    QObject::connect(form.m_pDeleteStyle, &QPushButton::clicked, owner, &KLStyleWidget::OnDeleteStyle);
    QObject::connect(form.m_pStyleList, &QListView::doubleClicked, owner, &KLStyleWidget::OnStyleDoubleClicked);
    if (KLStyleManager* manager = StyleWidgetManager())
    {
        QObject::connect(manager, &KLStyleManager::StyleGroupRegistered, owner, &KLStyleWidget::OnNewGroupRegistered);
        QObject::connect(manager, &KLStyleManager::StyleRegistered, owner, &KLStyleWidget::OnNewStyleRegistered);
        QObject::connect(manager, &KLStyleManager::StyleUnregistered, owner, &KLStyleWidget::OnStyleUnregistered);
        QObject::connect(manager, &KLStyleManager::StyleGroupUnregistered, owner, &KLStyleWidget::OnGroupUnregistered);
    }
    styles = new QStandardItemModel(owner);
    groups = new QStandardItemModel(owner);
    // setModel gives each view a new selection model, so the selection signals can be connected
    // only after it.
    form.m_pStyleList->setModel(styles);
    form.m_pGroupList->setModel(groups);
    QObject::connect(form.m_pGroupList->selectionModel(), &QItemSelectionModel::selectionChanged, owner,
                     &KLStyleWidget::OnGroupSelectionChanged);
    QObject::connect(form.m_pStyleList->selectionModel(), &QItemSelectionModel::selectionChanged, owner,
                     &KLStyleWidget::OnStyleSelectionChanged);
    groups->setColumnCount(1);
    // Row 0 must exist before UpdateGroups, which keeps it and replaces what follows. The
    // selection signals are already connected here, so the first selection reaches the owner.
    groups->appendRow(StyleWidgetRow(KLStyleWidget::tr("All"), QString()));
    UpdateGroups();
}

void KLStyleWidgetPrivate::UpdateGroups()
{
    // Keeps the All row: with 4 rows it removes 3, starting at row 1; with All alone the count is
    // 0 and nothing goes.
    groups->removeRows(1, groups->rowCount() - 1);
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    for (KLStyleGroup* group : manager->GetGroups())
    {
        if (group)
            groups->appendRow(StyleWidgetRow(group->GetName(), group->GetUID()));
    }
    // Rebuilding can remove the selected row; falling back to All then fires selectionChanged,
    // which Init wired to the owner.
    QItemSelectionModel* selection = form.m_pGroupList->selectionModel();
    if (!selection->hasSelection())
        selection->select(groups->index(0, 0), QItemSelectionModel::SelectCurrent);
}

// The All row carries a null uid, so it gives the same answer as no selection or several rows.
QString KLStyleWidgetPrivate::SelectedUID(const QListView* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().data(StyleWidgetUIDRole).toString() : QString();
}

void KLStyleWidgetPrivate::ConnectStyle(KLStyle* style)
{
    QObject::connect(style, &KLStyle::NameChanged, owner, &KLStyleWidget::OnStyleNameChanged);
    QObject::connect(style, &KLStyle::GroupChanged, owner, &KLStyleWidget::OnStyleGroupChanged);
}

void KLStyleWidgetPrivate::DisconnectStyle(KLStyle* style)
{
    QObject::disconnect(style, &KLStyle::NameChanged, owner, &KLStyleWidget::OnStyleNameChanged);
    QObject::disconnect(style, &KLStyle::GroupChanged, owner, &KLStyleWidget::OnStyleGroupChanged);
}

// Finds the connected styles through the rows, so it must run before the styles model is cleared.
// A uid for which the manager gives no style is skipped.
void KLStyleWidgetPrivate::DisconnectStyles()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
        return;
    for (int row = 0; row < styles->rowCount(); ++row)
    {
        if (KLStyle* style = manager->GetStyle(styles->index(row, 0).data(StyleWidgetUIDRole).toString()))
            DisconnectStyle(style);
    }
}

// The row and the connections are made together because DisconnectStyles relies on the row to find
// the style again.
void KLStyleWidgetPrivate::AppendStyle(KLStyle* style)
{
    styles->appendRow(StyleWidgetRow(style->GetName(), style->GetUID()));
    ConnectStyle(style);
}

// Gives -1 when no row matches, which RemoveRow and StyleNameChanged take as nothing to do.
int KLStyleWidgetPrivate::FindRow(const QStandardItemModel* model, const QString& uid, int from)
{
    for (int row = from; row < model->rowCount(); ++row)
    {
        if (model->index(row, 0).data(StyleWidgetUIDRole).toString() == uid)
            return row;
    }
    return -1;
}

void KLStyleWidgetPrivate::RemoveRow(QStandardItemModel* model, const QString& uid, int from)
{
    const int row = FindRow(model, uid, from);
    if (row >= 0)
        model->removeRow(row);
}

void KLStyleWidgetPrivate::NewGroup()
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    QString name;
    // Only a result of 1 creates the group. No row is appended here, because GroupRegistered does
    // that.
    if (KLInputTextDialog::GetInputText(KLStyleWidget::tr("New group"), KLStyleWidget::tr("Group name:"), name, owner) ==
        1)
        manager->CreateGroup(name);
}

void KLStyleWidgetPrivate::DeleteGroup()
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    const QModelIndexList rows = form.m_pGroupList->selectionModel()->selectedRows();
    if (rows.size() == 1)
        manager->RemoveGroup(rows.first().data(StyleWidgetUIDRole).toString());
}

void KLStyleWidgetPrivate::NewStyle()
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    KLNewStyleDialog dialog(owner);
    dialog.SetCurrentGroup(SelectedUID(form.m_pGroupList));
    // The group is looked up after the dialog closes, from the uid chosen in it.
    if (dialog.Exec() == 1)
        manager->CreateStyle(dialog.GetName(), manager->GetGroup(dialog.GetSelectedGroup()));
}

void KLStyleWidgetPrivate::EditStyle()
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    KLStyle* style = manager->GetStyle(SelectedUID(form.m_pStyleList));
    if (!style)
        return;
    KLStyleEditDialog dialog(style, owner);
    dialog.Exec();
}

void KLStyleWidgetPrivate::DeleteStyle()
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    KLMessageBox box(owner);
    box.setWindowTitle(KLStyleWidget::tr("Warning"));
    box.SetIcon(KLMessageBox::WarningIcon);
    box.SetText(KLStyleWidget::tr("Do you want to remove the preset?"));
    box.AddButton(KLStyleWidget::tr("Yes, remove"), KLMessageBox::Yes);
    box.AddButton(KLStyleWidget::tr("No, don't remove"), KLMessageBox::No);
    box.SetDefaultButton(KLMessageBox::Yes);
    if (box.Exec() != KLMessageBox::Yes)
        return;
    // Read after the answer, so the selection at that moment counts; with none or several rows,
    // Yes removes nothing.
    const QModelIndexList rows = form.m_pStyleList->selectionModel()->selectedRows();
    if (rows.size() == 1)
        manager->RemoveStyle(rows.first().data(StyleWidgetUIDRole).toString());
}

// Takes the newly selected items; the groups model has one column, so one index means one row. Any
// other number empties the style list.
void KLStyleWidgetPrivate::GroupSelectionChanged(const QItemSelection& selected)
{
    const QModelIndexList indexes = selected.indexes();
    if (indexes.size() != 1)
    {
        form.m_pDeleteGroup->setEnabled(false);
        DisconnectStyles();
        styles->clear();
        return;
    }
    const QModelIndex index = indexes.first();
    // All is not a group of the manager, so it leaves the delete button disabled.
    form.m_pDeleteGroup->setEnabled(index.row() != 0);
    KLStyleManager* manager = StyleWidgetManager();
    QList<KLStyle*> listed;
    if (manager && index.row() == 0)
        listed = manager->GetStyles();
    else if (manager)
    {
        if (KLStyleGroup* group = manager->GetGroup(index.data(StyleWidgetUIDRole).toString()))
            listed = group->GetStyles();
    }
    DisconnectStyles();
    styles->clear();
    // Needed again because clear drops the columns along with the rows.
    styles->setColumnCount(1);
    for (KLStyle* style : listed)
    {
        // Without a manager the list is empty, so the null pointer is not dereferenced here.
        // Styles that are not registered are left out.
        if (style && manager->IsStyleRegistered(style->GetUID()))
            AppendStyle(style);
    }
}

void KLStyleWidgetPrivate::StyleSelectionChanged(const QItemSelection& selected)
{
    // The argument holds just what this change added, so a cleared selection counts 0 and disables
    // both buttons.
    const bool one = selected.indexes().size() == 1;
    form.m_pEditStyle->setEnabled(one);
    form.m_pDeleteStyle->setEnabled(one);
}

void KLStyleWidgetPrivate::GroupRegistered(const QString& uid)
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    if (KLStyleGroup* group = manager->GetGroup(uid))
        groups->appendRow(StyleWidgetRow(group->GetName(), group->GetUID()));
}

void KLStyleWidgetPrivate::GroupUnregistered(const QString& uid)
{
    // Starting at row 1 keeps the All row out of the search.
    RemoveRow(groups, uid, 1);
}

void KLStyleWidgetPrivate::StyleRegistered(const QString& uid)
{
    KLStyleManager* manager = StyleWidgetManager();
    if (!manager)
        return;
    const QModelIndexList rows = form.m_pGroupList->selectionModel()->selectedRows();
    KLStyle* style = manager->GetStyle(uid);
    if (rows.size() != 1 || !style)
        return;
    const QModelIndex selected = rows.first();
    // All takes any style, a group row just those of its own group. A style passed over here gets
    // no connections either; it is listed once its group is selected.
    if (selected.row() == 0 ||
        style->GetGroup() == manager->GetGroup(selected.data(StyleWidgetUIDRole).toString()))
        AppendStyle(style);
}

void KLStyleWidgetPrivate::StyleUnregistered(const QString& uid)
{
    RemoveRow(styles, uid, 0);
}

void KLStyleWidgetPrivate::StyleNameChanged(KLStyle* style, const QString& name)
{
    const int row = FindRow(styles, style->GetUID(), 0);
    // Only the display text changes; the uid under the custom role stays, so later lookups still
    // match.
    if (row >= 0)
        styles->setData(styles->index(row, 0), name, Qt::DisplayRole);
}

// ConnectStyle is applied to listed styles, so a change of group means the style has left the
// selected group. Under All the uid is null and the row stays.
void KLStyleWidgetPrivate::StyleGroupChanged(KLStyle* style)
{
    if (SelectedUID(form.m_pGroupList).isNull())
        return;
    // Goes before the row removal: once the row is gone, DisconnectStyles can no longer find the
    // style.
    DisconnectStyle(style);
    RemoveRow(styles, style->GetUID(), 0);
}
