#pragma once
// Draws a new selection on the active document: a rectangle, an ellipse, a
// free-hand lasso, a polygon, a one-pixel column or a one-pixel row, combined
// with the existing selection in one of four modes; in the replace mode it
// also drags the existing selection to a new place. A complete shape becomes
// a mask on a worker behind a progress dialog and one undoable selection
// command.

#include "VNUserInteractionTool.h"

#include "GeometryItem.h"
#include "KLImage"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QCursor>
#include <QtGui/QPainterPath>

#include <atomic>

class ControlNode;
class KLDocumentInterface;
class QAction;
class QTimer;
class VNSelectionOptions;
class VNSelectionWidget;

class VNSelectionTool : public VNUserInteractionTool
{
    Q_OBJECT
public:
    using Mask = KLImage<KLRGBA32i, 128, 128>;

    // What the worker needs, copied before it starts.
    struct ProcessingData
    {
        explicit ProcessingData(std::atomic<int>* cancelFlag)
            : cancel(cancelFlag)
        {
        }
        QPainterPath path;
        double scale = 1.0;
        int feather = 0;
        int width = -1;
        int height = -1;
        // Where the worker writes the document rectangle the mask covers.
        QRect* bounds = nullptr;
        // Set to 1 by the GUI thread to stop the worker between two steps.
        std::atomic<int>* cancel;
    };

    // The operation that runs.
    enum State : int
    {
        Idle = 0,
        Busy = 1,
        DrawingRectangle = 2,
        DrawingEllipse = 3,
        DrawingLasso = 4,
        DrawingPolygon = 5,
        DrawingColumn = 6,
        DrawingRow = 7,
        MovingSelection = 8
    };

    VNSelectionTool();
    ~VNSelectionTool() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    bool CanActivate() override;
    void MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons) override;
    void MouseDoubleClick(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void CancelOperation() override;
    void FinishOperation() override;
    void UpdateCursor(const QPointF& scenePos) override;
    int GetToolBoxIndex() override;
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnActivationChanged(bool activated) override;
    void OnViewBindingChanged(bool bound) override;
    void OnViewDetached(VNDocumentView* view) override;

    // The mask of the path on a worker thread; emits the progress signals
    // from there.
    Mask ProcessSelection(ProcessingData data);

    VNSelectionOptions* GetOptions() const;
    VNSelectionWidget* GetWidget() const;
    int GetState() const;
    // 0 none, 1 arrow, 2 replace, 3 unite, 4 subtract, 5 intersect, 6 close polygon.
    int GetCursorKind() const;

signals:
    void ProcessingRange(int minimum, int maximum);
    void ProcessingValue(int value);

private slots:
    void OnRect(bool checked);
    void OnEllipse(bool checked);
    void OnLasso(bool checked);
    void OnPolygon(bool checked);
    void OnVertical(bool checked);
    void OnHorizontal(bool checked);
    void OnRectangeEnable();
    void OnSelectionType(int type);
    void OnSelectionOptions(int state);
    void OnSelectionMode(int index);
    void OnClickTimeout();

private:
    Q_DISABLE_COPY(VNSelectionTool)

    VNDocumentView* ActiveView() const;
    static KLDocumentInterface* DocumentOf(VNDocumentView* view);
    QPointF SceneCursorPos(VNDocumentView* view) const;
    bool OverStrongSelection(KLDocumentInterface* document, const QPointF& scenePos) const;
    void StartShape(VNDocumentView* view, KLDocumentInterface* document, int type, const QPointF& at);
    void EndShape(VNDocumentView* view);
    void ForgetShape();
    void CancelOn(VNDocumentView* view);
    void MoveRectangle(KLDocumentInterface* document, const QPointF& at, const QPointF& last);
    void MoveLine(KLDocumentInterface* document, const QPointF& at, const QPointF& last);
    void SetItemRect(KLDocumentInterface* document);
    void ReleasePolygon(VNDocumentView* view, const QPointF& at);
    bool PolygonClosing(VNDocumentView* view) const;
    void SendModifiers();
    void SetCursorKind(VNDocumentView* view, int kind);

    QPainterPath BuildSelectionPath() const;
    void ApplySelection(VNDocumentView* view, KLDocumentInterface* document);
    bool RunWorker(KLDocumentInterface* document, const QPainterPath& path, Mask& mask, QRect& bounds);
    void RecordSelection(VNDocumentView* view, KLDocumentInterface* document, const Mask& mask, const QRect& bounds,
                         int operation);
    void WarnAfterApply(KLDocumentInterface* document);
    void DragSelection(VNDocumentView* view, const QPointF& at);
    void CommitMove(VNDocumentView* view, const QPointF& at);

    QAction* m_rectAction = nullptr;
    QAction* m_ellipseAction = nullptr;
    QAction* m_lassoAction = nullptr;
    QAction* m_polygonAction = nullptr;
    QAction* m_verticalAction = nullptr;
    QAction* m_horizontalAction = nullptr;
    // The tool bar and tool widget managers take the two widgets in, and a
    // view's scene takes the item: any of them may go first.
    QPointer<VNSelectionOptions> m_options;
    QPointer<VNSelectionWidget> m_widget;
    QPointer<GeometryItem> m_item;
    ControlNode* m_firstNode = nullptr;
    ControlNode* m_movingNode = nullptr;
    QTimer* m_clickTimer = nullptr;
    QPointF m_selectionOrigin;
    QPointF m_pressPos;
    int m_state = Idle;
    int m_clickFlags = 0;
    QRectF m_shapeRect;
    int m_cursorKind = 0;
    QCursor m_replaceCursor;
    QCursor m_uniteCursor;
    QCursor m_subtractCursor;
    QCursor m_intersectCursor;
    QCursor m_closePolygonCursor;
    // True while a shape's apply step runs: nothing may end or cancel it then.
    bool m_applying = false;
};
