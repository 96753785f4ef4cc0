#pragma once

#include "stylekit_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class KLStyle;
class KLStyleGroup;
class KLStyleManagerPrivate;

// The registry of the stored style presets: style groups and styles by uid
// (compared case-sensitively), kept in one file in the user data folder. Every
// change to a group or a registered style is written back when control returns
// to the event loop (and at release). A registration signal comes once the
// lookups find the new object; an unregistration signal once they no longer
// do, while the object still lives. Used on the GUI thread.
class STYLEKIT_EXPORT KLStyleManager : public QObject
{
    Q_OBJECT

public:
    // A second InitInstance keeps the existing manager.
    static void InitInstance();
    // The manager, or null while none was created.
    static KLStyleManager* Instance();
    static void ReleaseInstance();

    // The folder of the presets shipped with the program, read when the user
    // has no preset file yet.
    void SetSettingsPath(const QString& path);
    // The user data folder that holds the preset file.
    void SetAppDataPath(const QString& path);
    // Loads the presets (registration signals for each); false when the file
    // could not be read, which is then kept aside with a ".bak" suffix.
    bool Deserialize();

    // In registration order.
    QList<KLStyleGroup*> GetGroups() const;
    QList<KLStyle*> GetStyles() const;
    // Null when no such uid is registered.
    KLStyleGroup* GetGroup(const QString& uid) const;
    KLStyle* GetStyle(const QString& uid) const;
    bool IsStyleRegistered(const QString& uid) const;

    KLStyleGroup* CreateGroup(const QString& name);
    // A new empty style in group (null: none); null when the group is not one
    // of this manager's.
    KLStyle* CreateStyle(const QString& name, KLStyleGroup* group);
    // The group's styles stay registered without a group; false for an unknown uid.
    bool RemoveGroup(const QString& uid);
    // The style is destroyed after StyleUnregistered; false for an unknown uid.
    bool RemoveStyle(const QString& uid);

    // A name for a new style that no registered style has yet.
    QString GetStyleNameTemplate() const;

signals:
    void StyleGroupRegistered(QString uid);
    void StyleRegistered(QString uid);
    void StyleUnregistered(QString uid);
    void StyleGroupUnregistered(QString uid);

private:
    KLStyleManager();
    ~KLStyleManager() override;

    friend class KLStyleManagerPrivate;
    KLStyleManagerPrivate* const d;
};
