/*
 * Connects the signals of styles, groups, documents and views to the logic in
 * KLImageStyleWidgetPrivate. Most slots pass their arguments straight on; some first find out from
 * sender() which style or group has changed. The widget and its private object therefore have to
 * be set up and taken down in a fixed order, as slots may run at either end.
 */
#include "KLImageStyleWidget.h"

#include "KLMdiSubWindow.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "private/KLImageStyleWidget_p.h"

KLImageStyleWidget::KLImageStyleWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KLImageStyleWidgetPrivate(this))
{
    // Called here and not from the private constructor, because d is set by now and a slot that
    // fires during set-up can use it.
    d->Init();
}

KLImageStyleWidget::~KLImageStyleWidget()
{
    // The models, the effect widget and the connections are released while d still exists, since
    // the four calls run on it. Deleting it first would leave them, and slots fired meanwhile,
    // with a dangling pointer.
    d->SetEffectsModel(nullptr);
    d->SetEffectWidget(nullptr);
    d->DisconnectStyles();
    d->DisconnectGroups();
    delete d;
}

void KLImageStyleWidget::OnNewGroupRegistered(QString uid)
{
    d->OnNewGroupRegistered(uid);
}

void KLImageStyleWidget::OnNewStyleRegistered(QString uid)
{
    d->OnNewStyleRegistered(uid);
}

void KLImageStyleWidget::OnStyleUnregistered(QString uid)
{
    d->OnStyleUnregistered(uid);
}

void KLImageStyleWidget::OnGroupUnregistered(QString uid)
{
    d->OnGroupUnregistered(uid);
}

void KLImageStyleWidget::OnGroupIndexChanged(int index)
{
    d->OnGroupIndexChanged(index);
}

void KLImageStyleWidget::OnSubwindowActivated(KLMdiSubWindow* window)
{
    d->OnSubwindowActivated(window);
}

void KLImageStyleWidget::OnCurrentDocumentDestroyed()
{
    // Just the pointer is cleared; nothing is called on the window, which may be on its way out.
    d->currentSubWindow = nullptr;
}

void KLImageStyleWidget::OnCurrentDocumentPreviewChanged()
{
    d->UpdatePreviewImage(false);
}

void KLImageStyleWidget::OnPreviewChanged(QModelIndex index)
{
    Q_UNUSED(index)
    // The view lays its items out again only when the icon size changes.
    const QSize size = d->form.m_pStyles->iconSize();
    // Setting the size it already has would be no change, so the size goes up by one and back, for
    // example 64 to 65 to 64.
    d->form.m_pStyles->setIconSize(size + QSize(1, 1));
    d->form.m_pStyles->setIconSize(size);
}

void KLImageStyleWidget::OnStyleSelectionChanged(QItemSelection selected, QItemSelection deselected)
{
    d->OnStyleSelectionChanged(selected, deselected);
}

void KLImageStyleWidget::OnEffectSelectionChanged(QItemSelection selected, QItemSelection deselected)
{
    Q_UNUSED(selected)
    Q_UNUSED(deselected)
    d->OnEffectSelectionChanged();
}

void KLImageStyleWidget::OnAddStyle()
{
    d->OnAddStyle();
}

void KLImageStyleWidget::OnRemoveStyle()
{
    d->OnRemoveStyle();
}

void KLImageStyleWidget::OnSaveStyle()
{
    d->OnSaveStyle();
}

void KLImageStyleWidget::OnSaveStyleAs()
{
    d->OnSaveStyleAs();
}

void KLImageStyleWidget::OnAddEffect()
{
    d->OnAddEffect();
}

void KLImageStyleWidget::OnRemoveEffect()
{
    d->OnRemoveEffect();
}

void KLImageStyleWidget::OnStyleEffectInserted(int index)
{
    Q_UNUSED(index)
    d->OnStyleChanged(qobject_cast<KLStyle*>(sender()));
}

void KLImageStyleWidget::OnStyleEffectRemoved(int index)
{
    Q_UNUSED(index)
    d->OnStyleChanged(qobject_cast<KLStyle*>(sender()));
}

void KLImageStyleWidget::OnStyleEffectUpdated(int index)
{
    Q_UNUSED(index)
    d->OnStyleChanged(qobject_cast<KLStyle*>(sender()));
}

void KLImageStyleWidget::OnStyleNameChanged(QString name)
{
    Q_UNUSED(name)
    d->OnStyleChanged(qobject_cast<KLStyle*>(sender()));
}

void KLImageStyleWidget::OnStyleGroupChanged(KLStyleGroup* group)
{
    d->OnStyleGroupChanged(qobject_cast<KLStyle*>(sender()), group);
}

void KLImageStyleWidget::OnStyleInserted(KLStyle* style)
{
    // Here the sender is the group, while the style arrives as the argument.
    d->OnStyleInserted(qobject_cast<KLStyleGroup*>(sender()), style);
}

void KLImageStyleWidget::OnUndoIndexChanged(int index)
{
    Q_UNUSED(index)
    d->pendingChange = KLImageStyleWidgetPrivate::NoPendingChange;
}

void KLImageStyleWidget::OnStyleEffectAboutToChange()
{
    d->OnStyleEffectAboutToChange();
}

void KLImageStyleWidget::OnDocumentStyleUIDChanged(QString uid)
{
    d->OnDocumentStyleUIDChanged(uid);
}

void KLImageStyleWidget::OnIndexMoved(int source, int destination, QString effectUID, QByteArray effectData,
                                      bool isEnabled)
{
    d->OnIndexMoved(source, destination, effectUID, effectData, isEnabled);
}

void KLImageStyleWidget::OnWorkingRGBIndexChanged(int index)
{
    d->OnWorkingRGBIndexChanged(index);
}

void KLImageStyleWidget::OnDocumentLocked()
{
    // Disabling the widget disables its children too. Locks are not counted, so a single unlock
    // enables it again.
    setEnabled(false);
}

void KLImageStyleWidget::OnDocumentUnlocked()
{
    setEnabled(true);
}
