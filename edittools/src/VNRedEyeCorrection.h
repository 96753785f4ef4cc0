#pragma once
// Removes red casts inside a rectangle that the user drags over a raster
// layer: the correction runs behind a progress dialog and ends as one undo
// step. With a selection it acts only through the selection, weighted by its
// strength. The document stays locked from the press to the end of the
// correction. The tool lives in the healing group button only.

#include "VNUserInteractionTool.h"

#include <QtCore/QItemSelection>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>

class KLDocumentInterface;
class RectangleItem;
class VNRedEyeToolbar;

class VNRedEyeCorrection : public VNUserInteractionTool
{
    Q_OBJECT
public:
    VNRedEyeCorrection();
    ~VNRedEyeCorrection() override;

    void Initialize() override;
    void SaveSettings() override;
    void LoadSettings() override;
    // Not while a drag runs.
    bool CanActivate() override;
    void MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons) override;
    // Both end a running drag without change; without one they do nothing.
    void CancelOperation() override;
    void FinishOperation() override;
    // The tool's cursor where the layer can be corrected, else the forbidden one.
    void UpdateCursor(const QPointF& scenePos) override;
    int GetToolBoxIndex() override;
    void OnKeyPressed(int key) override;
    void OnKeyReleased(int key) override;
    void OnActivationChanged(bool activated) override;
    OToolBoxButton* CreateToolButton() override;
    void OnViewAttached(VNDocumentView* view) override;
    // A drag running on the view is cancelled first.
    void OnViewDetached(VNDocumentView* view) override;

    QPixmap GetIcon() const;
    QString GetCaption() const;
    VNRedEyeToolbar* GetToolbar() const { return toolbar; }
    bool IsDragging() const { return dragging; }

    // A single selected raster layer whose mask is not selected and whose
    // image pixels are not locked.
    bool CanCorrect() const;
    // The point bounded to the document, its edges included.
    QPointF ClampToDocument(const QPointF& point) const;
    // The point the dragged corner goes to so that the rectangle from the
    // anchor keeps the width to height ratio.
    static QPointF ConstrainToAspect(const QPointF& anchor, const QPointF& corner, const QPointF& point,
                                     double ratio);
    // Corrects rect (document pixels) on the selected layer, pushes the undo
    // step, ends the drag and unlocks the document.
    void CorrectRect(const QRect& rect);

private slots:
    void OnLocksChanged(uint layerIndex, uint lockFlags);
    void OnMaskSelected(bool selected);
    void OnLayerSelected(bool selected);
    void OnLayerSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    Q_DISABLE_COPY(VNRedEyeCorrection)
    KLDocumentInterface* CurrentDocument() const;
    void ConnectView(VNDocumentView* view, bool on);
    // Clears the drag and unlocks the document the press locked.
    void EndDrag();
    void RemoveRectangle();
    void Correct(KLDocumentInterface* document, const QRect& rect);

    VNRedEyeToolbar* toolbar = nullptr;
    RectangleItem* rectangleItem = nullptr;
    bool dragging = false;
    QCursor cursor;
    int pixelRatio = 1;
    // The view and document of the drag: its end switches that view's
    // auto-scroll off and unlocks that document, whatever is bound by then.
    QPointer<VNDocumentView> dragView;
    QPointer<KLDocumentInterface> lockedDocument;
    bool lockTaken = false;
};
