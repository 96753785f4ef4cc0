#pragma once
// The transformation tool's implementation. While a transformation is open
// the tool holds the document lock, listens to the application key hook and
// keeps a frame, eight handles and a centre handle on the view's scene; the
// worker thread renders the previews and turns the result into undo steps.
// During a left-button drag that the tool owns it also holds the view lock.
//
// With no transformation open, the flip and rotate commands act at once on
// the layer, its mask or the selection (the immediate operations): the
// command's slot checks the target, takes the document between
// BeginDocumentLock and EndDocumentLock and runs the operation in between.

#include "KLPathElement.h"
#include "MainMenuItem.h"
#include "TransformationCenterPointControl.h"
#include "TransformationToolBar.h"

#include <QtCore/QItemSelection>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QCursor>
#include <QtGui/QTransform>

#include <functional>
#include <set>
#include <vector>

class CenterTransformItem;
class ControlNode;
class DragFieldWriter;
class IDocumentView;
class KLDocumentInterface;
class KLShortcut;
class QAction;
class QGraphicsPathItem;
class QGraphicsSceneMouseEvent;
class QItemSelectionModel;
class QMenu;
class TransformationThread;
class TransformationTool;
class VNActivateAction;

class TransformationToolPrivate : public QObject
{
    Q_OBJECT
public:
    enum Mode
    {
        NoMode = 0,
        ScaleMode = 1,
        RotateMode = 2,
        SkewMode = 3,
        DistortMode = 4,
        PerspectiveMode = 5,
        MoveDrag = 6,
        FreeTransformMode = 7,
        LockedByOther = 8
    };

    explicit TransformationToolPrivate(TransformationTool* owner);
    ~TransformationToolPrivate() override;

    bool SetDocumentView(IDocumentView* view);
    bool SetActivated(bool on);
    bool IsOpen() const;
    VNActivateAction* GetActivateAction() const;
    QList<QMenu*> GetMenus() const;
    QList<int> GetMenuIds() const;
    std::set<MainMenuItem> GetMenuItems() const;

    // The activation action's question before the tool group switches away.
    bool IsAllowChange();

    // What the tool shows, for its tests.
    int GetMode() const;
    int GetDragKind() const;
    int GetCursorKind() const;
    bool IsChanged() const;
    QWidget* GetToolBar() const;
    const TransformationToolBarWidget& GetForm() const;
    QMenu* GetContextMenu() const;
    QList<QAction*> GetContextActions() const;
    QList<QAction*> GetModeActions() const;
    QAction* GetFreeTransformAction() const;
    QList<QAction*> GetSelectionActions() const;
    std::vector<ControlNode*> GetNodes() const;
    QGraphicsPathItem* GetFrameItem() const;
    CenterTransformItem* GetCenterItem() const;
    QTransform GetTransform() const;
    QPointF GetReferencePoint() const;
    TransformationThread* GetThread() const;

signals:
    void TransformationChange();

public slots:
    // With a transformation open they change its frame; with none open they
    // are the immediate operations on the document.
    void FlipHorizontal();
    void FlipVertical();
    void Rotate180();
    void Rotate90CW();
    void Rotate90CCW();
    void FlipHorizontalSelection();
    void FlipVerticalSelection();

    void AngleChanged(const QString& text);
    void HScaleTextChanged(const QString& text);
    void VScaleTextChanged(const QString& text);
    void HSkewTextChanged(const QString& text);
    void VSkewTextChanged(const QString& text);
    void XRefChanged(const QString& text);
    void YRefChanged(const QString& text);
    void MaintainRatio(bool on);
    void ApplayClicked();
    void ResetClicked();
    void ChangeTransform();
    void ChangeTransformationCenter(QPointF point);
    void ChangeControlPointState(TransformationCenterPointControl::ControlState state);
    void CenterTransformMoved(QPointF point);
    void CenterTransformationMousePressed();
    void CenterTransformationMouseReleased();
    void NodePressed(ControlNode* node);
    void FreeTransformActivated();
    void ScaleActivated();
    void RotateActivated();
    void SkewActivated();
    void DistortActivated();
    void PerspectiveActivated();
    void TransformSelectionActivated();
    void KeyPressed(int key);
    void ActivationToggled(bool, bool);
    void LayerSelectionChanged(const QItemSelection&, const QItemSelection&);
    void PathSelectionChanged(const QItemSelection&, const QItemSelection&);
    void DocumentLocked();
    void DocumentUnlocked();
    void DocumentLocksChanged(uint, uint);
    void SelectionChanged();
    void ViewLocked();
    void ViewUnlocked();
    void OnTransformationError(int code);
    void OnWantToClose(KLDocumentInterface* document);
    void OnPanningEnabled(bool panning);
    void OnExplicitlyActivated(bool on);
    void OnImplicitlyActivated(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document bracket of every change the tool makes itself: without a
    // view, without a document or with a locked one it fails; otherwise the
    // view's cursor is saved (the default one shown), the document locked,
    // its WantToClose followed and its modification begun. The end bracket
    // ends the modification, tells the style the whole canvas changed,
    // unlocks and forgets the document and gives the view its cursor back.
    bool BeginDocumentLock();
    void EndDocumentLock();

    // The immediate operations (TransformationToolImmediate.cpp), each run
    // between the brackets on m_document with the view m_view. The five
    // layer operations work on the single selected layer: its selected
    // pixels when the document has a selection, else the layer or its mask;
    // the two selection operations on the selection mask alone. Each pushes
    // its commands on the view's undo stack, or runs and deletes them
    // without one, and sets m_referencePoint, m_oldTransform and
    // m_transform as the operation defines them.
    void ImmediateFlipHorizontal();
    void ImmediateFlipVertical();
    void ImmediateRotate180();
    void ImmediateRotate90CW();
    void ImmediateRotate90CCW();
    void ImmediateFlipHorizontalSelection();
    void ImmediateFlipVerticalSelection();

    // Construction.
    void CreateToolBar();
    void CreateCommands();
    void CreateShortcut();

    // Rules and checks.
    bool CanFreeTransform() const;
    void EnableFreeTransform(bool on);
    void EnableSelectionEntries();
    int CheckTarget() const;
    bool CheckStart();
    // Unchecks the main-menu mode entries without their signals.
    void UncheckModeEntries();
    void SyncKeyHook(bool disconnectHook);
    void ShowBox(int kind, QWidget* parent, const QString& title, const QString& text);
    // Runs an immediate operation between the brackets after the start check.
    void RunImmediate(void (TransformationToolPrivate::*operation)(), bool selection, bool waitCursor);

    // The life of a transformation.
    bool StartTransformation();
    void FinishTransformation();
    void ActivateExplicitly();
    void CloseAndReturn();
    void SetMode(int mode);
    bool RestoreOrWarn(const QString& text);
    // The selected path's row (-1 without one), its current subpath (negative:
    // the whole path) and the bounds of what is selected of it.
    int CurrentPathRow() const;
    int CurrentSubpath() const;
    QRectF SelectedPathRect() const;
    void BlockViewOperations(bool block);

    // Handles and geometry.
    void CreateHandles();
    void DeleteHandles();
    QPointF P(int index) const;
    void SetP(int index, const QPointF& point);
    QTransform CornersTransform() const;
    void Finish();
    void UpdateEdgeHandles();
    void UpdateNumericFields(const QTransform& transform);
    void ShowNumbers(double angle, double hScale, double vScale, double hSkew, double vSkew);
    void ShowReference(const QPointF& point);
    // The tool bar's numbers follow a drag of the frame or of the reference
    // point at most once per pass of the event loop.
    void FollowGesture();
    void MoveHandles(const QPointF& from, const QPointF& to);
    void RotateBy(double angle, const QPointF& centre);
    void ScaleDrag(const QPointF& mouse);
    void RotateDrag(const QPointF& last, const QPointF& mouse);
    void SkewDrag(const QPointF& mouse);
    void DistortDrag(const QPointF& mouse);
    void PerspectiveDrag(const QPointF& mouse);
    void WritePath(const QTransform& transform);
    // Changes the open frame, then asks for its precise preview.
    void ChangeFrame(const std::function<void()>& geometry);
    void MirrorCorners(bool horizontal);
    int PickerHandle() const;

    // The scene's mouse.
    void SceneMousePress(QGraphicsSceneMouseEvent* event);
    void SceneMouseMove(QGraphicsSceneMouseEvent* event);
    void SceneMouseRelease(QGraphicsSceneMouseEvent* event);
    void EndDrag();
    void UpdateCursor(const QPointF& scenePoint);

    TransformationTool* m_owner;
    // The view handle the container gave, null without a view.
    IDocumentView* m_view = nullptr;
    // The document the tool holds locked, null otherwise.
    QPointer<KLDocumentInterface> m_document;
    // The view's cursor saved by BeginDocumentLock.
    QCursor m_savedCursor;

    // Scene coordinates: the centre of rotation and of symmetric scaling.
    QPointF m_referencePoint;
    // The current transformation and, for a text layer, the transformation
    // the layer had before the last immediate operation.
    QTransform m_transform;
    QTransform m_oldTransform;

    // The document and the selection models whose signals the tool follows
    // (the view's).
    QPointer<KLDocumentInterface> m_viewDocument;
    QPointer<QItemSelectionModel> m_layerSelection;
    QPointer<QItemSelectionModel> m_pathSelection;
    VNActivateAction* m_action = nullptr;
    QPointer<VNActivateAction> m_previousAction;
    TransformationThread* m_thread = nullptr;
    QList<int> m_pendingErrors;

    int m_mode = NoMode;
    int m_dragKind = NoMode;
    bool m_open = false;
    bool m_changed = false;
    bool m_finished = false;
    bool m_pressed = false;
    bool m_centerDrag = false;
    bool m_pathTarget = false;
    bool m_selectionTarget = false;
    bool m_keyHookConnected = false;
    int m_cursorKind = 0;
    int m_scaleEntry = 0;

    // The frame: nodes 0 to 7 around it from the top-left corner clockwise,
    // node 8 its hidden centre; initial positions in the local rectangle.
    struct NodeEntry
    {
        ControlNode* node;
        QPointF initial;
    };
    std::vector<NodeEntry> m_nodes;
    QGraphicsPathItem* m_frameItem = nullptr;
    QPointer<CenterTransformItem> m_centerItem;
    int m_pressedNode = -1;
    QPointF m_lastPoint;
    QSizeF m_initialSize;
    QPointF m_pressSnapshot[9];
    QPointF m_e1;
    QPointF m_e2;
    QPointF m_a;
    QPointF m_m1;
    QPointF m_m2;
    QPointF m_n1;
    QPointF m_n2;

    DragFieldWriter* m_fields = nullptr;
    double m_angle = 0;
    double m_hScale = 100;
    double m_vScale = 100;
    double m_hSkew = 0;
    double m_vSkew = 0;

    // The path target: the subpaths moved so that the frame's top-left is
    // the origin.
    QList<QList<KLPathElement>> m_savedSubpaths;

    QPointer<QWidget> m_toolBar;
    TransformationToolBarWidget m_form;
    QMenu* m_contextMenu = nullptr;
    QList<QAction*> m_contextActions;
    QList<QAction*> m_modeActions;
    QList<QAction*> m_freeTransformActions;
    QAction* m_secondFreeTransform = nullptr;
    QPointer<QMenu> m_transformMenu;
    QPointer<QMenu> m_selectionMenu;
    QList<QAction*> m_selectionActions;
    QPointer<KLShortcut> m_shortcut;
    std::set<MainMenuItem> m_menuItems;
};
