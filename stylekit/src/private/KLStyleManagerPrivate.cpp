/*
 * Keeps the registry of groups and styles and writes it to the user's preset file. Registering and
 * unregistering update the lists, the uid lookups and the id container together, then emit the
 * owner's signal and schedule a save. Changes to a registered style reach the same timer through
 * its signals. Save copies the live objects into KLStylePresets, and Load goes the opposite way
 * with saving switched off.
 */
#include "KLStyleManagerPrivate.h"

#include "KLLog.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"

#include <QtCore/QDir>

namespace
{
const char* const ManagerPrivateLogPath = "src\\private\\KLStyleManagerPrivate";
} // namespace

KLStyleManagerPrivate::KLStyleManagerPrivate(KLStyleManager* owner)
    : owner(owner)
{
    saveTimer.setSingleShot(true);
    // Zero interval and single shot: a burst of changes in one pass of the event loop ends in one
    // write.
    saveTimer.setInterval(0);
    QObject::connect(&saveTimer, &QTimer::timeout, owner, [this] { Save(); });
}

KLStyleGroup* KLStyleManagerPrivate::RegisterGroup(const QString& name, const QString& uid)
{
    auto* group = new KLStyleGroup(name, uid, owner);
    ids.RegisterID(uid);
    groups.append(group);
    groupsByUid.insert(uid, group);
    // Emitted after the list and the lookup are filled, so a receiver can already fetch the group
    // by uid.
    emit owner->StyleGroupRegistered(uid);
    ScheduleSave();
    return group;
}

KLStyle* KLStyleManagerPrivate::RegisterStyle(const QString& name, const QString& uid, KLStyleGroup* group,
                                              const KLStyleEffectList& effects)
{
    // Created without a group, which is set further down, once the uid lookup can find the style.
    auto* style = new KLStyle(name, uid, nullptr, owner);
    for (const KLStyleEffect& effect : effects)
        style->AppendEffect(effect.uid, effect.data, effect.enabled);
    ids.RegisterID(uid);
    styles.append(style);
    stylesByUid.insert(uid, style);
    // Every change of a stored style is written back.
    const auto save = [this] { ScheduleSave(); };
    // Connected after the effects were appended, so filling a new style does not trigger these
    // saves.
    QObject::connect(style, &KLStyle::NameChanged, owner, save);
    QObject::connect(style, &KLStyle::GroupChanged, owner, save);
    QObject::connect(style, &KLStyle::EffectInserted, owner, save);
    QObject::connect(style, &KLStyle::EffectRemoved, owner, save);
    QObject::connect(style, &KLStyle::EffectUpdated, owner, save);
    // Joining the group announces the style, which the lookups already find.
    style->SetGroup(group);
    emit owner->StyleRegistered(uid);
    ScheduleSave();
    return style;
}

bool KLStyleManagerPrivate::UnregisterGroup(const QString& uid)
{
    // Taking the group out of the lookup first means that receivers of the signals below no longer
    // find it. An unknown uid gives null and changes nothing.
    KLStyleGroup* group = groupsByUid.take(uid);
    if (!group)
        return false;
    groups.removeOne(group);
    ids.UnregisterID(uid);
    // The styles stay, without a group.
    for (KLStyle* style : group->GetStyles())
        style->SetGroup(nullptr);
    // The group is gone from the lookups here but is deleted only after the receivers have run.
    emit owner->StyleGroupUnregistered(uid);
    delete group;
    ScheduleSave();
    return true;
}

bool KLStyleManagerPrivate::UnregisterStyle(const QString& uid)
{
    KLStyle* style = stylesByUid.take(uid);
    if (!style)
        return false;
    styles.removeOne(style);
    ids.UnregisterID(uid);
    // Drops the save connections made in RegisterStyle; the one save needed is scheduled at the
    // end.
    QObject::disconnect(style, nullptr, owner, nullptr);
    // Its group no longer lists it either; the style keeps answering GetGroup
    // until it is destroyed.
    if (style->GetGroup())
        style->GetGroup()->Detach(style);
    emit owner->StyleUnregistered(uid);
    delete style;
    ScheduleSave();
    return true;
}

void KLStyleManagerPrivate::Load(const KLStylePresets& presets)
{
    // Loading is no change by the user: without this flag, reading the shipped presets would
    // already create a user file.
    loading = true;
    // Groups go first, because each style looks its group up by uid; a uid that is not found
    // leaves the style without a group.
    for (const KLStylePresets::Group& group : presets.groups)
    {
        if (!groupsByUid.contains(group.uid))
            RegisterGroup(group.name, group.uid);
    }
    for (const KLStylePresets::Style& style : presets.styles)
    {
        if (!stylesByUid.contains(style.uid))
            RegisterStyle(style.name, style.uid, groupsByUid.value(style.groupUid), style.effects);
    }
    loading = false;
}

void KLStyleManagerPrivate::ScheduleSave()
{
    if (!loading)
        saveTimer.start();
}

void KLStyleManagerPrivate::FlushSave()
{
    // With no save pending the file stays untouched.
    if (!saveTimer.isActive())
        return;
    saveTimer.stop();
    Save();
}

void KLStyleManagerPrivate::Save()
{
    if (appDataPath.isEmpty())
        return;
    KLStylePresets presets;
    for (const KLStyleGroup* group : qAsConst(groups))
        presets.groups.append({group->GetUID(), group->GetName()});
    for (const KLStyle* style : qAsConst(styles))
    {
        KLStylePresets::Style stored{style->GetUID(), style->GetName(),
                                     style->GetGroup() ? style->GetGroup()->GetUID() : QString(), {}};
        // Effects are stored in list order, which Load restores by appending them one by one.
        for (int i = 0; i < style->GetEffectCount(); ++i)
            stored.effects.append({style->EffectAt(i), style->DataAt(i), style->IsEnabled(i)});
        presets.styles.append(stored);
    }
    // mkpath also succeeds when the folder exists. A failure is only logged, but as Save writes
    // the whole registry, the next successful one includes these changes too.
    if (!QDir().mkpath(appDataPath) || !KLStylePresetFile::Write(UserFile(), presets))
        KL_LOG_ERROR(ManagerPrivateLogPath, QStringLiteral("Cannot write the style file \"%1\".").arg(UserFile()));
}

QString KLStyleManagerPrivate::UserFile() const
{
    return QDir(appDataPath).filePath(QLatin1String(KLStylePresetFile::FileName));
}
