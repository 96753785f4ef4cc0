/*
 * Fills a combo box with the registered adjustments whose flags contain AddEffectStyleFlag and
 * reports the UID of the chosen one. The UID travels with each item under its own role, so
 * choosing and removing don't depend on the shown name or the row. The list is built once in the
 * constructor; after that RemoveEffect can only shorten it.
 */
#include "KLAddEffectDialog.h"

#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"
#include "private/KLAddEffectDialogPrivate.h"

namespace
{
// Qt::UserRole itself is the default role of QComboBox data calls, so this role has to be passed
// explicitly wherever the UID is read or written.
constexpr int AddEffectUIDRole = Qt::UserRole + 1;
// The flag of adjustments and filters that styles and batches may hold.
constexpr int AddEffectStyleFlag = 4;
} // namespace

KLAddEffectDialog::KLAddEffectDialog(QWidget* parent)
    : KLDialog(parent, Qt::WindowFlags())
    , d(new KLAddEffectDialogPrivate(this))
{
    QComboBox* effects = d->form->m_pEffects;
    if (VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance())
    {
        for (const QString& uid : manager->GetRegistered())
        {
            VNAdjustment* adjustment = manager->GetAdjustment(uid);
            // Unregistered meanwhile: nothing to offer.
            if (!adjustment || !(adjustment->GetFlags() & AddEffectStyleFlag))
                continue;
            effects->addItem(adjustment->GetIcon(), adjustment->GetAdjustmentName());
            effects->setItemData(effects->count() - 1, adjustment->GetAdjustmentUID(), AddEffectUIDRole);
        }
    }
    // Sorting moves whole items, so the UID set above stays with its name.
    effects->model()->sort(0, Qt::AscendingOrder);
    // The first item added became current and kept that status through the sort, so the first name
    // in order is chosen here. An empty list stays at index -1, for which GetEffectUID returns an
    // empty string.
    effects->setCurrentIndex(0);
}

KLAddEffectDialog::~KLAddEffectDialog()
{
    delete d;
}

QString KLAddEffectDialog::GetEffectUID() const
{
    const QComboBox* effects = d->form->m_pEffects;
    if (effects->currentIndex() < 0)
        return QString();
    return effects->currentData(AddEffectUIDRole).toString();
}

void KLAddEffectDialog::RemoveEffect(const QString& uid)
{
    QComboBox* effects = d->form->m_pEffects;
    for (int i = 0; i < effects->count(); ++i)
    {
        if (effects->itemData(i, AddEffectUIDRole).toString() == uid)
        {
            // Removal shifts the rows that follow, so the loop must not go on with the old index;
            // only the first match goes.
            effects->removeItem(i);
            return;
        }
    }
}
