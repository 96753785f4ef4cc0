#pragma once

#include "KLStyleProxy.h"

#include <QtCore/QList>
#include <QtCore/QString>

class KLStyle;
class VNAdjustment;

class KLStyleProxy::Private
{
public:
    // One effect of the stack. Its uid is always asked of the adjustment;
    // the parameters of an effect with an open session live in the session.
    struct EffectEntry
    {
        VNAdjustment* adjustment = nullptr;
        QString session;
        // The parameters the effect was inserted with, loaded into every
        // new session.
        QByteArray data;
        bool enabled = false;
        bool attached = false;
        bool filter = false;
    };

    explicit Private(KLStyleProxy* owner)
        : owner(owner)
    {
    }

    // The registered adjustment of uid when a style can hold it, else null.
    static VNAdjustment* Accepted(const QString& uid);
    // The entry of index's row, or null.
    EffectEntry* Entry(const QModelIndex& index);
    const EffectEntry* Entry(const QModelIndex& index) const;
    void OpenSession(EffectEntry& entry);
    bool CloseSession(EffectEntry& entry);
    void CloseAllSessions();
    // Replaces the stack by style's effects (none for null) and takes its
    // name and uid; a null style keeps them.
    void Load(const KLStyle* style);
    void UpdateFilterFlag();

    KLStyleProxy* owner;
    QList<EffectEntry> effects;
    QString styleName;
    QString styleUID;
    KLSharedImage<KLStyleProxy::Image>* attachedImage = nullptr;
    bool filter = false;
};
