#pragma once

#include "stylekit_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

class KLStyleGroup;
class KLStylePrivate;

// A named, ordered list of effects; an effect is an adjustment or filter uid,
// its parameter bytes and an enabled flag. Styles registered with the
// KLStyleManager are stored presets; a style built directly is a free-standing
// scratch list that its creator owns. Used on one thread (the GUI thread).
class STYLEKIT_EXPORT KLStyle : public QObject
{
    Q_OBJECT

public:
    // A style with the given name and uid and no effects. A non-null group
    // takes the style into its list at once (without StyleInserted).
    KLStyle(const QString& name, const QString& uid, KLStyleGroup* group, QObject* parent);
    ~KLStyle() override;

    QString GetUID() const;
    QString GetName() const;
    // Null: the style belongs to no group.
    KLStyleGroup* GetGroup() const;
    // NameChanged follows when the name differs from the current one.
    void SetName(const QString& name);
    // Leaves the current group and joins the given one (null: none); the new
    // group's StyleInserted and then GroupChanged follow a real move.
    void SetGroup(KLStyleGroup* group);

    int GetEffectCount() const;
    // For 0 <= i < GetEffectCount(); other positions answer an empty uid,
    // empty bytes and false.
    QString EffectAt(int i) const;
    QByteArray DataAt(int i) const;
    bool IsEnabled(int i) const;

    // Removes every effect (EffectRemoved for each, from the last).
    void Clear();
    // Inserts at i clamped into 0..count; i equal to the count appends.
    void InsertEffect(int i, const QString& effectUid, const QByteArray& data, bool enabled);
    void AppendEffect(const QString& effectUid, const QByteArray& data, bool enabled);
    // Removes every effect with that uid.
    void RemoveEffects(const QString& effectUid);
    // Appends all effects of this style, in order, to target.
    void CopyEffects(KLStyle& target) const;

    // The effects as one text; Deserialize of that text restores the same
    // effects. A text that does not read replaces nothing and is logged.
    QString Serialize() const;
    void Deserialize(const QString& text);

signals:
    void NameChanged(QString name);
    void GroupChanged(KLStyleGroup* group);
    void EffectInserted(int index);
    void EffectRemoved(int index);
    void EffectUpdated(int index);

private:
    KLStylePrivate* const d;
};
