#pragma once
// The state of a view tool. The cached view, the document whose lock signals
// the tool follows, the view whose panning it follows and the document it
// locked are guarded: any of them may go while the tool still remembers it.

#include "KLDocumentInterface.h"
#include "KLViewToolBase.h"
#include "LayersWidget.h"
#include "OToolBoxWidget.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>

class KLViewToolBasePrivate
{
public:
    explicit KLViewToolBasePrivate(KLViewToolBase* owner, bool alwaysFilterFlag);

    // Follows the panning of that view only (null: of none).
    void FollowPanning(VNDocumentView* view);
    void InstallFilter(IDocumentView* handle);
    void RemoveFilter(IDocumentView* handle);
    // EnterEvent (null) when the mouse is over the handle's view.
    void EnterIfMouseOver(IDocumentView* handle);
    // The handle's view gets the cursor twice, so no trace of the tool's
    // cursor is left in the handle either.
    static void GiveBackCursor(IDocumentView* handle, const QCursor& cursor);

    KLViewToolBase* q;
    VNActivateActionByMember<KLViewToolBase>* activateAction = nullptr;
    QPointer<OToolBoxWidget> toolBox;
    IDocumentView* documentView = nullptr;
    QPointer<VNDocumentView> view;
    QPointer<QWidget> mainWidget;
    bool activated = false;
    QCursor savedCursor;
    bool viewLockHeld = false;
    bool documentLockHeld = false;
    QPointer<LayersWidget> layersWidget;
    const bool alwaysFilter;

    QPointer<KLDocumentInterface> connectedDocument;
    QPointer<VNDocumentView> panningView;
    QPointer<KLDocumentInterface> lockedDocument;
    // The view lock was taken on the handle as it is now. A hand-over of the
    // handle ends that: the container clears the lock when it re-targets the
    // handle, and a bit set afterwards belongs to another holder.
    bool viewLockOnHandle = false;
};
