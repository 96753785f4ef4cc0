#pragma once
// A style manager over a private user data folder, released at the end of the
// scope, and a recorder of the signals callers rely on, noting at each signal
// what the lookups answered at that moment.

#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

struct ScopedStyleManager
{
    explicit ScopedStyleManager(const QString& appDataPath, const QString& settingsPath = QString())
    {
        KLStyleManager::InitInstance();
        manager = KLStyleManager::Instance();
        manager->SetAppDataPath(appDataPath);
        manager->SetSettingsPath(settingsPath);
    }
    ~ScopedStyleManager() { KLStyleManager::ReleaseInstance(); }
    ScopedStyleManager(const ScopedStyleManager&) = delete;
    ScopedStyleManager& operator=(const ScopedStyleManager&) = delete;

    KLStyleManager* manager = nullptr;
};

// Each line: signal name, uid, and what GetGroup/GetStyle found then; a
// registered style also notes the uid of its group ("-" for none).
class StyleSignalLog
{
public:
    explicit StyleSignalLog(KLStyleManager* manager)
    {
        QObject::connect(manager, &KLStyleManager::StyleGroupRegistered, manager, [this, manager](const QString& uid) {
            lines << QStringLiteral("GroupRegistered %1 found=%2").arg(uid).arg(manager->GetGroup(uid) != nullptr);
        });
        QObject::connect(manager, &KLStyleManager::StyleGroupUnregistered, manager, [this, manager](const QString& uid) {
            lines << QStringLiteral("GroupUnregistered %1 found=%2").arg(uid).arg(manager->GetGroup(uid) != nullptr);
        });
        QObject::connect(manager, &KLStyleManager::StyleRegistered, manager, [this, manager](const QString& uid) {
            KLStyle* style = manager->GetStyle(uid);
            lines << QStringLiteral("StyleRegistered %1 found=%2 group=%3")
                         .arg(uid)
                         .arg(style != nullptr)
                         .arg(style && style->GetGroup() ? style->GetGroup()->GetUID() : QStringLiteral("-"));
        });
        QObject::connect(manager, &KLStyleManager::StyleUnregistered, manager, [this, manager](const QString& uid) {
            lines << QStringLiteral("StyleUnregistered %1 found=%2 registered=%3")
                         .arg(uid)
                         .arg(manager->GetStyle(uid) != nullptr)
                         .arg(manager->IsStyleRegistered(uid));
        });
    }

    // Follows a group's StyleInserted and a style's GroupChanged and NameChanged.
    void Watch(KLStyleGroup* group)
    {
        QObject::connect(group, &KLStyleGroup::StyleInserted, group, [this, group](KLStyle* style) {
            KLStyleManager* manager = KLStyleManager::Instance();
            lines << QStringLiteral("StyleInserted %1 into %2 listed=%3 found=%4")
                         .arg(style->GetUID(), group->GetUID())
                         .arg(group->GetStyles().contains(style))
                         .arg(manager && manager->GetStyle(style->GetUID()) == style);
        });
    }
    void Watch(KLStyle* style)
    {
        QObject::connect(style, &KLStyle::GroupChanged, style, [this, style](KLStyleGroup* group) {
            lines << QStringLiteral("GroupChanged %1 to %2 now=%3")
                         .arg(style->GetUID(), group ? group->GetUID() : QStringLiteral("-"))
                         .arg(style->GetGroup() == group);
        });
        QObject::connect(style, &KLStyle::NameChanged, style, [this, style](const QString& name) {
            lines << QStringLiteral("NameChanged %1 %2 now=%3").arg(style->GetUID(), name).arg(style->GetName() == name);
        });
    }

    QStringList lines;
};

// The registry as text, in the manager's order: one line per group and per
// style (uid, name, group uid, then each effect's uid, bytes and flag).
inline QStringList DescribePresets(const KLStyleManager* manager)
{
    QStringList lines;
    for (const KLStyleGroup* group : manager->GetGroups())
        lines << QStringLiteral("group %1 %2").arg(group->GetUID(), group->GetName());
    for (const KLStyle* style : manager->GetStyles())
    {
        QString line = QStringLiteral("style %1 %2 in %3")
                           .arg(style->GetUID(), style->GetName(),
                                style->GetGroup() ? style->GetGroup()->GetUID() : QStringLiteral("-"));
        for (int i = 0; i < style->GetEffectCount(); ++i)
            line += QStringLiteral(" %1:%2:%3")
                        .arg(style->EffectAt(i), QString::fromLatin1(style->DataAt(i).toHex()))
                        .arg(style->IsEnabled(i));
        lines << line;
    }
    return lines;
}
