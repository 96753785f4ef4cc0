#pragma once
// The colour picker: while it is active its option bar shows the document
// pixel under the pointer and the colour there, averaged over a square of 1,
// 3, 5 or 7 pixels of the composite or of the selected layer, as the view
// shows it. With the left button held the colour becomes the foreground
// colour, or the background colour with Alt. The averaged colour passes
// through one small job on the global pool at a time; requests made while it
// runs wait as one pending pixel, the latest. A loupe in the settings widget
// magnifies the document around the sampled pixel. Its place in the tool box
// is the button it shares with its sibling tool, which shows the tool under
// GetName and GetIcon (invokable, so that the plug-in root reaches them by
// name).

#include "KLDocumentInterface.h"
#include "KLViewToolBase.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QItemSelection>
#include <QtCore/QPointer>
#include <QtCore/QVector>
#include <QtGui/QColor>
#include <QtGui/QIcon>

#include <memory>

namespace Ui
{
class ColorPickerToolBar;
class ColorPickerToolWidget;
} // namespace Ui

class CameraView;
class QAction;

class ColorPickerPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    struct ComputeResult
    {
        QColor color;
        QPoint point;
    };

    explicit ColorPickerPrivate(QObject* parent);
    // Waits for a colour job that still runs.
    ~ColorPickerPrivate() override;

    void SaveSettings() override;
    void LoadSettings() override;

protected:
    void EnterEvent(QEvent* event) override;
    void LeaveEvent(QEvent* event) override;
    void MouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void MousePressEvent(QGraphicsSceneMouseEvent* event) override;

public:
    QWidget* GetToolWidget() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;
    Q_INVOKABLE QIcon GetIcon();
    Q_INVOKABLE QString GetName();

    // Reads the colour of the pixel under the scene point; false off the
    // document (the document size stored at activation or the last view
    // change).
    bool SampleAtScenePoint(const QPointF& scenePoint);
    // The job: the sampled colour's RGB value with its alpha, for the pixel.
    static ComputeResult ComputeColor(const QColor& color, const QPoint& point);

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private slots:
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void PointSampleTrigger(bool on);
    void Average3x3Trigger(bool on);
    void Average5x5Trigger(bool on);
    void Average7x7Trigger(bool on);
    void SampleChanged(int index);
    void SampleModeChanged(int index);
    void SetScale(int scale);
    void ScaleFactorChanged(qreal scale);
    void GridTypeChanged(int index);
    void ColorComplete(int index);
    void ColorConvertFinished();
    void SelectionLayerChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnStyleStateChanged(bool styled);

private:
    Q_DISABLE_COPY(ColorPickerPrivate)
    void RequestColor(const QPoint& pixel);
    void ConnectViewSignals(IDocumentView* handle);
    void DisconnectViewSignals(IDocumentView* handle);
    void SetCaptionsVisible(bool visible);
    void ClearReadout();
    // The composite for "All layers", else the selected layer (row + 1), or
    // -1 when no layer is selected.
    int SourceLayer() const;
    void ApplyLoupeSource();
    void SelectSampleSize(int index);
    bool OnDocument(const QPoint& pixel) const;

    QPointer<QWidget> m_toolWidget;
    QPointer<QWidget> m_toolBar;
    std::unique_ptr<Ui::ColorPickerToolBar> m_bar;
    std::unique_ptr<Ui::ColorPickerToolWidget> m_widget;
    QPointer<CameraView> m_camera;
    QMenu* m_sampleSizeMenu = nullptr;
    QVector<QAction*> m_sampleSizeActions;
    int m_documentWidth = -1;
    int m_documentHeight = -1;
    QPointer<KLDocumentInterface> m_document;
    QFutureWatcher<ComputeResult>* m_watcher;
    bool m_ready = true;
    bool m_pending = false;
    QPoint m_pendingPoint;
};
