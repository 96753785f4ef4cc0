#pragma once
// The state of the one open transformation, living in the worker thread: the
// captured source, the image the previews transform, the saved selection, the
// target and the request dispatcher. The capture, restore, apply and close
// operations are called on the GUI thread; each holds the mutex for its whole
// run, so a preview never overlaps them.
//
// Targets: 0x01 a path, 0x08 layer pixels, 0x10 a layer mask, 0x20 the
// selection alone. A layer or mask target is fixed when the source is
// captured: the source holds that kind's pixels, so the target never
// switches between layer and mask while the transformation is open. Whether
// the layer was cut out under a selection is fixed at the capture too.

#include "TransformationThread.h"

#include "KLDocumentInterface.h"
#include "KLPathElement.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>

class TransformationThread::WorkObject : public QObject
{
    Q_OBJECT
public:
    using Image = KLDocumentInterface::Image;

    enum Target
    {
        NoTarget = 0,
        PathTarget = 0x01,
        LayerTarget = 0x08,
        MaskTarget = 0x10,
        SelectionTarget = 0x20
    };

    WorkObject();
    ~WorkObject() override;

    // The target rule; the caller holds the mutex.
    int TargetKind() const;

    // False while a preview runs or a transformation is open; true otherwise,
    // also when nothing could be captured.
    bool BeginTransformation(VNDocumentView* view, bool selectionOnly);
    bool CapturePath(int row);
    // False after a std::exception while the pixels went back.
    bool RestoreSource();
    // False after a std::exception; nothing is then recorded and the source
    // stays for RestoreSource.
    bool ApplyTransformation(const QTransform& transform, KeloUndoStack* stack, int subpathIndex);
    bool EndTransformation();

    // Sets the target by the rule unless a preview is running.
    void TryUpdateTarget();
    // Drops the queued requests and waits for a running preview.
    void CancelRequests();

    // What is open, for the tool's tests.
    int GetTarget() const;
    bool IsStopped() const;
    QPointF GetSourcePosition() const;

signals:
    void TransformationError(int code);

protected:
    void customEvent(QEvent* event) override;

private:
    void Dispatch(QEvent* event);
    void CaptureLayer(unsigned layer);
    void CaptureMask(unsigned layer);
    // False after a std::exception: the cut pixels are back and the capture
    // is empty.
    bool CaptureUnderSelection(unsigned layer, bool mask);
    void ClearCapture();
    void ApplyUnderSelection(const QTransform& transform, KeloUndoStack* stack, unsigned layer);
    void ApplyWhole(const QTransform& transform, KeloUndoStack* stack, unsigned layer);
    void ApplySelection(const QTransform& transform, KeloUndoStack* stack);
    void ApplyPath(const QTransform& transform, KeloUndoStack* stack, int subpathIndex);
    bool IsTextLayer(unsigned layer) const;

    mutable QMutex m_mutex;
    VNDocumentView* m_view = nullptr;
    KLDocumentInterface* m_document = nullptr;
    Image m_source;
    Image m_workImage;
    Image m_savedSelection;
    QPointF m_sourcePosition;
    QPointF m_selectionPosition;
    int m_layerIndex = 0;
    int m_target = NoTarget;
    // The layer or mask kind fixed at the capture, and whether its pixels
    // were cut out under the selection.
    int m_capturedKind = NoTarget;
    bool m_underSelection = false;
    QTransform m_currentTransform;
    KLPath m_path;
    int m_pathIndex = -1;
    bool m_selectionOnly = false;
    bool m_stopped = false;
};
