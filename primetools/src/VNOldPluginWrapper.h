#pragma once
// A tool object as the application sees it: a plug-in object of interface
// type 1 and version 0 under the tool's name and uid. The wrapper owns the
// tool object.

#include "VNPlugin.h"

class VNOldPluginWrapper : public VNPlugin
{
    Q_OBJECT
public:
    VNOldPluginWrapper(QObject* tool, const QString& name, const QString& uid);
    // Deletes the tool object.
    ~VNOldPluginWrapper() override;

    InterfaceType GetInterfaceType() const override;
    QString GetName() override;
    int GetVersion() override;
    QString GetUID() override;

    QObject* GetTool() const;

private:
    Q_DISABLE_COPY(VNOldPluginWrapper)
    QObject* m_tool;
    QString m_name;
    QString m_uid;
};
