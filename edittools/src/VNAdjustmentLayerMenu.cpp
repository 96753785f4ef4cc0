/*
 * Keeps a sub-menu with one entry per suitable adjustment and turns a picked entry into a command
 * that creates an adjustment layer. The constructor only subscribes to the adjustment manager;
 * Initialize then makes the menu and feeds the adjustments registered by that time through the
 * same slot that serves later registrations. The entry carries the id and the adjustment pointer,
 * so unregistering can find it and triggering needs no lookup. The enabled state is cached in the
 * tool and shared by UpdateState, which changes it, and OnRegistered, which gives it to new
 * entries.
 */
#include "VNAdjustmentLayerMenu.h"

#include "CommandHandOver.h"
#include "KLDocumentInterface.h"
#include "KeloUndoStack.h"
#include "LayersWidget.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"
#include "VNDocumentView.h"
#include "VNEditToolViews.h"
#include "VNMenuManager.h"

#include <QtCore/QRegExp>
#include <QtWidgets/QMenu>

namespace
{
// Creation and removal both pass this position to the menu registry, so the two calls have to keep
// using the same value.
const int kAdjustmentLayerMenuPosition = 13;
// The flag of an adjustment that can live in an adjustment layer.
const int kAdjustmentLayerFlag = 2;
} // namespace

// The adjustment is only pointed to, not owned, so an entry must not outlive its adjustment's
// registration.
VNAdjustmentLayerAction::VNAdjustmentLayerAction(const QString& text, const QString& id, VNAdjustment* adjustment)
    : QAction(text, nullptr)
    , m_id(id)
    , m_adjustment(adjustment)
{
}

QString VNAdjustmentLayerAction::GetID() const
{
    return m_id;
}

VNAdjustment* VNAdjustmentLayerAction::GetAdjustment() const
{
    return m_adjustment;
}

// The blur tool has the same uid.
VNAdjustmentLayerMenu::VNAdjustmentLayerMenu()
    : VNGeneralTool(QStringLiteral("{00000000-0000-0000-0000-000000000009}"),
                    QStringLiteral("Adjustment layer menu"), 1)
{
    if (VNAdjustmentManager* adjustments = VNAdjustmentManager::GetInstance())
    {
        // A registration that arrives before Initialize finds no menu and is dropped by the slot;
        // Initialize picks it up from the manager's list.
        connect(adjustments, &VNAdjustmentManager::Registred, this, &VNAdjustmentLayerMenu::OnRegistered);
        connect(adjustments, &VNAdjustmentManager::Unregistred, this, &VNAdjustmentLayerMenu::OnUnregistred);
    }
}

VNAdjustmentLayerMenu::~VNAdjustmentLayerMenu()
{
    if (m_menu)
    {
        // The menu registry would otherwise keep a pointer to the deleted menu.
        VNMenuManager::Take(VNMenuManager::LayerMenu, kAdjustmentLayerMenuPosition);
        // The entries have no parent, so deleting the menu alone would leave them allocated.
        qDeleteAll(m_menu->actions());
        delete m_menu;
    }
}

void VNAdjustmentLayerMenu::Initialize()
{
    m_menu = VNMenuManager::CreateMenu(VNMenuManager::LayerMenu, kAdjustmentLayerMenuPosition);
    if (!m_menu)
        return;
    m_menu->setTitle(tr("New adjustment layer"));
    if (VNAdjustmentManager* adjustments = VNAdjustmentManager::GetInstance())
    {
        for (const QString& id : adjustments->GetRegistered())
            OnRegistered(id, adjustments->GetAdjustment(id));
    }
}

void VNAdjustmentLayerMenu::OnRegistered(QString id, VNAdjustment* adjustment)
{
    if (!m_menu || !adjustment || !(adjustment->GetFlags() & kAdjustmentLayerFlag))
        return;
    auto* action = new VNAdjustmentLayerAction(VNMenuManager::EntryText(adjustment->GetAdjustmentName()), id, adjustment);
    QAction* before = nullptr;
    // Finds the first entry with a greater text: "Hue" goes between "Curves" and "Levels". Equal
    // texts keep their order of registration, and the comparison is case-sensitive. If none is
    // greater, before stays null and insertAction appends.
    for (QAction* entry : m_menu->actions())
    {
        if (entry->text() > action->text())
        {
            before = entry;
            break;
        }
    }
    m_menu->insertAction(before, action);
    // UpdateState does nothing while the state is unchanged, so a new entry has to take over the
    // current one here.
    action->setEnabled(m_enabled);
    connect(action, &QAction::triggered, this, &VNAdjustmentLayerMenu::OnCreateAdjustment);
}

void VNAdjustmentLayerMenu::OnUnregistred(QString id, VNAdjustment* adjustment)
{
    if (!m_menu)
        return;
    for (QAction* entry : m_menu->actions())
    {
        auto* action = qobject_cast<VNAdjustmentLayerAction*>(entry);
        // Both id and pointer must match, so an entry for another adjustment under the same id
        // stays.
        if (action && action->GetID() == id && action->GetAdjustment() == adjustment)
        {
            m_menu->removeAction(action);
            delete action;
            return;
        }
    }
}

void VNAdjustmentLayerMenu::UpdateState()
{
    KLDocumentInterface* document = EditToolDocumentOf(EditToolViewOf(GetSubWindow()));
    const bool enabled = document && !document->GetLockState();
    if (enabled == m_enabled)
        return;
    // Stored even without a menu, so that entries made later start in the right state.
    m_enabled = enabled;
    if (!m_menu)
        return;
    for (QAction* entry : m_menu->actions())
        entry->setEnabled(enabled);
}

void VNAdjustmentLayerMenu::OnCreateAdjustment(bool)
{
    // The entry is known only as the signal's sender; a direct call of this slot has none and does
    // nothing.
    auto* action = qobject_cast<VNAdjustmentLayerAction*>(sender());
    if (!action)
        return;
    VNAdjustment* adjustment = action->GetAdjustment();
    VNDocumentView* view = EditToolViewOf(GetSubWindow());
    KLDocumentInterface* document = EditToolDocumentOf(view);
    if (!adjustment || !document)
        return;
    const int selected = GetSelectedLayerIndex();
    auto* data = new NewAdjustmentLayerData;
    // With no layer selected (-1), index 1 is used instead.
    data->SetLayerID(selected == -1 ? 1 : selected);
    data->SetAdjustmentID(adjustment->GetAdjustmentUID());
    data->SetBlendMode(0);
    data->SetOpacity(1.0);
    data->SetLocks(0);
    data->SetMaskCreated(document->HasSelection());
    if (document->HasSelection())
    {
        data->SetMaskEnabled(true);
        data->SetMaskLinked(false);
        data->SetMaskType(false);
        data->SetMaskPos(document->GetSelectionGeometry().topLeft());
        data->SetMask(document->GetSelectionMask());
    }
    const QString name = adjustment->GetAdjustmentName();
    data->SetName(MakeAdjustmentLayerName(document, name.isEmpty() ? tr("New adjustment layer") : name + tr(" ")));

    std::unique_ptr<KeloCommand> command =
        std::make_unique<NewLayerCommand>(view->GetModel(), view->GetLayerSelection(), true);
    command->SetCommandData(data);
    command->setText(tr("New adjustment layer"));
    // Outside a stack the command has no serializer to lend it the data, so it
    // runs on the data itself.
    HandOverCommand(view->GetHistory(), command, data);
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->EditAdjustment();
}

QString VNAdjustmentLayerMenu::MakeAdjustmentLayerName(KLDocumentInterface* document, const QString& base)
{
    if (!document)
        return QString();
    // The multi-argument arg replaces all markers in one pass, so a "%1" inside base is left
    // alone.
    const QRegExp pattern(tr("^(%1(%2%3)?)$").arg(base, QStringLiteral("\\s"), QStringLiteral("\\d+")),
                          Qt::CaseSensitive);
    QRegExp number(QStringLiteral("(\\d+)$"), Qt::CaseSensitive);
    int next = 1;
    for (uint i = 1; i < document->GetLayersCount(); ++i)
    {
        const QString name = document->GetLayerName(i);
        if (pattern.indexIn(name) < 0)
            continue;
        const int at = number.indexIn(name);
        // One more than the highest number wins, and gaps are not filled: numbers 1 and 3 give 4.
        // A layer named just base counts as 0, which leaves next at 1.
        next = qMax(next, (at < 0 ? 0 : name.mid(at).toInt()) + 1);
    }
    return QStringLiteral("%1 %2").arg(base, QString::number(next));
}
