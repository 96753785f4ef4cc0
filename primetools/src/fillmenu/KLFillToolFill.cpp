// Filling the selected layer or mask: the target rectangle grows to the
// canvas (or stays the layer's own under the transparency lock) and shrinks
// to the selection; the pool computes the new pixels of that rectangle and
// one paint command writes them.
#include "KLFillToolOperations.h"

#include "IDocumentView.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLUndefinedOperationProgress.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"

#include <QtGui/QPainterPath>
#include <QtWidgets/QMainWindow>

#include <memory>

namespace
{
constexpr unsigned kFillMenuModeSource = 3;
constexpr unsigned kFillMenuModeSourceIn = 5;
constexpr unsigned kFillMenuModeDestinationIn = 6;
constexpr unsigned kFillMenuModeLuminance = 64;
constexpr quint32 kFillMenuOpaqueBlack = 0xFF000000u;

KLFillTool::ProcessHook& FillMenuProcessHook()
{
    static KLFillTool::ProcessHook hook;
    return hook;
}

KLFillTool::RecordHook& FillMenuRecordHook()
{
    static KLFillTool::RecordHook hook;
    return hook;
}

QPainterPath FillMenuWholeRect(const QSize& size)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
    return path;
}

// The brush laid over an image of the size in source mode. A solid colour
// that is opaque or wholly transparent is one value in every pixel, so the
// image shares a few filled tiles instead of painting each one.
KLFillImage FillMenuBrushImage(const QSize& size, const QBrush& brush)
{
    KLFillImage fill(unsigned(size.width()), unsigned(size.height()));
    const QRgb colour = brush.color().rgba();
    if (brush.style() == Qt::SolidPattern && (qAlpha(colour) == 255 || qAlpha(colour) == 0))
    {
        fill.Fill(KLRGBA32i(qAlpha(colour) == 255 ? quint32(colour) : 0u));
        return fill;
    }
    ::FillPath(fill, int(kFillMenuModeSource), FillMenuWholeRect(size), brush);
    return fill;
}

// The item's old pixels of a (in item coordinates). Where a covers the whole
// item, or nothing of it, the copy shares the item's tiles: they are only
// read, and a tile is duplicated when someone writes it.
KLFillImage FillMenuOldPixels(const KLFillImage& item, const QRect& a)
{
    return a.isEmpty() || a == item.GetRect() ? item : item.Copy(a);
}

// The target's starting pixels: the old ones in their place over an image of
// the target's size that starts at background. When the old pixels cover the
// whole target they are that image, tiles shared.
KLFillImage FillMenuStart(const KLFillImage& old, const QRect& a, const QRect& t, quint32 background)
{
    if (!a.isEmpty() && a == t)
        return old;
    KLFillImage result(unsigned(t.width()), unsigned(t.height()));
    if (background != 0)
        result.Fill(KLRGBA32i(background));
    BlendOn(old, old.GetRect(), kFillMenuModeSource, result, a.translated(-t.topLeft()), 1.0, false);
    return result;
}

// Where the fill reaches and what it starts from, read on the GUI thread.
struct FillMenuTarget
{
    QRect canvas;
    QRect item;
    bool selected = false;
    QRect selectionRect;
    KLFillImage selectionMask;
};

FillMenuTarget FillMenuReadTarget(KLDocumentInterface* document, const QRect& item)
{
    FillMenuTarget target;
    target.canvas = QRect(QPoint(0, 0), document->GetSize());
    target.item = item;
    const KLDocumentSelectionLockerForRead locker(document);
    target.selected = document->HasSelection();
    target.selectionMask = document->GetSelectionMask();
    if (target.selected)
        target.selectionRect = document->GetSelectionGeometry();
    return target;
}

// Fills the rectangles of the operation: T from the start area grown by D and
// cut to the selection, S, A and D.
void FillMenuPlace(KLFillToolFillData& data, const FillMenuTarget& target, const QRect& start)
{
    data.D = target.item;
    data.T = start | target.item;
    if (target.selected)
    {
        data.T &= target.selectionRect;
        data.S = target.selectionRect;
    }
    data.A = data.T & data.D;
    data.selection = target.selectionMask;
}

// Runs the operation's processing behind the progress dialog and shows the
// failure message when it threw. True when it succeeded.
template <class Operation>
bool FillMenuRun(Operation& operation, const QString& label, QWidget* messageParent, const QString& failure)
{
    {
        KLUndefinedOperationProgressTemplate<Operation> progress(&operation, KLMdiArea::MainWindow());
        progress.SetProgressLabel(label);
        progress.Execute();
    }
    if (!operation.failed)
        return true;
    KLMessageBox::Critical(messageParent, QCoreApplication::translate("KLFillTool", "Operation error"), failure,
                           KLMessageBox::Close, KLMessageBox::Close);
    return false;
}
} // namespace

void KLFillTool::SetProcessHook(const ProcessHook& hook)
{
    FillMenuProcessHook() = hook;
}

void KLFillTool::SetRecordHook(const RecordHook& hook)
{
    FillMenuRecordHook() = hook;
}

void KLFillToolHooks::BeforeProcess()
{
    if (FillMenuProcessHook())
        FillMenuProcessHook()();
}

void KLFillToolHooks::BeforeRecord(const QString& text)
{
    if (FillMenuRecordHook())
        FillMenuRecordHook()(text);
}

// Builds the paint command for the processed operation and records it: on
// the view's stack, or applied at once without one. What was built is freed
// when building throws.
template <class Data, class Command>
static void FillMenuRecord(KLDocumentInterface* document, KeloUndoStack* stack, const KLFillToolFillData& operation,
                       unsigned layerIndex, const QString& text)
{
    KLFillToolHooks::BeforeRecord(text);
    auto data = std::make_unique<Data>();
    data->SetUndoImage(operation.image, QRect());
    data->SetUndoGeometry(operation.D);
    data->SetRedoImage(operation.selection, QRect());
    data->SetRedoGeometry(operation.T);
    data->SetLayerID(layerIndex);
    auto command = std::make_unique<Command>(document, true);
    command->SetCommandData(data.release());
    command->setText(text);
    if (stack)
    {
        stack->push(command.release());
        return;
    }
    command->redo();
}

void KLFillTool::FillLayer(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex)
{
    FillLayerLabelled(brush, mode, opacity, layerIndex, tr("Fill layer"), tr("Fill layer:"));
}

void KLFillTool::FillLayer(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex,
                           const QString& text)
{
    FillLayerLabelled(brush, mode, opacity, layerIndex, text, tr("Fill a layer:"));
}

void KLFillTool::FillLayerLabelled(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex,
                                   const QString& text, const QString& label)
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    RunOnce([&] {
        LayerFillCustomOperation operation;
        operation.brush = brush;
        operation.mode = mode;
        operation.opacity = opacity;
        operation.flag = document->GetLockFlags(layerIndex) & 1u;
        const FillMenuTarget target = FillMenuReadTarget(document, document->GetLayerOffset(layerIndex));
        FillMenuPlace(operation, target, operation.flag ? target.item : target.canvas);
        if (operation.T.isEmpty())
            return;
        {
            KLDocumentLayerLockerForRead locker(document, layerIndex);
            const KLFillImage* image = document->GetLayerImage(layerIndex);
            if (!image)
                return;
            operation.image = *image;
        }
        if (!FillMenuRun(operation, label, KLMdiArea::MainWindow(),
                     tr("Cannot fill pixels. Unexpected error occurred.")))
            return;
        FillMenuRecord<LayerPaintCommandData, LayerPaintCommand>(document, GetHistory(), operation, layerIndex, text);
    });
}

void KLFillTool::FillMask(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex)
{
    FillMask(brush, mode, opacity, layerIndex, tr("Fill mask"));
}

void KLFillTool::FillMask(const QBrush& brush, unsigned, double opacity, unsigned layerIndex, const QString& text)
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    RunOnce([&] {
        MaskFillCustomOperation operation;
        operation.brush = brush;
        operation.opacity = opacity;
        document->GetMaskType(layerIndex, operation.flag);
        const FillMenuTarget target = FillMenuReadTarget(document, document->GetMaskOffset(layerIndex));
        FillMenuPlace(operation, target, target.canvas);
        if (operation.T.isEmpty())
            return;
        {
            KLDocumentLayerLockerForRead locker(document, layerIndex);
            const KLFillImage* image = document->GetMaskImage(layerIndex);
            if (!image)
                return;
            operation.image = *image;
        }
        if (!FillMenuRun(operation, tr("Fill mask:"), KLMdiArea::MainWindow(),
                     tr("Cannot fill mask pixels. Unexpected error occurred.")))
            return;
        FillMenuRecord<LayerMaskPaintCommandData, LayerMaskPaintCommand>(document, GetHistory(), operation, layerIndex,
                                                                     text);
    });
}

void KLFillTool::LayerFillCustomOperation::Process()
{
    try
    {
        KLFillToolHooks::BeforeProcess();
        const KLFillImage fill = FillMenuBrushImage(T.size(), brush);
        const KLFillImage old = FillMenuOldPixels(image, A.translated(-D.topLeft()));
        KLFillImage result = FillMenuStart(old, A, T, 0u);
        if (!S.isEmpty())
            BlendMaskOn(fill, fill.GetRect(), mode, result, result.GetRect(), opacity, selection,
                        result.GetRect().translated(T.left() - S.left(), T.top() - S.top()), false, flag);
        else
            BlendOn(fill, fill.GetRect(), mode, result, result.GetRect(), opacity, flag);
        image = old;
        selection = result;
    }
    catch (...)
    {
        failed = true;
    }
}

void KLFillTool::MaskFillCustomOperation::Process()
{
    try
    {
        KLFillToolHooks::BeforeProcess();
        const QSize size = T.size();
        KLFillImage coverage(unsigned(size.width()), unsigned(size.height()));
        coverage.Fill(KLRGBA32i(kFillMenuOpaqueBlack));
        if (!S.isEmpty())
            BlendOn(selection, T.translated(-S.topLeft()), kFillMenuModeDestinationIn, coverage, coverage.GetRect(), 1.0,
                    false);
        ::FillPath(coverage, int(kFillMenuModeSourceIn), FillMenuWholeRect(size), brush);
        const KLFillImage old = FillMenuOldPixels(image, A.translated(-D.topLeft()));
        KLFillImage result = FillMenuStart(old, A, T, flag ? kFillMenuOpaqueBlack : 0u);
        BlendOn(coverage, coverage.GetRect(), kFillMenuModeLuminance, result, result.GetRect(), opacity, false);
        image = old;
        selection = result;
    }
    catch (...)
    {
        failed = true;
    }
}
