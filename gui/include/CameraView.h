#pragma once
// A magnifier: the neighbourhood of one point (the look point) of a document
// layer, or of a plain image while no document is set, at a fixed zoom, with
// an optional pixel grid, a cross on the looked-at pixel and the zoom factor
// written in a corner. One background job renders the picture at a time;
// requests made meanwhile merge into one follow-up job.

#include "gui_export.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QPoint>
#include <QtCore/QSharedPointer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class KLDocumentInterface;
class QPainterPath;

class GUI_EXPORT CameraView : public QWidget
{
    Q_OBJECT
public:
    // Only the two low bits reach the jobs.
    enum GridType
    {
        GridNone = 0,
        GridStandard = 1,
        GridLighten = 2,
        GridDarken = 3
    };

    // What the document job is given, copied when it starts.
    struct ProcessData
    {
        int viewWidth = 0;
        int viewHeight = 0;
        int lookX = 0;
        int lookY = 0;
        KLDocumentInterface* document = nullptr;
        double scale = 1.0;
        unsigned int layerIndex = 0;
        // Bits 0 and 1 the grid type, bit 2 the cross.
        int flags = 0;
    };

    // The picture of the view's size in Format_ARGB32; null when nothing
    // could be rendered. Shared, so that a result nobody takes is not lost.
    struct ProcessNewPosResult
    {
        QSharedPointer<QImage> picture;
    };

    explicit CameraView(QWidget* parent = nullptr);
    // Waits for a running job.
    ~CameraView() override;

    // The document (not owned) and the layer to show, 0 the composite; null
    // shows the image again. Another document waits for a running job first.
    void SetDocument(KLDocumentInterface* document, unsigned int layerIndex);
    // Shown while no document is set.
    void SetImage(const QImage& image);
    void SetGridType(CameraView::GridType type);
    CameraView::GridType GetGridType() const;
    const QImage& GetImage() const;
    void DisplayCursorPos(bool show);
    void DisplayCurrentZoom(bool show);
    // Renders again: the document's composition or style state changed.
    void RebuildView();
    // Screen pixels per image pixel; a value that is not a finite number
    // above 0 is ignored. The range applies to zooming only.
    void SetScaleFactor(double scale);
    void SetScaleFactorRange(double minimum, double maximum);
    void SetZoomStep(double step);
    void ZoonIn();
    void ZoonOut();

signals:
    void ScaleChanged(qreal scaleFactor);

public slots:
    void SetLookPoint(const QPoint& point);

private slots:
    void ProcessComplete(int index);
    void ProcessFinished();
    void OnAboutDocumentClose(KLDocumentInterface* document);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static ProcessNewPosResult ProcessNewPos(const ProcessData& data);
    static ProcessNewPosResult ProcessNewPos(const QSize& viewSize, const QPoint& look, const QImage& image,
                                             double scale, int flags);
    // Image to view: scale x (image point + offset), the look point centred
    // where the image allows it.
    static QTransform MakeViewTransform(const QSize& viewSize, const QPoint& look, const QSize& imageSize,
                                        double scale);
    static QPainterPath MakeCrossPath();
    void MakeTiledPixmap();
    void MakeNew();
    // Starts a job when idle (and visible, if asked), else marks one pending.
    void Rebuild(bool onlyWhenVisible);
    void ApplyScale(double scale);
    int DrawingFlags() const;

    QImage m_image;
    QSharedPointer<QImage> m_picture;
    QPixmap m_tiles;
    QPoint m_lookPoint;
    double m_scale = 1.0;
    double m_zoomStep = 2.0;
    double m_maxScale = 32.0;
    double m_minScale = 1.0;
    KLDocumentInterface* m_document = nullptr;
    unsigned int m_layerIndex = 0;
    QFutureWatcher<ProcessNewPosResult>* m_watcher = nullptr;
    bool m_idle = true;
    bool m_pending = false;
    bool m_displayCursor = true;
    bool m_displayZoom = true;
    GridType m_gridType = GridNone;
};
