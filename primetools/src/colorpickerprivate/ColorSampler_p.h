#pragma once
// The colour sampler: places colour sample points on the document with
// undoable commands, shows each point as a marker that the user drags from
// pixel to pixel, and lists the points with their colours in its settings
// widget. A menu on a point deletes it or switches its display between RGB
// and CMYK. A marker drag holds the document lock and keeps the shortcuts off
// until it ends; a drag cut short (the tool deactivated, the view changing,
// a release that finds no row or view) ends as a release on its start pixel.
// Its place in the tool box is the button it shares with its sibling tool,
// which shows the tool under GetName and GetIcon (invokable, so that the
// plug-in root reaches them by name).

#include "KLViewToolBase.h"

#include <QtCore/QPointer>
#include <QtCore/QVector>
#include <QtGui/QIcon>
#include <QtGui/QPainterPath>

#include <memory>

namespace Ui
{
class ColorSamplerToolBar;
class ColorSamplerToolWidget;
} // namespace Ui

class ControlNode;
class KLColorSampleDelegate;
class KLColorSampleModel;
class KeloCommandData;
class QAction;

class ColorSamplerPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit ColorSamplerPrivate(QObject* parent);
    ~ColorSamplerPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void SaveSettings() override;
    void LoadSettings() override;

protected:
    void MousePressEvent(QGraphicsSceneMouseEvent* event) override;

public:
    QWidget* GetToolWidget() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;
    Q_INVOKABLE QIcon GetIcon();
    Q_INVOKABLE QString GetName();

    // The marker: a circle of radius 5, the pixel's square and four ticks.
    static QPainterPath MakeNodeShape();
    void AddSample(const QPoint& pixel);
    void RemoveSample(int row);
    void CreateNodes();
    void RemoveNodes();
    void UpdateNodeColors(int row);
    void SinkNode(int row);
    void RaiseNode(int row);
    void PickSampleColor(int row);
    void ShowSampleMenu(int row, const QPoint& globalPosition);

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private slots:
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void ClearPoints();
    void SampleInserted(int row);
    void SampleRemoved(int row);
    void SamplePosChanged(int row);
    void SampleColorChanged(int row);
    void NodePositionChanged(ControlNode* node, QPointF position);
    void NodePressed(ControlNode* node);
    void NodeReleased(ControlNode* node);
    void SampleRadiusChanged(int rad);
    void DeleteFromMenu();
    void RGBFromMenu();
    void CMYKFromMenu();
    // Before the handle moves: a drag on the old view ends there.
    void DocumentViewChangeSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);

private:
    Q_DISABLE_COPY(ColorSamplerPrivate)
    KLColorSampleModel* Samples(IDocumentView* handle) const;
    KLColorSampleModel* Samples() const;
    // Pushes a command over the current document with the text and data, or
    // runs it once without an undo stack.
    void PushCommand(const QString& text, KeloCommandData* data);
    int RowOf(ControlNode* node) const;
    void FollowModel(KLColorSampleModel* model, bool on);
    void SetClearEnabled(bool enabled);
    // Ends a marker drag as a release on its start pixel: the point back,
    // no command, the lock and the shortcuts given back.
    void CancelDrag(KLColorSampleModel* model);
    void EndDrag();
    void ListEvent(QEvent* event);
    // A press on a graphics item of the scene: -1 when there is none (the
    // press is the tool's), 1 when it is consumed, 0 when the scene has it.
    int ScenePressOnItem(QGraphicsSceneMouseEvent* event);

    QPointer<QWidget> m_toolWidget;
    QPointer<QWidget> m_toolBar;
    std::unique_ptr<Ui::ColorSamplerToolBar> m_bar;
    std::unique_ptr<Ui::ColorSamplerToolWidget> m_widget;
    QPointer<KLColorSampleDelegate> m_delegate;
    // The sample list's viewport, whose events the tool watches.
    QPointer<QWidget> m_listViewport;
    QMenu* m_sampleMenu = nullptr;
    QVector<QAction*> m_sampleMenuActions;
    QPoint m_dragStart;
    QList<QPointer<ControlNode>> m_markers;
    int m_pressedRow = -1;
    int m_menuRow = -1;
    // The row whose marker is being dragged under the document lock, or -1.
    int m_dragRow = -1;
};
