/*
 * Passes the widget's group and style slots on to the private object d, which the widget creates
 * and deletes. The name and group change slots take the style from sender(), so they depend on
 * being invoked by a signal.
 */
#include "KLStyleWidget.h"

#include "KLStyle.h"
#include "KLStyleWidget_p.h"

KLStyleWidget::KLStyleWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KLStyleWidgetPrivate(this))
{
    // Called once d is assigned, so that slots reached during Init() can already use it.
    d->Init();
}

KLStyleWidget::~KLStyleWidget()
{
    delete d;
}

void KLStyleWidget::OnNewGroup()
{
    d->NewGroup();
}

void KLStyleWidget::OnDeleteGroup()
{
    d->DeleteGroup();
}

void KLStyleWidget::OnNewStyle()
{
    d->NewStyle();
}

void KLStyleWidget::OnEditStyle()
{
    d->EditStyle();
}

void KLStyleWidget::OnDeleteStyle()
{
    d->DeleteStyle();
}

void KLStyleWidget::OnStyleDoubleClicked(const QModelIndex& index)
{
    if (index.isValid())
        d->EditStyle();
}

void KLStyleWidget::OnGroupSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // Only newly selected items are passed on; a pure deselection arrives as an empty selection.
    d->GroupSelectionChanged(selected);
}

void KLStyleWidget::OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    d->StyleSelectionChanged(selected);
}

void KLStyleWidget::OnNewGroupRegistered(const QString& uid)
{
    d->GroupRegistered(uid);
}

void KLStyleWidget::OnGroupUnregistered(const QString& uid)
{
    d->GroupUnregistered(uid);
}

void KLStyleWidget::OnNewStyleRegistered(const QString& uid)
{
    d->StyleRegistered(uid);
}

void KLStyleWidget::OnStyleUnregistered(const QString& uid)
{
    d->StyleUnregistered(uid);
}

void KLStyleWidget::OnStyleNameChanged(const QString& name)
{
    // If sender() is null or another type, the cast gives null and the call is ignored.
    if (auto* style = qobject_cast<KLStyle*>(sender()))
        d->StyleNameChanged(style, name);
}

void KLStyleWidget::OnStyleGroupChanged(KLStyleGroup*)
{
    if (auto* style = qobject_cast<KLStyle*>(sender()))
        d->StyleGroupChanged(style);
}
