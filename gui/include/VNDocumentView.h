#pragma once
// One document at a zoom factor in a scrollable graphics view. The view owns
// what belongs to one view of a document: the layers model, the renderer, the
// undo stack, the layer selection and the path selection. It paints the
// renderer's picture and the selected path over it as scene items; tools put
// their event filters on its scene, whose units are document pixels. The view
// owns the document it shows: destroying the view disposes of it.

#include "gui_export.h"

#include <QtCore/QItemSelection>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsView>

class KLColorTransformBase;
class KLDocumentInterface;
class KLDocumentModel;
class KLPathSelectionModel;
class KLViewport;
class KeloUndoStack;
class PathStrokeItem;
class QItemSelectionModel;

class GUI_EXPORT VNDocumentView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit VNDocumentView(QWidget* parent = nullptr);
    ~VNDocumentView() override;

    // Attaches a document, or detaches with null; the old one stays with its owner.
    void SetDocument(KLDocumentInterface* document);

    KLDocumentModel* GetModel() const;
    KeloUndoStack* GetHistory() const;
    QItemSelectionModel* GetLayerSelection() const;
    QItemSelectionModel* GetPathSelection() const;
    double GetScale() const;
    QRectF GetActualSceneRect() const;
    QString GetVisibleMaskLayer() const;
    bool IsMaskVisible() const;
    bool IsPanningAllowed() const;
    bool IsPanningEnabled() const;
    bool IsAutoscrollEnabled() const;
    // A new transform for showing the document; the caller owns it.
    KLColorTransformBase* GetColorTransform() const;

    // The zoom is kept between 0.05 and 40.0; the anchor (a scene point)
    // stays where it is on the screen. A NaN factor is ignored.
    void Scale(double factor, const QPointF& anchor);
    void FitSizeToViewPort();
    void ActualPixels();
    void MoveViewportTo(const QPointF& point);

    void SetOverrideCursor(const QCursor& cursor);
    void RestoreOverrideCursor();

    void AllowPanning(bool allow);
    void EnablePanning(bool enable);
    void EnableAutoscroll(bool enable);

    void EnableSelectionAnts(bool enable);
    void SetSelectionMode(unsigned int mode);
    void SetSelectionShieldColor(const QColor& colour);

    void ShowMask();
    void HideMask();

    // Without a layers panel these only emit.
    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylizationView(bool block);

    // The viewport position: zoomed document pixels at the top-left corner,
    // negative while the document is centred.
    int GetXViewportPosition() const;
    int GetYViewportPosition() const;

signals:
    void SceneAreaChanged();
    void DropFiles(QStringList fileNames, int mouseButtons);
    void DropImage(QImage image, int mouseButtons);
    void ScaleChanged(double scale);
    void DocumentChanged();
    void PanningEnabled(bool enabled);
    void BlockLayerOrder(bool block);
    void BlockPathOrder(bool block);
    void AboutDestroy(VNDocumentView* view);
    // The view lock of the tools over this view was taken or given back;
    // emitted by the tools' view handle, which holds that lock.
    void Locked();
    void Unlocked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void OnXViewportPosChanged(int value);
    void OnXViewportRangeChnaged(int minimum, int maximum);
    void OnYViewportPosChanged(int value);
    void OnYViewportRangeChnaged(int minimum, int maximum);
    void OnDocumentDestroyed(QObject* document);
    void OnDocumentSize(QSize size);
    void OnActivateMaskView();
    void OnDeactivateMaskView();
    void OnPathChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnSubpathInserted(int path, int sub);
    void OnSubpathChanged(int path, int sub);
    void OnSubpathRemoved(int path, int sub);

private:
    KLDocumentInterface* Document() const;
    QPoint ViewportPosition() const;
    void SetMatrixAndSceneRect();
    void UpdateScrollBars();
    void UpdateScrollBars(const QPointF& anchor);
    void ApplyScale();
    void ReleaseDocumentParts();
    void RemovePathFromScene();
    PathStrokeItem* MakePathItem(const QPainterPath& path);
    void StopPopupTracking();
    void StopAutoscroll();

    KLDocumentModel* m_model;
    KeloUndoStack* m_history = nullptr;
    KLViewport* m_viewport;
    QItemSelectionModel* m_layerSelection = nullptr;
    KLPathSelectionModel* m_pathSelection = nullptr;
    QList<PathStrokeItem*> m_pathItems;
    QPointer<QWidget> m_trackedPopup;
    QRectF m_sceneRect;
    QPoint m_lastMousePosition;
    QCursor m_savedCursor;
    int m_wheelRemainder = 0;
    int m_autoscrollTimer = -1;
    unsigned int m_flags = 0x10;
    double m_scale = 1.0;
    bool m_updating = false;
    bool m_popupTracked = false;
    QString m_visibleMaskLayer;
};
