#pragma once

#include <QtCore/QSet>

class QObject;
class VNActivateAction;
class VNToolGroupManager;

class VNToolGroupManagerPrivate
{
public:
    explicit VNToolGroupManagerPrivate(VNToolGroupManager* manager)
        : q(manager)
    {
    }

    void Connect(VNActivateAction* action);
    void Disconnect(VNActivateAction* action);
    // Changes a member's implicit state without the manager hearing of it; the
    // member's other receivers (its tool) still do.
    void QuietlySetImplicit(VNActivateAction* action, bool checked);
    // A member leaves the group (removed or destroyed): the chosen tool takes
    // the implicit state back when the leaving member had it.
    void Leave(QObject* member);

    VNToolGroupManager* q;
    VNActivateAction* explicitAction = nullptr;
    VNActivateAction* implicitAction = nullptr;
    QSet<QObject*> members;
};
