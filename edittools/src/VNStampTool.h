#pragma once
// Paints pixels copied from another place of the document with the brush.
// Alt-click defines the source (a document, one of its layers or the
// composite, and a point); a stroke then shows the source displaced by the
// distance from the source point to the stroke's reference point, which is
// kept per target document while the aligned setting is on. While no stroke
// runs, a half-transparent preview of what the brush would lay down follows
// the cursor; it is built on the pool, one job at a time, requests made
// meanwhile collapsing into the latest.

#include "VNPaintFunctionTool.h"
#include "VNStampPaintFunction.h"
#include "private/VNStampPattern.h"

#include <QtCore/QPointF>
#include <QtGui/QCursor>

#include <atomic>
#include <map>

class IBrush;
class QGraphicsPixmapItem;
template <class T>
class QFutureWatcher;

class VNStampTool : public VNPaintFunctionTool<VNStampPaintFunction>
{
    Q_OBJECT
public:
    // What one preview job is given; the brush is the job's own clone,
    // released by the job.
    struct PatternData
    {
        IBrush* brush = nullptr;
        KLDocumentInterface* document = nullptr;
        int layer = -1;
        QPointF sourcePoint;
        QPointF referencePoint;
        QPointF cursorPoint;
        bool mask = false;
    };
    using PatternResult = VNStampPatternResult;

    VNStampTool();
    // A running preview job is waited for.
    ~VNStampTool() override;

    void SaveSettings() override;
    void LoadSettings() override;
    int GetToolBoxIndex() override;
    void MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons) override;
    void HoverEnter(const QPointF& scenePos) override;
    void HoverLeave(const QPointF& scenePos) override;
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnViewAttached(VNDocumentView* view) override;
    void OnViewDetached(VNDocumentView* view) override;
    VNBrushToolbarWidget* CreateToolbar() override;
    QKeySequence GetShortcut() override;
    // The pick cursor while Alt is held.
    QCursor MakeCursor(const QPainterPath& shape, double scale, const QSize& maxSize) override;
    void OnBrushChanged(IBrush* brush) override;
    bool PrepareStroke(const QPointF& imagePos) override;
    void OnStrokeFinished() override;

    void SetSource(KLDocumentInterface* document, const QPointF& point, int layer);
    // Says why a stroke cannot use the source; false then.
    bool CanUseSource();
    void RememberReference(KLDocumentInterface* document, const QPointF& point);
    QPointF GetReference(KLDocumentInterface* document) const;
    void ClearReferences();
    // Asks for the preview at the scene point.
    void UpdatePattern(const QPointF& point);
    // The preview job (a pool thread).
    PatternResult ComputePattern(const PatternData& data) const;
    void CreatePreviewItem();
    void RemovePreviewItem();

    KLDocumentInterface* GetSourceDocument() const { return sourceDocument; }
    int GetSourceLayer() const { return sourceLayer; }
    QPointF GetSourcePoint() const { return sourcePoint; }
    QGraphicsPixmapItem* GetPreviewItem() const { return previewItem; }
    bool IsPatternJobRunning() const { return jobRunning; }

private slots:
    void OnPatternReady(int index);
    void OnPatternFinished();
    void OnRemoveAligned(KLDocumentInterface* document);
    void OnRemoveUnprocessed(KLDocumentInterface* document);
    void OnRemoveStampSource(KLDocumentInterface* document);
    void OnSourceLayerDeleted(uint index);
    void OnSourceLayerCreated(uint index);
    void OnAligned(bool aligned);
    void OnAllLayers(bool all);

private:
    Q_DISABLE_COPY(VNStampTool)
    bool IsAllLayers() const;
    bool IsAligned() const;
    void ShowSourceError(const QString& text);
    // The cursor's scene point on the bound view.
    QPointF CursorScenePoint() const;
    void ConnectToolbar(bool on);

    QFutureWatcher<PatternResult>* patternWatcher = nullptr;
    KLDocumentInterface* sourceDocument = nullptr;
    int sourceLayer = -1;
    QPointF sourcePoint;
    KLDocumentInterface* pendingDocument = nullptr;
    int pendingLayer = -1;
    QPointF pendingPoint;
    QPointF nextPreviewPoint;
    std::map<KLDocumentInterface*, QPointF> references;
    QGraphicsPixmapItem* previewItem = nullptr;
    bool jobRunning = false;
    bool sourcePending = false;
    bool previewPending = false;
    bool cursorInView = false;
    // Read by the cursor job as well.
    std::atomic<bool> altHeld{false};
    QCursor pickCursor;
    double pixelRatio = 1.0;
};
