#pragma once
// The directory of the brush tools that can paint along a path, by uid, and
// the main brush tool. Brush tools register themselves when they are built
// and unregister when they are destroyed; the registry owns none of them.

#include "core_export.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class VNBrushPlugin;
class VNBrushToolManagerPrivate;

class CORE_EXPORT VNBrushToolManager : public QObject
{
    Q_OBJECT
public:
    static void InitInstance();
    static VNBrushToolManager* GetInstance();
    static void ReleaseInstance();

    // False when another object has the uid; a null or already registered
    // object is no error.
    bool Register(VNBrushPlugin* plugin);
    bool Unregister(const QString& id);
    VNBrushPlugin* GetPlugin(const QString& id);
    QString GetID(VNBrushPlugin* plugin) const;
    // The uids in registration order.
    QStringList GetRegistered() const;
    // Need not be registered; forgotten when it is destroyed.
    void SetMainBrushPlugin(VNBrushPlugin* plugin);
    VNBrushPlugin* GetMainBrushPlugin() const;

signals:
    void Registred(QString id, VNBrushPlugin* plugin);
    void Unregistred(QString id, VNBrushPlugin* plugin);

private slots:
    void OnMainBrushPluginDestroyed();

private:
    VNBrushToolManager();
    ~VNBrushToolManager() override;
    Q_DISABLE_COPY(VNBrushToolManager)
    VNBrushToolManagerPrivate* d;
};
