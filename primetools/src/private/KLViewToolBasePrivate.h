#pragma once
// The state of a view tool. The cached view, the document whose lock signals
// the tool follows and the view whose panning it follows are guarded: any of
// them may go while the tool still remembers it. The locks keep their own.

#include "KLDocumentInterface.h"
#include "KLToolLockState.h"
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
    QPointer<LayersWidget> layersWidget;
    const bool alwaysFilter;

    QPointer<KLDocumentInterface> connectedDocument;
    QPointer<VNDocumentView> panningView;
    KLToolLockState locks;
};
