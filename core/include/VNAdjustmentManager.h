#pragma once
// The directory of every adjustment and filter that the loaded plug-ins
// provide, by adjustment id. Adjustments register themselves when they are
// built and unregister when they are destroyed; the registry owns none of them.
// Every member may be called from any thread.

#include "core_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class VNAdjustment;
class VNAdjustmentManagerPrivate;

class CORE_EXPORT VNAdjustmentManager : public QObject
{
    Q_OBJECT
public:
    static void InitInstance();
    static VNAdjustmentManager* GetInstance();
    // Entries still present are dropped without a signal.
    static void ReleaseInstance();

    // False when another object has the id; a null or already registered
    // object is no error.
    bool Register(VNAdjustment* adjustment);
    bool Unregister(const QString& id);
    VNAdjustment* GetAdjustment(const QString& id);
    QString GetID(VNAdjustment* adjustment) const;
    // The ids in registration order.
    QStringList GetRegistered() const;

signals:
    void Registred(QString id, VNAdjustment* adjustment);
    void Unregistred(QString id, VNAdjustment* adjustment);

private:
    VNAdjustmentManager();
    ~VNAdjustmentManager() override;
    Q_DISABLE_COPY(VNAdjustmentManager)
    VNAdjustmentManagerPrivate* d;
};
