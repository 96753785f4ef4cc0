#pragma once
// The curves settings: per channel (the composite and red, green, blue) a
// tone curve through points that the user places by clicking on the curve,
// drags and deletes, drawn as a cubic spline over the histogram of the
// attached picture, with a two-handle slider that moves the first and the
// last point sideways; the parameter record with its stream form, which
// documents, styles and batch files store; and the live preview of the
// curves transformation.

#include "adjustpanels_export.h"
#include "KLAdjustmentJobData.h"
#include "KLAdjustmentWidget.h"
#include "KLSharedImage.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QVector>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <memory>

class ControlNode;
class KLHistogramSource;
class QDataStream;
class QFocusEvent;
class QGraphicsPathItem;
class QGraphicsSceneMouseEvent;
class QKeyEvent;

namespace Ui
{
class CurvesWidget;
}

class ADJUSTPANELS_EXPORT KLCurvesWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    // Channel 0 is the composite, applied after the own curve of each of red
    // (1), green (2) and blue (3). A curve maps input levels (x) to output
    // levels (y). The record carries whatever it was given; SetValue brings it
    // into what the widget can edit.
    struct ADJUSTPANELS_EXPORT Params
    {
        Params();
        Params(const Params& other);
        Params& operator=(const Params& other);
        ~Params();

        // The tag "VNCurves 1.00000" as raw bytes, the channel as qint32, then
        // each curve as a quint32 count and its points as qint32 x and y (100
        // bytes for the defaults). False when the tag could not be written
        // whole or the stream failed.
        bool Write(QDataStream& stream) const;
        // False when the tag is short or differs (the record is then left as
        // it was), when a count is more than the bytes left can hold (refused
        // before anything is allocated), or when the stream ran short.
        bool Read(QDataStream& stream);

        int channel;
        QVector<QPoint> curves[4];
    };

    // What a preview computation works on: the attached images and a copy of
    // the stored record when it started.
    struct CurvesData : KLAdjustmentProcessing::JobData
    {
        Params params;
    };

    explicit KLCurvesWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The histogram is given no source before the private one goes.
    ~KLCurvesWidget() override;

    Params GetValue() const;
    // Stores the record brought into range (a channel outside 0..3 becomes 0,
    // points are limited to 0..255, and a curve of fewer than two points or
    // not rising in x becomes the diagonal) and shows its channel; emits
    // nothing.
    void SetValue(const Params& params);

    // The histogram shows the given picture (none for null); the caller keeps
    // it alive until it attaches another or null. GUI thread.
    void AttachQImage(KLSharedImage<QImage>* image);
    void AttachRGB32iImage(KLSharedImage<Image>* image);
    // Counts the histogram's picture again.
    void UpdateHistogramm();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Puts every curve back to the diagonal and shows the composite; always
    // emits the change signals.
    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

    // The scene draws output levels upwards: a curve point (x, y) lies at
    // (x, 255 - y) of the scene, and the other way round.
    static QPoint ToViewPoint(const QPoint& point);
    static QPoint FromViewPoint(const QPoint& point);

signals:
    void ValueChanged();

private slots:
    void OnSourceChanged();
    void OnChannelChanged(int index);
    void OnInputChanged(uint index, int value);
    void OnNodePressed(ControlNode* node, Qt::MouseButton button);
    void OnNodeReleased(ControlNode* node, Qt::MouseButton button);
    void OnDeleteAction();
    void OnSliderNodeReleased();

private:
    void SetChannel(int channel);
    void Connect();
    void Disconnect();
    void EmitUserChange();
    // The slider's limits that keep the first and last point 4 levels from
    // their neighbours, placed while the slider is cut off from this widget.
    void SetSliderLimits();
    void SetCurrentNode(ControlNode* node);
    void ShowPoint(const QPoint& point);
    QVector<QPoint>& ShownCurve();
    void AddMesh();
    void MakeControls();
    void RebuildCurve();
    void InsertNode(int index);
    bool InsertPoint(const QPoint& point);
    bool MovePoint(int index, const QPoint& point);
    void RemovePoint(int index);
    bool HitTestForInsert(const QPoint& point, const QPointF& scenePosition);
    void SceneMousePressEvent(QGraphicsSceneMouseEvent* event);
    void SceneMouseMoveEvent(QGraphicsSceneMouseEvent* event);
    void SceneMouseReleaseEvent(QGraphicsSceneMouseEvent* event);
    void SceneKeyPressEvent(QKeyEvent* event);
    void SceneFocusOut(QFocusEvent* event);
    void FitScene();
    Image Process(CurvesData data);

    static QPainterPath BuildSpline(const QVector<QPoint>& points);
    static int IndexToHistogrammChannel(int index);

    Ui::CurvesWidget* m_ui;
    Params m_params;
    std::unique_ptr<KLHistogramSource> m_histogramSource;
    QGraphicsPathItem* m_curveItem = nullptr;
    QList<ControlNode*> m_nodes;
    ControlNode* m_currentNode = nullptr;
};

// A record that cannot be read is logged and becomes the defaults.
ADJUSTPANELS_EXPORT QDataStream& operator>>(QDataStream& stream, KLCurvesWidget::Params& params);
// A record that cannot be written is logged; the record is not changed.
ADJUSTPANELS_EXPORT QDataStream& operator<<(QDataStream& stream, const KLCurvesWidget::Params& params);
