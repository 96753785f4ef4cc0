#pragma once

#include "KLIDContainer.h"
#include "KLStylePresetFile.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimer>

class KLStyle;
class KLStyleGroup;
class KLStyleManager;

class KLStyleManagerPrivate
{
public:
    explicit KLStyleManagerPrivate(KLStyleManager* owner);

    KLStyleGroup* RegisterGroup(const QString& name, const QString& uid);
    KLStyle* RegisterStyle(const QString& name, const QString& uid, KLStyleGroup* group,
                           const KLStyleEffectList& effects);
    bool UnregisterGroup(const QString& uid);
    bool UnregisterStyle(const QString& uid);
    // Registers what was read; uids already registered are skipped.
    void Load(const KLStylePresets& presets);

    // Writes the file once control returns to the event loop.
    void ScheduleSave();
    // Writes a scheduled save at once (at release).
    void FlushSave();
    void Save();
    QString UserFile() const;

    KLStyleManager* const owner;
    QString settingsPath;
    QString appDataPath;
    QList<KLStyleGroup*> groups;
    QList<KLStyle*> styles;
    QHash<QString, KLStyleGroup*> groupsByUid;
    QHash<QString, KLStyle*> stylesByUid;
    KLIDContainer ids;
    QTimer saveTimer;
    bool loading = false;
};
