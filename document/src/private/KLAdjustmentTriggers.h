#pragma once
// The triggers through which an adjustment session tells the document that
// an adjustment layer's parameters changed or are about to change, and through
// which the document's triggers of a session go when the session is released.
// Each keeps the adjustment's id, not the object: when a trigger goes it looks
// the adjustment up in the registry to take itself off the session.

#include "VNTrigger.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What every document trigger of a session keeps and does when it goes.
class KLSessionTrigger : public VNTrigger
{
    Q_OBJECT

public:
    ~KLSessionTrigger() override;

protected:
    KLSessionTrigger(const QString& adjustmentId, const QString& sessionId, QObject* parent);

    QString m_adjustmentId;
    QString m_sessionId;
};

class KLAdjustmentChanged : public KLSessionTrigger
{
    Q_OBJECT

public:
    KLAdjustmentChanged(const QString& adjustmentId, const QString& sessionId, const QString& layerUID,
                        QObject* parent);
    void Fire() override;

signals:
    void DataChanged(const QString& layerUID);

private:
    QString m_layerUID;
};

class KLAboutAdjustmentChanged : public KLSessionTrigger
{
    Q_OBJECT

public:
    KLAboutAdjustmentChanged(const QString& adjustmentId, const QString& sessionId, const QString& layerUID,
                             QObject* parent);
    void Fire() override;

signals:
    void AboutDataChanged(const QString& layerUID);

private:
    QString m_layerUID;
};

// Fired when the session is released: frees the objects attached to it and
// then itself.
class KLAdjustmentSessionRelease : public KLSessionTrigger
{
    Q_OBJECT

public:
    KLAdjustmentSessionRelease(const QString& adjustmentId, const QString& sessionId, QObject* parent);
    void Attach(QObject* object);
    void Fire() override;

private slots:
    void OnAttachDestroyed(QObject* object);

private:
    QList<QObject*> m_attached;
};
