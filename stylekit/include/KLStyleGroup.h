#pragma once

#include "stylekit_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class KLStyle;
class KLStyleGroupPrivate;

// A named group of styles; made and removed by the KLStyleManager. The styles
// join and leave it through KLStyle::SetGroup.
class STYLEKIT_EXPORT KLStyleGroup : public QObject
{
    Q_OBJECT

public:
    ~KLStyleGroup() override;

    QString GetUID() const;
    QString GetName() const;
    // The member styles in the order they joined.
    QList<KLStyle*> GetStyles() const;

signals:
    // A style joined the group.
    void StyleInserted(KLStyle* style);

private:
    friend class KLStyle;
    friend class KLStyleManagerPrivate;
    KLStyleGroup(const QString& name, const QString& uid, QObject* parent);

    // Membership kept by KLStyle; no signal of its own.
    void Attach(KLStyle* style);
    void Detach(KLStyle* style);

    KLStyleGroupPrivate* const d;
};
