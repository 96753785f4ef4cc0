/*
 * Lets the user name a style and pick one of the manager's groups for it. The constructor fills
 * the combo box once, keeping each group's UID as item data beside the shown name. The group
 * methods then work by UID, so two groups with the same name stay distinct.
 */
#include "KLNewStyleDialog.h"

#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "private/KLNewStyleDialogPrivate.h"

namespace
{
constexpr int NewStyleGroupUIDRole = Qt::UserRole + 1;
}

KLNewStyleDialog::KLNewStyleDialog(QWidget* parent)
    : KLDialog(parent, Qt::WindowFlags())
    , d(new KLNewStyleDialogPrivate(this))
{
    d->form->m_pStyleName->setFocus(Qt::OtherFocusReason);
    if (KLStyleManager* manager = KLStyleManager::Instance())
    {
        for (KLStyleGroup* group : manager->GetGroups())
        {
            if (!group)
                continue;
            d->form->m_pGroup->addItem(QIcon(), group->GetName());
            d->form->m_pGroup->setItemData(d->form->m_pGroup->count() - 1, group->GetUID(), NewStyleGroupUIDRole);
        }
    }
}

KLNewStyleDialog::~KLNewStyleDialog()
{
    delete d;
}

QString KLNewStyleDialog::GetName() const
{
    return d->form->m_pStyleName->text();
}

void KLNewStyleDialog::SetName(const QString& name)
{
    d->form->m_pStyleName->setText(name);
}

void KLNewStyleDialog::SelectNameText()
{
    d->form->m_pStyleName->selectAll();
}

void KLNewStyleDialog::SetCurrentGroup(const QString& uid)
{
    QComboBox* groups = d->form->m_pGroup;
    int found = -1;
    for (int i = 0; i < groups->count() && found < 0; ++i)
    {
        if (groups->itemData(i, NewStyleGroupUIDRole).toString() == uid)
            found = i;
    }
    // An unknown uid leaves found at -1, which clears the selection, and GetSelectedGroup then
    // returns a null string. With duplicate UIDs the first entry wins.
    groups->setCurrentIndex(found);
}

QString KLNewStyleDialog::GetSelectedGroup() const
{
    const QComboBox* groups = d->form->m_pGroup;
    if (groups->currentIndex() < 0)
        return QString();
    return groups->currentData(NewStyleGroupUIDRole).toString();
}
