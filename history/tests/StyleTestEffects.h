#pragma once
// Adjustments that a style may hold, registered for one test: four of them
// under their own ids, each handing out session ids of its own, so that the
// style proxy can tell their sessions apart.

#include "TestAdjustment.h"
#include "VNAdjustmentManager.h"

#include <QtCore/QStringList>

class StyleTestEffect : public TestAdjustment
{
public:
    explicit StyleTestEffect(const QString& uid)
        : uid(uid)
    {
    }
    QString GetUID() override { return uid; }
    QString GetAdjustmentUID() override { return uid; }
    QString CreateSession() override
    {
        const QString id = QStringLiteral("%1-%2").arg(uid).arg(++lastSession);
        sessions.insert(id, Session());
        return id;
    }

    QString uid;
};

struct StyleTestEffects
{
    StyleTestEffects()
    {
        VNAdjustmentManager::InitInstance();
        for (StyleTestEffect* effect : {&a, &b, &c, &d})
            VNAdjustmentManager::GetInstance()->Register(effect);
    }
    ~StyleTestEffects() { VNAdjustmentManager::ReleaseInstance(); }

    StyleTestEffect a{QStringLiteral("{00000000-5157-4c45-0000-00000000000a}")};
    StyleTestEffect b{QStringLiteral("{00000000-5157-4c45-0000-00000000000b}")};
    StyleTestEffect c{QStringLiteral("{00000000-5157-4c45-0000-00000000000c}")};
    StyleTestEffect d{QStringLiteral("{00000000-5157-4c45-0000-00000000000d}")};
};
