#pragma once
// The crop tool's implementation: the activation action, the tool button,
// the two option bars, the Image-menu entries, the crop frame on the view's
// scene with its handles, centre item, guide overlay and shield, the mouse
// state machine behind the scene's event filter, and the apply step that
// turns the frame into one undoable canvas change.
//
// The tool holds the document lock for as long as a frame is on the view (and
// from a press to its release while the first rectangle is drawn), with all
// registered application shortcuts disabled meanwhile, and the view lock from
// a mouse press to its release. A view change or a new activation that finds
// a frame or a rubber band left over ends it first, on its own scene and
// document, so that no lock outlives it.

#include "CropFrameMath.h"
#include "CropToolBarForms.h"
#include "MainMenuItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QPolygonF>

#include <set>
#include <vector>

class ControlNode;
class CropTool;
class IDocumentView;
class KLDocumentInterface;
class KeloAppKeyHook;
class OToolBoxButton;
class OToolBoxWidget;
class QAction;
class CropOverlayItem;
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QMenu;
class RectangleItem;
class VNActivateAction;
class VNCenterTransformItem;

class CropToolPrivate : public QObject
{
    Q_OBJECT
public:
    enum CropState
    {
        InitState = 0,
        TransformState = 1
    };
    enum DragMode
    {
        DragNone = 0,
        DragHandle = 1,
        DragRotate = 2,
        DragMove = 6,
        DragPending = 7,
        DragBusy = 8
    };
    enum CursorKind
    {
        ArrowCursor = 0,
        MoveCursor = 1,
        RotateCursor = 2
    };

    explicit CropToolPrivate(CropTool* owner);
    ~CropToolPrivate() override;

    bool SetActivated(bool on);
    bool IsActivated() const;
    VNActivateAction* GetActivateAction() const;
    void AttachToolBox(OToolBoxWidget* toolBox);
    void SaveSettings();
    void LoadSettings();
    bool SetDocumentView(IDocumentView* view);
    QList<int> GetMenuIds() const;
    std::set<MainMenuItem> GetMenuItems() const;

    // The activation action's question before the tool group switches away.
    bool IsAllowChange();

    // What the tool shows, for its owner and its tests.
    QWidget* GetStartToolBar() const;
    QWidget* GetCropToolBar() const;
    OToolBoxButton* GetToolButton() const;
    QMenu* GetContextMenu() const;
    QList<QAction*> GetImageActions() const;
    int GetCropState() const;
    int GetDragMode() const;
    int GetCursorKind() const;
    QColor GetShieldColor() const;
    KLDocumentInterface* GetLockedDocument() const;
    std::vector<ControlNode*> GetNodes() const;
    QPolygonF GetReferenceQuad() const;
    QGraphicsPathItem* GetFrameItem() const;
    QGraphicsPathItem* GetShieldItem() const;
    QGraphicsPathItem* GetOverlayItem() const;
    VNCenterTransformItem* GetCenterItem() const;
    RectangleItem* GetRubberBand() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ActivateShieldColor(bool on);
    void AngleChanged(double angle);
    void CheckCenterTransformPoint(QPointF point);
    void ClearProportions();
    void CenterTransformNodePressed();
    void CenterTransformNodeReleased();
    void OnSelectShieldColor();
    bool Crop();
    void CropApplay();
    void CropCancel();
    void CurrendShielColorChanged(QColor color);
    void GuidOverlayChanged(int index);
    void KeyPressed(int key);
    void NodePressed(ControlNode* node);
    void SwapWidthAndHeight();
    void SetImageProportions();
    void UpdateShadeOpacity(int op);
    void ToolButtonPressed(OToolBoxButton* button);
    void RevealAll();
    void Rotate90CW();
    void Rotate90CCW();
    void FlipV();
    void FlipH();
    void DocumentLocked();
    void DocumentUnlocked();
    void OnWantToClose(KLDocumentInterface* document);
    void OnCropToNewDocument();
    void OnExplicitlyActivated(bool on);
    void OnImplicitlyActivated(bool on);
    void OnFrameSceneDestroyed();

private:
    // Construction.
    void CreateToolBars();
    void CreateToolButton();
    void CreateMenus();
    void ConnectControls();

    // Activation and views.
    void FollowActivation();
    void Deactivate();
    void FilterScene(bool on);
    void SetCropCursor();
    void EnableImageActions(bool on);
    void EndLeftOvers();

    // Questions and apply.
    int AskLeave(const QString& noText);
    bool ApplyCrop();

    // Locks.
    bool LockDocument(KLDocumentInterface* document);
    void UnlockDocument();
    void ReleaseViewLock(const char* failure);

    // The transform state.
    void EnterTransformState(const QRect& r);
    void LeaveTransformState();

    // The mouse (scene events while activated).
    void PressInInitState(QGraphicsSceneMouseEvent* event);
    void MoveInInitState(QGraphicsSceneMouseEvent* event);
    void ReleaseInInitState(QGraphicsSceneMouseEvent* event);
    void PressInTransformState(QGraphicsSceneMouseEvent* event);
    void MoveInTransformState(QGraphicsSceneMouseEvent* event);
    void ReleaseInTransformState(QGraphicsSceneMouseEvent* event);
    void Deselect(KLDocumentInterface* document);
    void UpdateHoverCursor(const QPointF& point);
    QRectF CanvasRect() const;
    bool FixedSize(int& w, int& h) const;

    // The frame.
    void BuildFrame(const QRect& r);
    void DeleteFrame();
    CropFrameMath::Nodes NodePositions() const;
    void SetNodePositions(const CropFrameMath::Nodes& positions);
    void RefreshFrame(const QPolygonF& reference);
    void ShowFrameAngle();
    void ShowFrameSize();
    void MoveFrame(const QPointF& delta);
    void DragHandleTo(const QPointF& mouse, Qt::KeyboardModifiers modifiers);
    void RotateFrame(const QPointF& mouse, Qt::KeyboardModifiers modifiers);
    void BuildOverlay();
    void CreateShield();
    void DeleteShield();
    void UpdateShieldPath();
    QPointF CenterPosition() const;
    QGraphicsScene* FrameScene() const;

    CropTool* m_owner;

    // The bars and the button join the managers' widgets, which may delete
    // them first.
    QPointer<QWidget> m_startBar;
    CropToolBarStartForm m_startForm;
    QPointer<QWidget> m_cropBar;
    CropToolBarForm m_cropForm;
    VNActivateAction* m_action = nullptr;
    QPointer<OToolBoxButton> m_toolButton;
    QPointer<OToolBoxWidget> m_toolBox;
    QMenu* m_contextMenu = nullptr;
    QList<QAction*> m_imageActions;
    QPointer<QMenu> m_transformMenu;
    std::set<MainMenuItem> m_menuItems;
    QList<int> m_menuIds;

    bool m_activated = false;
    QCursor m_savedCursor;
    int m_cropState = InitState;
    IDocumentView* m_view = nullptr;
    QPointer<KLDocumentInterface> m_viewDocument;
    QPointer<KLDocumentInterface> m_lockedDocument;
    QPointer<KeloAppKeyHook> m_keyHook;
    bool m_viewLockHeld = false;
    QColor m_shieldColor;
    int m_cursorKind = ArrowCursor;

    // The frame, on the scene it was built on.
    QPointer<QGraphicsScene> m_frameScene;
    std::vector<QPointer<ControlNode>> m_nodes;
    QPolygonF m_reference;
    QGraphicsPathItem* m_frameItem = nullptr;
    QPointer<VNCenterTransformItem> m_centerItem;
    bool m_centerFollowsFrame = true;
    CropOverlayItem* m_overlayItem = nullptr;
    QGraphicsPathItem* m_shieldItem = nullptr;
    QPointer<RectangleItem> m_rubberBand;

    // The drag.
    int m_pressedNode = -1;
    int m_dragMode = DragPending;
    CropFrameMath::Nodes m_pressPositions;
    QPointF m_lastPoint;
    bool m_centerPressed = false;
};
