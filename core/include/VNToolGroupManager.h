#pragma once
// The one group of all activation actions: at most one is explicitly checked
// (the chosen tool) and at most one implicitly (the action active now, for a
// while perhaps an adjustment dialog or a temporary mode). The manager owns
// none of the actions; a destroyed member leaves by itself. GUI thread only.

#include "core_export.h"

#include <QtCore/QObject>

class VNActivateAction;
class VNToolGroupManagerPrivate;

class CORE_EXPORT VNToolGroupManager : public QObject
{
    Q_OBJECT
public:
    static void InitInstance();
    static VNToolGroupManager* GetInstance();
    static void ReleaseInstance();

    // A checked action is unchecked first; one that refuses is not added.
    static void Add(VNActivateAction* action);
    static void Remove(VNActivateAction* action);
    // Makes the action the explicitly checked one; false when a member refuses.
    static bool Activate(VNActivateAction* action);
    static VNActivateAction* GetExplicitAction();
    static VNActivateAction* GetImplicitAction();

private slots:
    void OnToggled(bool checked);
    void OnImplicitToggled(bool checked);
    void OnDestroyed(QObject* object);

private:
    VNToolGroupManager();
    ~VNToolGroupManager() override;
    Q_DISABLE_COPY(VNToolGroupManager)
    friend class VNToolGroupManagerPrivate;
    VNToolGroupManagerPrivate* d;
};
