// Saving the document's style into presets, creating and removing presets,
// the questions before an edited style is lost and the buttons' states.
#include "KLImageStyleWidget_p.h"

#include "KLDocumentInterface.h"
#include "KLImageStyleWidget.h"
#include "KLLog.h"
#include "KLMdiSubWindow.h"
#include "KLMessageBox.h"
#include "KLNewStyleDialog.h"
#include "KLStyle.h"
#include "KLStyleManager.h"
#include "KLStyleProxy.h"
#include "private/KLStyleItemModel.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QTextDocument>

namespace
{
QString SavingChangedText(const QString& name)
{
    return QObject::tr("Style %1 has been changed. Would you like to save changes?").arg(name);
}

QString SavingMissingText(const QString& name)
{
    return QObject::tr("The document's style \"%1\" doesn't exist. Would you like to save changes?").arg(name);
}

// Normal can't be overwritten in place, so a Yes leads to a new preset: its UID gives "Yes, save
// as new", and another UID gives "Yes, save".
QString SavingYesText(const QString& uid)
{
    return uid == NormalStyleUID() ? QObject::tr("Yes, save as new") : QObject::tr("Yes, save");
}
} // namespace

// Shows a modal question and returns the result of Exec. An empty title leaves out both the window
// title and the question icon. An empty cancel text leaves two buttons, which suits questions that
// can't be backed out of. Callers compare the result with Yes and No and treat anything else as
// staying where they are.
int KLImageStyleWidgetPrivate::Ask(QWidget* parent, const QString& title, const QString& text, const QString& yes,
                                   const QString& no, const QString& cancel)
{
    KLMessageBox box(parent);
    if (!title.isEmpty())
    {
        box.setWindowTitle(title);
        box.SetIcon(KLMessageBox::QuestionIcon);
    }
    // Style names are shown as typed, never read as markup.
    box.SetText(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    box.AddButton(yes, KLMessageBox::Yes);
    box.AddButton(no, KLMessageBox::No);
    if (!cancel.isEmpty())
        box.AddButton(cancel, KLMessageBox::Cancel);
    return box.Exec();
}

// Asks for a name and group, then has the manager create the preset; filling it with effects is
// left to the caller. Two results come back: accepted tells whether the dialog was confirmed, the
// pointer whether a preset exists. They can differ, as a confirmed dialog still gives null when
// the manager is gone. accepted is written without a check, so it must not be null.
KLStyle* KLImageStyleWidgetPrivate::CreateStyleWithDialog(QWidget* parent, const QString& groupUID,
                                                          const QString& name, bool* accepted)
{
    KLNewStyleDialog dialog(parent);
    dialog.SetCurrentGroup(groupUID);
    dialog.SetName(name);
    dialog.SelectNameText();
    *accepted = dialog.Exec() == 1;
    // The manager is taken again: the dialog's loop may have outlived it.
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!*accepted || !manager)
        return nullptr;
    return manager->CreateStyle(dialog.GetName(), manager->GetGroup(dialog.GetSelectedGroup()));
}

// Returns true when the document's style may be replaced and false when the user wants to stay.
// With a valid previous row, the document is compared with that row's effects; without one, with
// the preset stored under the document's own UID. proxy is dereferenced unchecked, so callers make
// sure the document has one.
bool KLImageStyleWidgetPrivate::AskToSaveStyle(KLStyleProxy* proxy, const QModelIndex& previous)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    const QString title = KLImageStyleWidget::tr("Varnex");
    bool accepted = false;
    if (previous.isValid())
    {
        KLStyleProxy* rowProxy = RowProxy(previous);
        // If the row has no effects to compare with, or the document still matches them, nothing
        // was edited and no question is needed.
        if (!rowProxy || ProxyEqualsProxy(proxy, rowProxy))
            return true;
        const QString rowUID = rowProxy->GetStyleUID();
        const int answer = Ask(q, title, SavingChangedText(rowProxy->GetStyleName()), SavingYesText(rowUID),
                               QObject::tr("No, don't save"), QObject::tr("Return back"));
        if (answer == KLMessageBox::No)
            return true;
        // Return back ends here, as does any result other than Yes and No, so an unclear answer
        // never replaces the style.
        if (answer != KLMessageBox::Yes)
            return false;
        if (!manager)
            return true;
        // An ordinary preset is overwritten in place, while Normal falls through to the dialog and
        // becomes a new preset.
        if (rowUID != NormalStyleUID())
        {
            if (KLStyle* stored = manager->GetStyle(RowUID(previous)))
                proxy->SaveToStyle(*stored);
            return true;
        }
        KLStyle* created = CreateStyleWithDialog(q, GetCurrentGroupUID(), manager->GetStyleNameTemplate(), &accepted);
        if (created)
            proxy->SaveToStyle(*created);
        // Turning the dialog down counts as staying: false makes the caller put the old selection
        // back.
        return accepted;
    }

    // A document style without effects has nothing to lose, and without a manager there is nowhere
    // to save it.
    if (proxy->rowCount() == 0 || !manager)
        return true;
    KLStyle* stored = manager->GetStyle(proxy->GetStyleUID());
    // The document can carry a UID the manager doesn't know. There is no preset to compare with,
    // so the question is asked even if nothing was edited.
    if (!stored)
    {
        const int answer = Ask(q, title, SavingMissingText(proxy->GetStyleName()), QObject::tr("Yes, save"),
                               QObject::tr("No, don't save"), QObject::tr("Return back"));
        if (answer == KLMessageBox::No)
            return true;
        if (answer != KLMessageBox::Yes)
            return false;
        // The document's own style name is proposed here, not the template name, so the missing
        // preset can be recreated as it was called.
        KLStyle* created = CreateStyleWithDialog(q, GetCurrentGroupUID(), proxy->GetStyleName(), &accepted);
        if (created)
            proxy->SaveToStyle(*created);
        return accepted;
    }
    if (ProxyEqualsStyle(proxy, stored))
        return true;
    // Two buttons: whatever the answer, the change goes on.
    const QString uid = proxy->GetStyleUID();
    const int answer = Ask(q, title, SavingChangedText(proxy->GetStyleName()), SavingYesText(uid),
                           QObject::tr("No, don't save"), QString());
    if (answer != KLMessageBox::Yes)
        return true;
    if (uid != NormalStyleUID())
    {
        proxy->SaveToStyle(*stored);
        return true;
    }
    if (KLStyle* created = CreateStyleWithDialog(q, GetCurrentGroupUID(), manager->GetStyleNameTemplate(), &accepted))
        proxy->SaveToStyle(*created);
    return true;
}

// Overwrites the one selected preset with the document's effects. The document's UID and name stay
// as they are, and nothing happens unless exactly one row is selected and both sides have effects
// to work with.
void KLImageStyleWidgetPrivate::OnSaveStyle()
{
    const QModelIndexList rows = SelectedStyles();
    KLStyleManager* manager = KLStyleManager::Instance();
    KLStyleProxy* proxy = DocumentProxy();
    if (rows.size() != 1 || !manager || !Document() || !proxy || !RowProxy(rows.first()))
        return;
    if (KLStyle* stored = manager->GetStyle(RowUID(rows.first())))
        proxy->SaveToStyle(*stored);
}

// Creates a preset from the document's effects and makes it the document's style. The order
// matters: the effects are saved and the document takes the new UID before the row is selected.
// OnStyleSelectionChanged then looks up the preset by that UID, finds it equal to the document and
// asks nothing.
void KLImageStyleWidgetPrivate::OnSaveStyleAs()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        KL_LOG_ERROR(LogPath, QStringLiteral("Style manager is not created."));
        return;
    }
    if (!Document())
        return;
    KLStyleProxy* proxy = DocumentProxy();
    if (!proxy)
    {
        KL_LOG_ERROR(LogPath, QStringLiteral("Nothing to save."));
        return;
    }
    // A style based on Normal, or on no preset, gets a template name; one that came from a named
    // preset starts from that name.
    const QString uid = proxy->GetStyleUID();
    const QString name = uid == NormalStyleUID() || uid.isEmpty() ? manager->GetStyleNameTemplate()
                                                                  : proxy->GetStyleName();
    bool accepted = false;
    KLStyle* created = CreateStyleWithDialog(q, GetCurrentGroupUID(), name, &accepted);
    if (!created)
        return;
    proxy->SaveToStyle(*created);
    SetDocumentStyleUID(created->GetUID());
    proxy->SetStyleName(created->GetName());
    {
        // Clearing under the guard asks no question. It also leaves nothing selected, so
        // SelectAndApplyStyle skips its own clearing step, which would ask about the old row.
        QScopedValueRollback<bool> blocked(styleSelectionBlocked, true);
        form.m_pStyles->selectionModel()->clearSelection();
    }
    SelectAndApplyStyle(created->GetUID());
}

// Creates a preset without copying the document's effects into it, then selects and applies it.
// The dialog is run here instead of through CreateStyleWithDialog because the chosen group is
// needed afterwards to bring the new row into view.
void KLImageStyleWidgetPrivate::OnAddStyle()
{
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        KL_LOG_ERROR(LogPath, QStringLiteral("Style manager is not created."));
        return;
    }
    KLNewStyleDialog dialog(q);
    dialog.SetCurrentGroup(GetCurrentGroupUID());
    dialog.SetName(manager->GetStyleNameTemplate());
    dialog.SelectNameText();
    if (dialog.Exec() != 1 || !(manager = KLStyleManager::Instance()))
        return;
    const QString selectedGroup = dialog.GetSelectedGroup();
    KLStyle* created = manager->CreateStyle(dialog.GetName(), manager->GetGroup(selectedGroup));
    if (!created)
        return;
    // A preset outside the shown group has no row to select, so the combo is switched first. With
    // group A shown and B chosen it moves to B; with A shown and no group chosen it moves to All.
    // If All is shown already, it stays.
    const QString current = GetCurrentGroupUID();
    if (current != AllGroupUID() && current != selectedGroup)
        SelectGroup(selectedGroup.isEmpty() ? AllGroupUID() : selectedGroup);
    SelectAndApplyStyle(created->GetUID());
}

// Asks first and removes the selected preset through the manager. The row itself isn't touched
// here: OnStyleUnregistered takes it out and resets the document when the manager reports the
// removal.
void KLImageStyleWidgetPrivate::OnRemoveStyle()
{
    KLMessageBox box(q);
    box.setWindowTitle(KLImageStyleWidget::tr("Warning"));
    box.SetIcon(KLMessageBox::WarningIcon);
    box.SetText(KLImageStyleWidget::tr("Do you want to remove the preset?"));
    box.AddButton(KLImageStyleWidget::tr("Yes, remove"), KLMessageBox::Yes);
    box.AddButton(KLImageStyleWidget::tr("No, don't remove"), KLMessageBox::No);
    box.SetDefaultButton(KLMessageBox::Yes);
    if (box.Exec() != KLMessageBox::Yes)
        return;
    KLStyleManager* manager = KLStyleManager::Instance();
    if (!manager)
    {
        KL_LOG_ERROR(LogPath, QStringLiteral("Style manager is not created."));
        return;
    }
    // The selection is read after the box has closed, since it may have changed while the box's
    // event loop ran.
    const QModelIndexList rows = SelectedStyles();
    if (rows.size() == 1)
        manager->RemoveStyle(RowUID(rows.first()));
}

// Sets the buttons from the selection and the document. Without exactly one selected row all five
// are turned off. With one row the two effect buttons keep their state, as ShowDocumentEffects and
// the selection handler set those.
void KLImageStyleWidgetPrivate::UpdateButtons()
{
    const QModelIndexList rows = SelectedStyles();
    if (rows.size() != 1)
    {
        form.m_pSaveStyle->setEnabled(false);
        form.m_pSaveStyleAs->setEnabled(false);
        form.m_pRemoveStyle->setEnabled(false);
        form.m_pAddEffect->setEnabled(false);
        form.m_pRemoveEffect->setEnabled(false);
        return;
    }
    // Normal can be neither removed nor overwritten, but its edited effects can still be saved as
    // a new preset.
    const bool normal = RowUID(rows.first()) == NormalStyleUID();
    form.m_pRemoveStyle->setEnabled(!normal);
    if (!Document())
    {
        form.m_pSaveStyle->setEnabled(false);
        form.m_pSaveStyleAs->setEnabled(false);
    }
    else if (DocumentProxy() && RowProxy(rows.first()))
    {
        form.m_pSaveStyle->setEnabled(!normal);
        form.m_pSaveStyleAs->setEnabled(true);
    }
}

// Compares effect UID, enabled flag and session data row by row. Names and style UIDs don't count,
// but order does: effects A, B against B, A already differ at row 0.
bool KLImageStyleWidgetPrivate::ProxyEqualsStyle(const KLStyleProxy* proxy, const KLStyle* style)
{
    // Equal counts also keep the row numbers below valid for the style.
    if (proxy->rowCount() != style->GetEffectCount())
        return false;
    for (int row = 0; row < proxy->rowCount(); ++row)
    {
        const QModelIndex index = proxy->index(row, 0);
        if (proxy->GetEffectUID(index) != style->EffectAt(row) || proxy->IsEnabled(index) != style->IsEnabled(row)
            || proxy->GetSessionData(index) != style->DataAt(row))
            return false;
    }
    return true;
}

// The same comparison as ProxyEqualsStyle, used when the other side is a list row's proxy instead
// of a stored preset.
bool KLImageStyleWidgetPrivate::ProxyEqualsProxy(const KLStyleProxy* first, const KLStyleProxy* second)
{
    if (first->rowCount() != second->rowCount())
        return false;
    for (int row = 0; row < first->rowCount(); ++row)
    {
        const QModelIndex a = first->index(row, 0);
        const QModelIndex b = second->index(row, 0);
        if (first->GetEffectUID(a) != second->GetEffectUID(b) || first->IsEnabled(a) != second->IsEnabled(b)
            || first->GetSessionData(a) != second->GetSessionData(b))
            return false;
    }
    return true;
}

// Returns true when the document may be closed. It relies on the document's proxy and the manager,
// not on the list's selection, so it also works for a document that this panel doesn't show.
// Without a manager or proxy there is nothing to ask about.
bool KLImageStyleWidget::CanCloseDocument(const KLDocumentInterface* document, QWidget* parent)
{
    KLStyleManager* manager = KLStyleManager::Instance();
    KLStyleProxy* proxy = document ? document->GetStyleProxy() : nullptr;
    if (!manager || !proxy)
        return true;
    const QString uid = proxy->GetStyleUID();
    KLStyle* stored = manager->GetStyle(uid);
    bool accepted = false;
    // A Yes whose preset could not be made keeps the document open: closing
    // would lose the style.
    const auto saveAsNew = [&](const QString& name) {
        KLStyle* created = KLImageStyleWidgetPrivate::CreateStyleWithDialog(parent, QString(), name, &accepted);
        if (!accepted)
            return false;
        if (!created)
        {
            KL_LOG_ERROR(KLImageStyleWidgetPrivate::LogPath,
                         QStringLiteral("The style \"%1\" could not be created.").arg(name));
            return false;
        }
        proxy->SaveToStyle(*created);
        return true;
    };
    if (!stored)
    {
        // Both conditions are needed: a document that names a missing preset is still asked about,
        // even with no effects left.
        if ((uid == NormalStyleUID() || uid.isEmpty()) && proxy->rowCount() == 0)
            return true;
        const int answer = KLImageStyleWidgetPrivate::Ask(parent, QString(), SavingMissingText(proxy->GetStyleName()),
                                                         QObject::tr("Yes, save as"), QObject::tr("No, don't save"),
                                                         QObject::tr("Return back"));
        if (answer == KLMessageBox::No)
            return true;
        // The dialog opens only after a Yes; Return back gives false and the document stays open.
        return answer == KLMessageBox::Yes && saveAsNew(proxy->GetStyleName());
    }
    if (KLImageStyleWidgetPrivate::ProxyEqualsStyle(proxy, stored))
        return true;
    const int answer = KLImageStyleWidgetPrivate::Ask(parent, tr("Varnex"), SavingChangedText(proxy->GetStyleName()),
                                                     SavingYesText(uid), QObject::tr("No, don't save"),
                                                     QObject::tr("Return back"));
    if (answer == KLMessageBox::No)
        return true;
    if (answer != KLMessageBox::Yes)
        return false;
    // Normal is diverted to a new preset, while another stored preset is overwritten below.
    if (uid == NormalStyleUID())
        return saveAsNew(manager->GetStyleNameTemplate());
    proxy->SaveToStyle(*stored);
    return true;
}
