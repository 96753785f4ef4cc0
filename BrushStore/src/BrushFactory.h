#pragma once
// The system's brush factory: a registry of brush kinds (a make function per
// kind id, a copy and a destroy function per run-time class) that also keeps
// the brushes it handed out, so that it destroys only its own. One mutex
// guards everything: brushes are copied and released on the GUI thread and on
// the painting thread.

#include "BrushInterfaces.h"
#include "KLTypeInfo.h"
#include "VNPlugin.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>

#include <map>

class BrushFactory : public VNPlugin, public IBrushFactory
{
    Q_OBJECT
    Q_INTERFACES(IBrushFactory)
public:
    using Maker = IBrush* (*)();
    using Copier = IBrush* (*)(const IBrush*);
    using Releaser = bool (*)(IBrush*);

    BrushFactory();
    // Brushes still live are left alone: their users release them first.
    ~BrushFactory() override;

    QString GetName() override;
    int GetVersion() override;
    QString GetUID() override;

    QSet<QString> GetBrushTypes() override;
    IBrush* CreateBrush(const QString& typeID) override;
    IBrush* CloneBrush(const IBrush* brush) override;
    bool ReleaseBrush(IBrush* brush) override;
    IPixmapBrush* ToPixmapBrush(IBrush* brush) override;
    IBrushShapeDynamics* ToShapeDynamics(IBrush* brush) override;
    IBrushColorDynamics* ToColorDynamics(IBrush* brush) override;

    // Each adds the entry and answers true; an existing key is kept (false).
    bool RegisterCreator(const QString& typeID, Maker maker);
    bool RegisterCloner(const KLTypeInfo& type, Copier copier);
    bool RegisterReleaser(const KLTypeInfo& type, Releaser releaser);

private:
    struct TypeOrder
    {
        bool operator()(const KLTypeInfo& a, const KLTypeInfo& b) const { return a.Before(b); }
    };

    std::map<QString, Maker> m_creators;
    std::map<KLTypeInfo, Copier, TypeOrder> m_cloners;
    std::map<KLTypeInfo, Releaser, TypeOrder> m_releasers;
    QSet<QString> m_typeIds;
    QSet<IBrush*> m_live;
    QMutex m_lock;
};
