/*
 * Implements a style as an ordered effect list that signals each change after making it.
 * Appending, copying and loading text all go through InsertEffect, so an added effect is placed
 * and signalled the same way. A style and its group point at each other; the constructor,
 * destructor and SetGroup keep both sides in step through the group's Attach and Detach.
 * KLStyleEffects writes and parses the effects of the text form, while the root element is handled
 * here.
 */
#include "KLStyle.h"

#include "KLLog.h"
#include "KLStyleGroup.h"
#include "KLStylePrivate.h"

#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace
{
// Root element of the style text.
const QString StyleTextRoot = QStringLiteral("effects");
} // namespace

KLStyle::KLStyle(const QString& name, const QString& uid, KLStyleGroup* group, QObject* parent)
    : QObject(parent)
    , d(new KLStylePrivate)
{
    d->name = name;
    d->uid = uid;
    d->group = group;
    if (group)
        group->Attach(this);
}

KLStyle::~KLStyle()
{
    // Leaves no pointer to this style in the group's list; no signal is sent on this path.
    if (d->group)
        d->group->Detach(this);
    delete d;
}

QString KLStyle::GetUID() const
{
    return d->uid;
}

QString KLStyle::GetName() const
{
    return d->name;
}

KLStyleGroup* KLStyle::GetGroup() const
{
    return d->group;
}

void KLStyle::SetName(const QString& name)
{
    if (name == d->name)
        return;
    d->name = name;
    emit NameChanged(name);
}

void KLStyle::SetGroup(KLStyleGroup* group)
{
    if (group == d->group)
        return;
    if (d->group)
        d->group->Detach(this);
    // The pointer is set before StyleInserted, so a slot that asks GetGroup already gets the new
    // group.
    d->group = group;
    if (group)
    {
        group->Attach(this);
        emit group->StyleInserted(this);
    }
    emit GroupChanged(group);
}

int KLStyle::GetEffectCount() const
{
    return d->effects.size();
}

QString KLStyle::EffectAt(int i) const
{
    return i >= 0 && i < d->effects.size() ? d->effects.at(i).uid : QString();
}

QByteArray KLStyle::DataAt(int i) const
{
    return i >= 0 && i < d->effects.size() ? d->effects.at(i).data : QByteArray();
}

bool KLStyle::IsEnabled(int i) const
{
    return i >= 0 && i < d->effects.size() && d->effects.at(i).enabled;
}

void KLStyle::Clear()
{
    while (!d->effects.isEmpty())
    {
        d->effects.removeLast();
        // After removeLast the size equals the index just removed: three effects give 2, 1, 0.
        emit EffectRemoved(d->effects.size());
    }
}

void KLStyle::InsertEffect(int i, const QString& effectUid, const QByteArray& data, bool enabled)
{
    i = qBound(0, i, d->effects.size());
    d->effects.insert(i, KLStyleEffect{effectUid, data, enabled});
    emit EffectInserted(i);
}

void KLStyle::AppendEffect(const QString& effectUid, const QByteArray& data, bool enabled)
{
    InsertEffect(d->effects.size(), effectUid, data, enabled);
}

void KLStyle::RemoveEffects(const QString& effectUid)
{
    // Runs backwards, so a removal does not shift positions still to be visited: for uids A, B, A,
    // removing A signals 2, then 0.
    for (int i = d->effects.size() - 1; i >= 0; --i)
    {
        if (d->effects.at(i).uid == effectUid)
        {
            d->effects.removeAt(i);
            emit EffectRemoved(i);
        }
    }
}

void KLStyle::CopyEffects(KLStyle& target) const
{
    // A copy of the list, so copying a style into itself doubles it once.
    const KLStyleEffectList effects = d->effects;
    for (const KLStyleEffect& effect : effects)
        target.AppendEffect(effect.uid, effect.data, effect.enabled);
}

QString KLStyle::Serialize() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(StyleTextRoot);
    KLStyleEffects::Write(writer, d->effects);
    writer.writeEndElement();
    return text;
}

void KLStyle::Deserialize(const QString& text)
{
    QXmlStreamReader reader(text);
    // Filled before the style is touched; Clear runs only once the whole text has been read.
    KLStyleEffectList effects;
    if (!reader.readNextStartElement() || reader.name() != StyleTextRoot || !KLStyleEffects::Read(reader, effects))
    {
        // A wrong root name raises no reader error, hence the fixed reason.
        const QString reason = reader.hasError() ? reader.errorString() : QStringLiteral("not a style text");
        KL_LOG_ERROR("src\\KLStyle", QStringLiteral("The style text cannot be read (%1).").arg(reason));
        return;
    }
    Clear();
    for (const KLStyleEffect& effect : effects)
        AppendEffect(effect.uid, effect.data, effect.enabled);
}
