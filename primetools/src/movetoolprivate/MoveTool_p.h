#pragma once
// The state and behaviour of the move tool: the drag of layers, masks, the
// selection outline and floating selected pixels; the pending moves that keep
// floating content open per document view; the sixteen keyboard moves and
// the key hook; activation, the tool bar, the view binding and the frame.

#include <QtCore/QItemSelection>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QTransform>

#include <array>

class CopyPasteThread;
class IDocumentView;
class KLDocumentInterface;
class KLShortcut;
class KeloAppKeyHook;
class KeloUndoStack;
class MoveTool;
class OToolBoxButton;
class OToolBoxWidget;
class QCheckBox;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QMenu;
class VNDocumentView;
template <class Owner>
class VNActivateActionByMember;

// One open move of floating content (or of the selection outline) of one
// document view.
struct PendingMove
{
    CopyPasteThread* worker = nullptr;
    QPointer<KeloUndoStack> undoStack;
    QPointer<KLDocumentInterface> document;
    int layerIndex = -1;
    int firstPathId = -1;
    int secondPathId = -1;
    bool mask = false;
    bool copy = false;
    bool moved = false;
    bool path = false;
};

class MoveToolPrivate : public QObject
{
    Q_OBJECT
public:
    explicit MoveToolPrivate(MoveTool* tool);
    ~MoveToolPrivate() override;

    bool SetActivated(bool on);
    bool IsActivated() const { return m_activated; }
    VNActivateActionByMember<MoveToolPrivate>* GetActivateAction() const { return m_activateAction; }
    void AttachToolBox(OToolBoxWidget* toolBox);
    void SaveSettings();
    void LoadSettings();
    bool SetDocumentView(IDocumentView* handle);

    // The allow-change test of the activate action: no drag in progress.
    bool IsAllowChange();

    // Step sizes of the keyboard moves at the zoom factor: {1-step, 10-step}.
    static QPoint StepSizes(double zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Shell.
    void ToolButtonPressed(OToolBoxButton* button);
    void OnExplicitlyActivated(bool checked);
    void OnImplicitlyActivated(bool checked);
    void OnShowTransformControls(bool show);
    void OnMaskSelectionChanged(bool selected);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnLayerPositionChanged(uint layerIndex, QPoint position);
    void OnLayerDataChanged(uint layerIndex);

    // Pending moves.
    void OnAboutHistoryIndexChanged();
    void OnAboutRequesAdditionalLayer(uint layerID);
    void OnAboutRequesAdditionalMask(uint layerID);
    void OnAboutSelectionMove();
    void OnAboutDocumentViewDestroyed(VNDocumentView* view);
    void OnUnexpectedException(CopyPasteThread* worker);
    void OnUnexpectedError(CopyPasteThread* worker);
    void OnLiftFailed(CopyPasteThread* worker);
    void OnDragEnded(CopyPasteThread* worker);
    void OnFlushData();

    // Keys.
    void OnSelectionMoveLeft();
    void OnSelectionMove10Left();
    void OnSelectionMoveRight();
    void OnSelectionMove10Right();
    void OnSelectionMoveTop();
    void OnSelectionMove10Top();
    void OnSelectionMoveBottom();
    void OnSelectionMove10Bottom();
    void OnSelectionCopyMoveLeft();
    void OnSelectionCopyMove10Left();
    void OnSelectionCopyMoveRight();
    void OnSelectionCopyMove10Right();
    void OnSelectionCopyMoveTop();
    void OnSelectionCopyMove10Top();
    void OnSelectionCopyMoveBottom();
    void OnSelectionCopyMove10Bottom();
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void KeyPressEvent(int key);
    void KeyReleaseEvent(int key);

private:
    struct MovedLayer
    {
        QPointF position;
        QTransform transformation;
    };
    enum class PendingKind
    {
        Cut,
        Copy
    };
    enum class StepAxis
    {
        Left,
        Right,
        Top,
        Bottom
    };

    // Shell (MoveTool_p.cpp).
    void BuildToolBar();
    void BuildMenu();
    void BindViewLinks(bool connectThem);
    void BindDocumentLockLinks(KLDocumentInterface* document, bool connectThem);
    void InstallOnView();
    void UninstallFromView();
    bool FrameTest() const;
    void RefreshFrame();
    void BuildFrame();
    void RemoveFrame();

    // Drag (MoveToolDrag.cpp).
    void Press(QGraphicsSceneMouseEvent* event);
    bool PressDecision();
    bool IsContentPress(KLDocumentInterface* document, const QModelIndexList& rows) const;
    void ApplyDelta(const QPointF& delta);
    void Release(QGraphicsSceneMouseEvent* event);
    // Release steps from the view lock on, for the delta of the release.
    void FinishDrag(const QPointF& delta);
    void RecordLayerMove(KLDocumentInterface* document, const QPointF& delta);
    void FocusComposition();
    void UnlockDocument();
    // The end of the last floating drag has run on its worker, or the worker
    // goes: the document lock kept for it is given back (unless a new drag
    // holds it) and, given the pending move, its moved flag cleared.
    void EndDragWait(PendingMove* move);
    // EndDragWait for the pending move of the worker; that move, if any.
    PendingMove* EndDragWaitOf(CopyPasteThread* worker);
    // Waits for the end of the last floating drag, when it still runs.
    void SettleDragEnd();
    void EndTemporaryActivation();
    bool SelectedRowLocked() const;
    QTransform TextTransformation(const MovedLayer& layer, const QPointF& delta) const;
    void ShowLayerLocked(const QString& text);

    // Pending moves (MoveToolPending.cpp).
    PendingMove* FindPending(VNDocumentView* view) const;
    VNDocumentView* ViewOf(const PendingMove* move) const;
    bool MakeContentPending(VNDocumentView* view, int layerIndex, KeloUndoStack* stack, PendingKind kind);
    bool EnsureContentPending(PendingKind kind);
    void MakeOutlinePending(VNDocumentView* view, KeloUndoStack* stack);
    void ConnectPending(VNDocumentView* view, PendingMove* move);
    void CommitPending(VNDocumentView* view);
    void ReleasePending(VNDocumentView* view);
    void CommitByStack(KeloUndoStack* stack);
    void CommitByDocument(KLDocumentInterface* document, int layerIndex);
    void DisconnectPending(VNDocumentView* view, PendingMove* move);
    void SetMoving(PendingMove* move, bool moving);
    void RaiseState(KLDocumentInterface* document, int by);
    void AbandonAllWorkers();
    // A failed worker is answered once: the box with the text, its content
    // rolled back, its pending move and the drag ended.
    void AnswerFailure(CopyPasteThread* worker, const QString& text);

    // Keys (MoveToolKeys.cpp).
    void BuildShortcuts();
    void EnableShortcuts(KLDocumentInterface* document);
    void KeyMove(StepAxis axis, bool tenStep, bool copy);
    void ContentKeyMove(const QPoint& offset, PendingKind kind);
    void OutlineKeyMove(const QPoint& offset);

    MoveTool* m_tool;
    QMenu* m_menu = nullptr;
    bool m_activated = false;
    IDocumentView* m_handle = nullptr;
    KeloAppKeyHook* m_keyHook = nullptr;
    QCursor m_savedCursor;
    bool m_pressed = false;
    QPointF m_pressPoint;
    // The keyboard modifiers of the press: Alt copies.
    Qt::KeyboardModifiers m_pressModifiers;
    // The delta of the last mouse move of the drag.
    QPointF m_lastDelta;
    QMap<uint, MovedLayer> m_movedLayers;
    QMap<uint, QPointF> m_movedMasks;
    QPoint m_startSelectionOffset;
    QPointer<KLDocumentInterface> m_lockedDocument;
    // The worker placing and merging the content of the last floating drag;
    // the document stays locked until it is done.
    QPointer<CopyPasteThread> m_endingWorker;
    VNActivateActionByMember<MoveToolPrivate>* m_activateAction = nullptr;
    QPointer<OToolBoxWidget> m_toolBox;
    OToolBoxButton* m_toolButton = nullptr;
    bool m_pressRefused = false;
    int m_moveMode = 0;
    std::array<KLShortcut*, 16> m_shortcuts{};
    QMap<VNDocumentView*, PendingMove*> m_pendingMoves;
    int m_firstPathId = -1;
    int m_secondPathId = -1;
    QWidget* m_toolBar = nullptr;
    QCheckBox* m_showFrame = nullptr;
    QGraphicsRectItem* m_frameItem = nullptr;
    QPointer<QGraphicsScene> m_frameScene;
    QPointF m_framePositionAtPress;
    // The view and document whose links are connected now.
    QPointer<VNDocumentView> m_linkedView;
    QPointer<KLDocumentInterface> m_linkedDocument;
    QPointer<KLDocumentInterface> m_lockLinkedDocument;
    QPointer<QObject> m_eventScene;
};
