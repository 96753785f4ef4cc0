#pragma once
// The common base of the brush-driven tools: the tool's brush list and its
// presets, the brush tool bar, panel and popup, the painter that runs a
// stroke on its worker, the airbrush repeat and the brush shortcuts. A mouse
// stroke (or a path stroke) becomes dabs in a tool layer of the document
// and, once the worker is done, one undoable change of the layer or its
// mask. The subclass says what a dab does through the trace processor and
// the paint function it makes, and prepares them before every stroke.
//
// A stroke ends on the document, view, layer and target it began on, even
// when the active view changes or the document closes meanwhile.

#include "VNUserInteractionTool.h"

#include "KLImage"

#include <QtCore/QItemSelection>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QUuid>
#include <QtGui/QCursor>
#include <QtGui/QKeySequence>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <array>

class IBrush;
class KLDocumentInterface;
class KLShortcut;
class QAction;
class QTimer;
class SelectBrushWidget;
class VNBrushPainter;
class VNBrushPresetManager;
class VNBrushToolbarWidget;
class VNBrushTraceProcessor;
class VNDocumentView;
template <class T>
class QFutureWatcher;

class VNBrushToolGeneral : public VNUserInteractionTool
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    VNBrushToolGeneral(const QString& uid, const QString& name, const QString& iconPath, const QString& caption,
                       const QString& presetFileName);
    ~VNBrushToolGeneral() override;

    void Initialize() override;
    // Only while no stroke runs.
    bool CanActivate() override;
    void MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons) override;
    void MouseDoubleClick(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    // The brush cursor where the target can be painted, else the forbidden one.
    void UpdateCursor(const QPointF& scenePos) override;
    void OnActivationChanged(bool activated) override;
    void OnViewAttached(VNDocumentView* view) override;
    // A stroke still running is finished first.
    void OnViewDetached(VNDocumentView* view) override;

    // The tool's picture; empty in the base.
    virtual QPixmap GetIcon();
    // Paints the current brush along the path (image pixels).
    virtual void StrokePath(const QPainterPath& path);
    virtual VNBrushToolbarWidget* CreateToolbar();
    virtual QWidget* CreateBrushPanel();
    virtual QKeySequence GetShortcut();
    // The outline cursor of a brush shape (a pool thread).
    virtual QCursor MakeCursor(const QPainterPath& shape, double scale, const QSize& maxSize);
    virtual void OnBrushChanged(IBrush* brush);
    // A single selected layer, not locked for image pixels or completely,
    // that is a raster layer or has its mask selected.
    virtual bool CanPaint();
    // False refuses the stroke.
    virtual bool PrepareStroke(const QPointF& imagePos);
    virtual void OnStrokeFinished();
    virtual VNBrushTraceProcessor* CreateTraceProcessor();
    virtual void ReleasePaintFunction();
    // The rectangle the stroke painted; empty in the base.
    virtual QRect GetDirtyRect();
    // Turns the stroke in the tool layer into the layer's pixels and pushes
    // the undo step.
    virtual void CommitStroke(bool toMask, int layerIndex, bool applyOnFirstRedo);

    QString GetCaption() const;
    VNBrushToolbarWidget* GetToolbar() const;
    QWidget* GetBrushPanel() const;
    // The working brushes and their preset ids, in list order.
    const QList<IBrush*>& GetBrushList() const { return brushes; }
    const QList<QUuid>& GetPresetIds() const { return presetIds; }
    // Position of the current brush in the list; -1 when none.
    int GetCurrentBrushIndex() const;
    // 1 <= index < count makes that brush current; other values change nothing.
    void SelectBrushByIndex(int index);
    bool IsMaskSelected() const;
    void UpdateBrushCursor();
    void PushPaintCommand(const QRect& redoGeometry, const QRect& undoGeometry, const Image& undoImage,
                          const QRect& undoImageRect, const Image& redoImage, const QRect& redoImageRect,
                          int layerIndex, bool applyOnFirstRedo);
    void PushMaskPaintCommand(const QRect& redoGeometry, const QRect& undoGeometry, const Image& undoImage,
                              const QRect& undoImageRect, const Image& redoImage, const QRect& redoImageRect,
                              int layerIndex, bool applyOnFirstRedo);
    // Waits for the painter, deletes it and releases the paint function.
    void ReleasePainter();
    void MakeBrushFromImage(const QImage& image);

protected:
    // The document of the bound view; null without one.
    KLDocumentInterface* CurrentDocument() const;
    // The document of the running stroke (of the bound view while idle).
    KLDocumentInterface* StrokeDocument() const;

private slots:
    void OnCurrentBrushChanged(IBrush* brush);
    void OnViewScale(double scale);
    void OnCursorReady(int index);
    void OnCursorFinished();
    void OnPaintComplete();
    void OnErrorPaint(QString reason);
    void OnAirbrush();
    void OnLocksChanged(uint layerIndex, uint lockFlags);
    void OnMaskSelected(bool selected);
    void OnLayerSelected(bool selected);
    void OnLayerSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnSavePreset();
    void OnImportBrushFromFile(QString path);
    void OnNewBrush(const IBrush* brush);
    void OnImportBrushFromDocument();
    void OnImportBrushFromClipboard();
    void OnDeleteBrush();

private:
    Q_DISABLE_COPY(VNBrushToolGeneral)

    // What a stroke was started on; it ends there.
    struct Stroke
    {
        QPointer<KLDocumentInterface> document;
        QPointer<VNDocumentView> view;
        int layer = -1;
        bool toMask = false;
        bool locked = false;    // the tool took the document's lock
        bool abandoned = false; // the document closes: nothing is committed
        QMetaObject::Connection closing;
    };

    VNDocumentView* StrokeView() const;
    bool MaskSelectedAt(VNDocumentView* view, int layerIndex) const;
    void FillBrushList();
    void CreatePainter(QObject* parent);
    void BeginStroke(KLDocumentInterface* document, int layerIndex, bool toMask);
    void StopAirbrush();
    // Finishes a running stroke now (its worker is waited for).
    void FinishRunningStroke(bool commit);
    void CreateBrushShortcuts();
    void ReleaseBrushShortcuts();
    void ShowPaintingError(const QString& reason);
    template <class Data, class Command>
    void PushCommand(const QString& text, const QRect& redoGeometry, const QRect& undoGeometry,
                     const Image& undoImage, const QRect& undoImageRect, const Image& redoImage,
                     const QRect& redoImageRect, int layerIndex, bool applyOnFirstRedo);

    QAction* toolAction = nullptr;
    VNBrushToolbarWidget* toolbar = nullptr;
    QWidget* brushPanel = nullptr;
    VNBrushPresetManager* presetManager = nullptr;
    SelectBrushWidget* brushPopup = nullptr;
    VNBrushPainter* painter = nullptr;
    QTimer* airbrushTimer = nullptr;
    QList<IBrush*> brushes;
    QList<QUuid> presetIds;
    int strokeState = 0;
    QFutureWatcher<QCursor>* cursorWatcher = nullptr;
    // Next, previous, last, first, increase, shrink, increase 25 %, shrink 25 %.
    std::array<KLShortcut*, 8> brushShortcuts{};
    QCursor brushCursor;
    bool cursorOutdated = false;
    bool cursorJobRunning = false;
    QSize maxCursorSize = QSize(2048, 1536);
    QString caption;
    QString iconPath;
    QPointF lastPoint;
    QString presetFileName;
    QCursor targetCursor;
    QCursor smallCursor;
    Stroke stroke;
};
