/*
 * Keeps a group's styles as pointers in joining order; KLStyle changes the list through Attach and
 * Detach and sends the signals itself.
 */
#include "KLStyleGroup.h"

#include "KLStyle.h"
#include "KLStyleGroupPrivate.h"

KLStyleGroup::KLStyleGroup(const QString& name, const QString& uid, QObject* parent)
    : QObject(parent)
    , d(new KLStyleGroupPrivate)
{
    d->name = name;
    d->uid = uid;
}

// SetGroup calls back into Detach, which drops the first style from the list, so the loop ends.
KLStyleGroup::~KLStyleGroup()
{
    // Styles that outlive their group are left without one.
    while (!d->styles.isEmpty())
        d->styles.first()->SetGroup(nullptr);
    delete d;
}

QString KLStyleGroup::GetUID() const
{
    return d->uid;
}

QString KLStyleGroup::GetName() const
{
    return d->name;
}

QList<KLStyle*> KLStyleGroup::GetStyles() const
{
    return d->styles;
}

void KLStyleGroup::Attach(KLStyle* style)
{
    if (!d->styles.contains(style))
        d->styles.append(style);
}

void KLStyleGroup::Detach(KLStyle* style)
{
    d->styles.removeAll(style);
}
