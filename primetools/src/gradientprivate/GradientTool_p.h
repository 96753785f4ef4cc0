#pragma once
// The gradient tool's inner object: the gradient list and the current
// gradient, the tool's controls and the gradient dialog, the line dragged on
// the document, the background job and its "Apply gradient" undo step.
//
// The current gradient is always reached through the current index
// (CurrentGradient), never through a stored reference: the list may grow or
// shrink under it. A job paints on the global pool into images of its own and
// reads only the document it was started for; its result is committed into
// that document and that view's undo stack, once, even when the view handle
// has moved on meanwhile.

#include "GradientStop.h"
#include "KLImage"
#include "KLPixelTypes.h"
#include "PaintJobCompletion.h"
#include "VNCMSTransform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtCore/QItemSelection>
#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QVector>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QGradient>
#include <QtGui/QPainterPath>

#include <array>
#include <memory>

class ControlNode;
class GeometryItem;
class GradientToolbarForm;
class GradientToolWidgetForm;
class IDocumentView;
class KLDocumentInterface;
class KLDocumentModel;
class KeloPopupDialog;
class KeloUndoStack;
class OToolBoxButton;
class OToolBoxWidget;
class PolylineItem;
class QAbstractItemView;
class QAction;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QItemSelectionModel;
class QMenu;
class QStandardItemModel;
class QWidget;
class VNDocumentView;
template <class Owner>
class VNActivateActionByMember;

namespace Ui
{
class GradientDialogWidget;
} // namespace Ui

// Frees the dialog's form where the form is known.
struct GradientDialogFormDeleter
{
    void operator()(Ui::GradientDialogWidget* form) const;
};

class GradientPrivate : public QObject
{
    Q_OBJECT
public:
    using Gradient = QVector<GradientStop>;
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // One job request; the job never touches a widget.
    struct GradientJobData
    {
        // Document index of the painted layer (1 and up).
        unsigned int layer = 0;
        // The area the gradient covers: the canvas.
        QRect rectangle;
        // Extra area to fill, in work-image coordinates; left empty.
        QPainterPath path;
        QBrush brush;
        bool rectangular = false;
        // Four triangles, each x and y of three points.
        QVector<QVector<int>> triangles;
        // The rectangular type's gradient; its final stop is set per triangle.
        QLinearGradient gradient;
        // Point k is the final stop of the gradient for triangle k.
        QList<QPointF> midpoints;
        // The canvas point that the brush's and the triangles' (0, 0) stands
        // for; a body whose work image starts elsewhere shifts them.
        QPoint origin;
        // The document the job reads: the one it was started for.
        KLDocumentInterface* document = nullptr;
    };

    struct GradientJobResult
    {
        Image undoImage;
        Image redoImage;
        QRect undoGeometry;
        QRect redoGeometry;
        unsigned int layer = 0;
        bool mask = false;
        // 0 none, 1 a standard exception, 2 any other exception.
        int error = 0;
    };

    // The busy dialog of a job that runs longer than a second, "Gradient:".
    class GradientProgress : public PaintJobProgress
    {
    public:
        GradientProgress(QWidget* parent, Qt::WindowFlags flags)
            : PaintJobProgress(parent, flags,
                               QCoreApplication::translate("GradientPrivate::GradientProgress", "Gradient:"))
        {
        }
    };

    explicit GradientPrivate(QObject* parent);
    // Waits for a running job and commits it; releases the forms, the dialog
    // and the document lock.
    ~GradientPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The entry at the current index, or null when there is none.
    Gradient* CurrentGradient();

    void SetDocumentView(IDocumentView* view);
    void AttachToolBox(OToolBoxWidget* toolBox);
    void LoadSettings();
    void SaveSettings();

    // A new gradient of the current type (rectangular as linear) that the
    // caller deletes, or null without a current gradient.
    QGradient* CreateCurrentGradient();
    static QGradientStops ToGradientStops(const Gradient& gradient);
    // Hands the current gradient to the application as a brush.
    void PublishCurrentGradient();

    bool IsAllowChange();
    void UpdateCursor();
    bool CanDraw();
    void SetViewCursor(const QCursor& cursor);
    void RestoreViewCursor();
    void LockDocument();
    void UnlockDocument();
    int GetLayerIndex();
    void ClampToCanvas(QPointF& point);
    void ApplyOpacity(QGradient& gradient);

    bool AttachScene(QGraphicsScene* scene);
    void OnCanvasPress(QGraphicsSceneMouseEvent* event);
    void OnCanvasRelease(QGraphicsSceneMouseEvent* event);
    static PolylineItem* FindStopLine(QGraphicsScene* scene);

    // Builds the request from the line and starts the job.
    void BuildGradientJob();
    // The request of the line being dragged; false when there is nothing to
    // paint (no document, scene, line, current gradient or layer, no view, a
    // line shorter than 2).
    bool MakeJobData(GradientJobData& data);
    // The rectangular type's request, from its two opposite corners.
    bool BuildRectangularJob(QLinearGradient gradient, const QPointF& cornerA, const QPointF& cornerE,
                             KLDocumentInterface* document, const QRect& canvas, GradientJobData& data);
    // Sets the stops of the current gradient on gradient, repeated and
    // mirrored as the controls say; nudge moves the end stops inwards.
    void ExpandStops(QGradient& gradient, double nudge, bool reversed);

    void StartJob(const GradientJobData& data);
    GradientJobResult PaintLayerJob(const GradientJobData& data) const;
    GradientJobResult PaintMaskJob(const GradientJobData& data) const;

    void CreateToolWidget();
    void CreateToolBar();
    void CreateToolButton();

    // The names another part of the program uses for the same operations.
    void ApplyGradient() { BuildGradientJob(); }
    void UpdateTypeControls() { SyncTypeControls(); }
    void RedrawEditorBar() { UpdateEditorPreview(); }
    void SetPickedColor(const QColor& color) { SetStopColor(color); }
    static QList<QColor> GetUserColorPalette() { return DefaultUserColors(); }

public slots:
    void OnExplicitlyActivated(bool on);
    void OnImplicitlyActivated(bool on);
    void ToolButtonPressed(OToolBoxButton* button);
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnMaskSelectionChanged(bool on);
    void OnLayerLocksChanged(uint oldFlags, uint newFlags);
    void PickUpBtnToggled(bool on);
    void linearGradientActivated(bool on);
    void circleGradientActivated(bool on);
    void rectGradientActivated(bool on);
    void angleGradientActivated(bool on);
    void OnJobReady(int index);
    void OnJobFinished();

protected:
    void timerEvent(QTimerEvent* event) override;

    // The gradient dialog and its stop editor -------------------------------
    // (defined in GradientDialog.cpp)
public:
    void InitGradientList();
    void LoadGradients();
    void SetUpGradientDialog();
    void SetUserColor(const QColor& color);
    // Clears the stop editor, takes the filters off and deletes the dialog.
    void DestroyGradientDialog();
    // The dialog's and the stop editor's share of eventFilter.
    bool DialogEventFilter(QObject* watched, QEvent* event);
    void SetStopColor(const QColor& color);
    void SyncTypeControls();
    void UpdatePreviews();
    void UpdateEditorBrush();
    void UpdateEditorPreview();
    static QList<QColor> DefaultUserColors();
    void ClearStopEditor();
    void RenumberNodes(QList<ControlNode*> nodes);
    // Shows the zoom on the editor and its label and repaints the bar.
    void ApplyEditorZoom();
    // The bar's width W (the editor view's viewport) and the editor's scene.
    int EditorBarWidth() const;
    QGraphicsScene* EditorScene() const;
    // A node of the stop line at point for the stop at index, wired to the
    // editor's slots.
    ControlNode* AddStopNode(PolylineItem* line, const QPointF& point, int index);
    // Makes the node the one selected node of the editor's scene.
    void SelectStopNode(ControlNode* node);
    // The selected node's stop index, or -1 when it names no stop.
    int SelectedStopIndex();
    // Sets the channel sliders from the colour; the caller keeps them from
    // writing back by clearing the selected node meanwhile.
    void ShowStopChannels(const QColor& color);
    void ReplaceStop(int index, const GradientStop& stop);
    // Gives the selected stop its effective colour with one channel changed.
    void ChangeStopChannel(int value, void (*change)(QColor& color, int value));
    // Gives the selected stop the colour with these flags.
    void GiveStopColor(const QColor& color, bool background, bool foreground);
    // A double-click on the bar: a white stop where it was clicked.
    void AddStopAt(QGraphicsScene* scene, const QPointF& click);
    // A click outside the dialog in pick-up mode: the canvas colour there.
    bool PickCanvasColor(const QPoint& globalPoint);

public slots:
    void setCurrentGradient(const QModelIndex& current, const QModelIndex& previous);
    void newGradient();
    void saveGradients();
    void removeStop();
    void redColorChanged(int value);
    void greenColorChanged(int value);
    void blueColorChanged(int value);
    void opacityChanged(int value);
    void dialogTabChanged(int index);
    void controlNodeSelected(ControlNode* node, bool selected);
    void controlNodePosChanged(ControlNode* node, QPointF position);
    void deleteGradient();
    void BgColorBtnClicked();
    void FgColorBtnClicked();
    void OnUserColorActivated(int index);
    void CopyBtnClicked();
    void DeleteGradient();
    void SaveCurrentBtnClicked();
    void OKBtnClicked();
    void ZoomIn();
    void ZoomOut();
    void NoZoom();
    void DlgAboutToShow();
    void GradientDblClicked(const QModelIndex& index);
    void GradientClicked(const QModelIndex& index);
    void DialogDestroyed();
    void TypeChanged(int type);
    void RepeatCountChanged(int count);
    void DrawOutside(bool on);

public:
    // Members, in the order of the tool's model --------------------------
    QCursor m_pickerCursor;
    QPointer<KeloPopupDialog> m_gradientDialog;
    QPointer<QGraphicsScene> m_canvasScene;
    // 0 linear, 1 circular, 2 rectangular, 3 angle.
    int m_gradientType = 0;
    std::unique_ptr<GradientToolWidgetForm> m_toolWidgetForm;
    std::unique_ptr<Ui::GradientDialogWidget, GradientDialogFormDeleter> m_dialogForm;
    std::unique_ptr<GradientToolbarForm> m_toolBarForm;
    GeometryItem* m_lineItem = nullptr;
    QVector<Gradient> m_gradients;
    int m_currentIndex = -1;
    ControlNode* m_selectedStopNode = nullptr;
    // 1 while "Draw outside" is on, else 0 (repeat count 0 or below) or 2.
    int m_outsideMode = 1;
    QWidget* m_mainWidget = nullptr;
    std::array<QAction*, 4> m_typeActions{};
    double m_editorZoom = 100.0;
    // The document the tool locked; it may go with its view meanwhile.
    QPointer<KLDocumentInterface> m_lockedDocument;
    IDocumentView* m_view = nullptr;
    QWidget* m_toolBar = nullptr;
    QMenu* m_typeMenu = nullptr;
    QWidget* m_toolWidget = nullptr;
    VNActivateActionByMember<GradientPrivate>* m_activateAction = nullptr;
    OToolBoxButton* m_toolButton = nullptr;
    QPointer<OToolBoxWidget> m_toolBox;
    QAbstractItemView* m_gradientListView = nullptr;
    bool m_pickUpMode = false;
    VNCMSTransform m_colorTransform;
    int m_autoscrollTimer = -1;
    QPointF m_pressPoint;
    QPointF m_endPoint;
    QStandardItemModel* m_gradientListModel = nullptr;
    QBrush m_transparencyBrush;
    QBrush m_editorTransparencyBrush;
    double m_editorZoomFactor = 1.0;
    bool m_viewCursorSaved = false;
    QCursor m_savedViewCursor;
    QFutureWatcher<GradientJobResult>* m_jobWatcher = nullptr;
    GradientProgress* m_progressDialog = nullptr;
    int m_progressTimer = -1;
    bool m_idle = true;
    QColor m_userColor;

private:
    Q_DISABLE_COPY(GradientPrivate)

    // The job's end: the watcher's result read as its step, and the tool's
    // words for it.
    static PaintJobStep JobStep(const GradientJobResult& result);
    static PaintJobTexts JobTexts();
    // Gives back the cursor, closes the busy dialog and releases the
    // document lock once the job has ended.
    void EndJob();
    // Sets the type of a type control that was switched on.
    void SwitchType(int type, bool on);

    // One job at a time, committed once into the document and the undo stack
    // of the view it was started on.
    PaintJobCompletion<GradientJobResult> m_job;
    // What the attached scene's view had when it was attached: the handle
    // may show another view by the time the scene goes.
    QPointer<QItemSelectionModel> m_followedSelection;
    QPointer<KLDocumentModel> m_followedModel;
    QPointer<KLDocumentInterface> m_followedDocument;
    // The view whose cursor the tool replaced.
    QPointer<VNDocumentView> m_cursorView;
    // The tool holds the document lock, the view lock and the shortcuts.
    bool m_documentLocked = false;
};
