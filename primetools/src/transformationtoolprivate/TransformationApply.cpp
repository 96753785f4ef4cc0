/*
 * Turns a finished transformation into undoable commands built from the state the capture stored.
 * ApplyTransformation stops the previews, takes the mutex and picks one path by target: selection,
 * path, whole layer or mask, or the part under a selection. The commands are wrapped in ApplyStep
 * and go to the undo stack, or have their redo called directly when there is none. The case under
 * a selection needs up to three commands, cut, paste and move, run in that order inside one macro.
 * It also removes the additional layer or mask that carried the preview.
 */
#include "TransformationWorkObject.h"

#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLPathsListModel.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "PathCommand.h"
#include "PathCommandData.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"

#include <QtCore/QMutexLocker>

#include <memory>

#define TRANSFORMATION_APPLY_LOG_PATH "src/transformationtoolprivate/TransformationThread"

namespace
{
// Modes passed to BlendOn. The values 3 and 64 equal those the capture uses to write pixels back,
// so applying and cancelling treat copied and mask pixels alike; change them together.
constexpr unsigned kApplyOverMode = 0;
constexpr unsigned kApplyCopyMode = 3;
constexpr unsigned kApplyMaskMode = 64;

using ApplyImage = KLDocumentInterface::Image;

// One command with its data, until the stack (or the caller) has run it.
struct ApplyStep
{
    // Owns the command until the stack has taken it. The data pointer beside it is borrowed and
    // serves the direct redo call.
    std::unique_ptr<KeloCommand> command;
    KeloCommandData* data = nullptr;

    template <class Data>
    void Attach(KeloCommand* made, std::unique_ptr<Data> values, const QString& text = QString())
    {
        // The command is owned first, so it isn't leaked if one of the following calls throws.
        command.reset(made);
        if (!text.isEmpty())
            command->setText(text);
        // Read before release(), which leaves values empty.
        data = values.get();
        command->SetCommandData(values.release());
    }
};

// Pushes the step (the stack takes it) or, without a stack, runs its redo.
// A push that throws leaves the command with the step: the stack runs redo
// before it stores a command.
void ApplyRun(KeloUndoStack* stack, ApplyStep& step)
{
    if (stack)
    {
        stack->push(step.command.get());
        step.command.release();
    }
    else
    {
        // Without a stack the command stays with the step and is destroyed together with it.
        step.command->redoExec(step.data);
    }
}

// The part of the image in rect (image coordinates); an empty rectangle gives
// the empty image.
ApplyImage ApplyCopy(const ApplyImage& image, const QRect& rect)
{
    return rect.isEmpty() ? ApplyImage() : image.Copy(rect);
}
} // namespace

bool TransformationThread::WorkObject::ApplyTransformation(const QTransform& transform, KeloUndoStack* stack,
                                                           int subpathIndex)
{
    // Cancelling comes before waiting for the mutex, the same order RestoreSource and
    // EndTransformation keep. m_stopped, set under the mutex, stays set until the next successful
    // BeginTransformation.
    CancelRequests();
    QMutexLocker locker(&m_mutex);
    m_stopped = true;
    if (!m_document)
        return true;
    try
    {
        // The test for m_underSelection must precede the plain layer and mask case, as both accept
        // the same targets. Layer numbers are one above the row in the layer list, so row 0 is
        // layer 1. With no target nothing is applied and the result is still true.
        if (m_target == SelectionTarget)
            ApplySelection(transform, stack);
        else if (m_target == PathTarget)
            ApplyPath(transform, stack, subpathIndex);
        else if ((m_target == LayerTarget || m_target == MaskTarget) && m_underSelection)
            ApplyUnderSelection(transform, stack, unsigned(m_layerIndex + 1));
        else if (m_target == LayerTarget || m_target == MaskTarget)
            ApplyWhole(transform, stack, unsigned(m_layerIndex + 1));
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(TRANSFORMATION_APPLY_LOG_PATH, e);
        // A standard exception becomes a false result, while any other is passed on to the caller.
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(TRANSFORMATION_APPLY_LOG_PATH);
        throw;
    }
    return true;
}

void TransformationThread::WorkObject::ApplySelection(const QTransform& transform, KeloUndoStack* stack)
{
    auto data = std::make_unique<TransformSelectionCommandData>();
    data->SetTransform(transform);
    // The undo side is the selection as captured, not the one the previews have since put into the
    // document.
    data->SetUndoImage(m_source, m_sourcePosition.toPoint());
    ApplyStep step;
    step.Attach(new TransformSelectionCommand(m_document), std::move(data), tr("Transform selection"));
    ApplyRun(stack, step);
}

void TransformationThread::WorkObject::ApplyPath(const QTransform& transform, KeloUndoStack* stack, int subpathIndex)
{
    // Without a path list there is nothing to change, and the caller still gets true.
    if (!m_document->GetPathListModel())
        return;
    // m_path is stored relative to the corner of its bounding box, so a box at (40, 25) turns the
    // stored point (0, 0) back into (40, 25). Working on a copy leaves m_path relative, as
    // RestoreSource adds the same offset itself.
    KLPath path = m_path;
    const QTransform back = QTransform::fromTranslate(m_sourcePosition.x(), m_sourcePosition.y());
    for (auto& part : path)
        TransformPath(part.first, back);
    auto data = std::make_unique<TransformPathCommandData>();
    data->SetPathIndex(m_pathIndex);
    data->SetPath(path);
    // The path handed over is in document coordinates but not yet transformed; the transform
    // travels separately beside it.
    data->SetTransform(transform);
    data->SetSubpathIndex(subpathIndex);
    ApplyStep step;
    step.Attach(new PathCommand(m_document), std::move(data), tr("Transform path"));
    ApplyRun(stack, step);
}

void TransformationThread::WorkObject::ApplyWhole(const QTransform& transform, KeloUndoStack* stack, unsigned layer)
{
    auto data = std::make_unique<TransformCommandData>();
    // The previews have already replaced the document's pixels, so undo has to come from the
    // captured work image. Its position stems from an integer rectangle, so the conversion to int
    // cuts nothing off.
    data->SetUndoLayerImage(layer, m_workImage, QPoint(int(m_sourcePosition.x()), int(m_sourcePosition.y())));
    data->SetTransform(transform);
    // A text layer is previewed by redrawing it through a transform, so its former text
    // transformation is recorded along with the image.
    data->SetOldTransform(m_document->GetTextLayerTransformation(layer).toTransform());
    ApplyStep step;
    step.Attach(new TransformCommand(m_document, m_target != LayerTarget), std::move(data), tr("Transform layer"));
    ApplyRun(stack, step);
}

void TransformationThread::WorkObject::ApplyUnderSelection(const QTransform& transform, KeloUndoStack* stack,
                                                           unsigned layer)
{
    // At this point the layer already has its hole: CaptureUnderSelection cut the pixels out, and
    // the previews moved them about in the additional layer or mask. The commands below record
    // that cut after the fact and then add the paste.
    const bool mask = m_target == MaskTarget;
    const QSize size = m_document->GetSize();
    // The second corner of this QRect is inclusive: a canvas of 800x600 runs to (799, 599).
    const QRect canvas(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
    ApplyStep cut;
    ApplyStep paste;
    ApplyStep move;
    bool toolLocked = false;
    bool removed = false;
    // Can be called again after a failure part of the way: the two flags keep it from unlocking or
    // removing twice.
    auto removeToolLayer = [&] {
        if (toolLocked)
            mask ? m_document->UnlockAdditionalMask(layer) : m_document->UnlockAdditionalLayer(layer);
        toolLocked = false;
        if (!removed)
            mask ? m_document->RemoveAdditionalMask(layer) : m_document->RemoveAdditionalLayer(layer);
        removed = true;
    };
    try
    {
        {
            // Held for the whole block, so the pixels and rectangles read here belong together. It
            // is released at the end of the block, before the additional layer is removed.
            KLDocumentLayerLockerForRead locker(m_document, layer);
            const QRect target = mask ? m_document->GetMaskOffset(layer) : m_document->GetLayerOffset(layer);
            const ApplyImage* pixels = mask ? m_document->GetMaskImage(layer) : m_document->GetLayerImage(layer);
            const ApplyImage current = pixels ? *pixels : ApplyImage();
            bool whiteBackground = false;
            if (mask)
                m_document->GetMaskType(layer, whiteBackground);

            // The cut: the pixels before the cut against the holed ones.
            const QRect cutRect(m_sourcePosition.toPoint(), mask ? m_source.GetSize() : m_workImage.GetSize());
            std::unique_ptr<KLPaintCommandData> cutData;
            if (mask)
                cutData = std::make_unique<LayerMaskPaintCommandData>();
            else
                cutData = std::make_unique<LayerPaintCommandData>();
            cutData->SetUndoGeometry(target);
            cutData->SetRedoGeometry(cutRect);
            // Subtracting the layer's corner converts document to image coordinates: a cut at (50,
            // 40) in a layer at (20, 10) starts at pixel (30, 30). As the hole exists already,
            // these are the pixels after the cut and serve as the redo image.
            ApplyImage region = ApplyCopy(current, cutRect.translated(-target.topLeft()));
            cutData->SetRedoImage(region, region.GetRect());
            if (mask)
            {
                // Copies share tiles until written: the redo image stays.
                ApplyImage restored = region;
                // The captured mask pixels are grey values, so they can't serve as the undo image
                // directly. They are blended in mask mode over the holed region, which rebuilds
                // the mask as it was before the cut.
                BlendOn(m_source, m_source.GetRect(), kApplyMaskMode, restored, restored.GetRect(), 1.0, false);
                cutData->SetUndoImage(restored, restored.GetRect());
            }
            else
            {
                cutData->SetUndoImage(m_source, m_source.GetRect());
            }
            cutData->SetLayerID(layer);
            if (mask)
                cut.Attach(new LayerMaskPaintCommand(m_document, true), std::move(cutData));
            else
                cut.Attach(new LayerPaintCommand(m_document, false), std::move(cutData));

            // The paste: the moved pixels over the holed layer, cut to the
            // canvas.
            mask ? m_document->LockAdditionalMaskForRead(layer) : m_document->LockAdditionalLayerForRead(layer);
            toolLocked = true;
            const ApplyImage* tool = mask ? m_document->GetAdditionalMask(layer) : m_document->GetAdditionalLayer(layer);
            const ApplyImage moved = tool ? *tool : ApplyImage();
            const QRect toolRect =
                mask ? m_document->GetAdditionalMaskRect(layer) : m_document->GetAdditionalLayerRect(layer);
            // A mask takes the whole additional rectangle. A layer takes the bounds found inside
            // the moved image, shifted from image to document coordinates. Either is then cut to
            // the canvas: a mask at (700, 0, 200, 100) on 800x600 leaves (700, 0, 100, 100).
            const QRect pasted = mask ? toolRect & canvas
                                      : KLSelectionMaskHelper::GetSelectionBoundRect(moved)
                                                .translated(toolRect.topLeft()) &
                                            canvas;
            // When nothing lands on the canvas, paste keeps no command, and the loop at the end
            // runs cut and move alone.
            if (!pasted.isEmpty())
            {
                // The part of the holed layer beneath the paste, which is its undo image. It is
                // empty when the paste lands beside the layer.
                const QRect kept = pasted & target;
                const ApplyImage before = ApplyCopy(current, kept.translated(-target.topLeft()));
                ApplyImage after{unsigned(pasted.width()), unsigned(pasted.height())};
                // Filled before the old pixels are copied in, so places outside the existing mask
                // start with the background.
                if (mask && whiteBackground)
                    after.Fill(KLRGBA32i(0xFF000000u));
                // With the layer at (0, 0, 100, 100) and the paste at (50, 50, 100, 100), kept is
                // (50, 50, 50, 50) and lands at (0, 0) of the new image.
                if (!before.IsEmpty())
                    BlendOn(before, before.GetRect(), kApplyCopyMode, after, kept.translated(-pasted.topLeft()), 1.0,
                            false);
                // The source rectangle skips what the canvas cut off: an additional layer starting
                // at x = -30 and pasted from x = 0 is read from its column 30.
                BlendOn(moved, pasted.translated(-toolRect.topLeft()), mask ? kApplyMaskMode : kApplyOverMode, after,
                        after.GetRect(), 1.0, false);
                std::unique_ptr<KLPaintCommandData> pasteData;
                if (mask)
                    pasteData = std::make_unique<LayerMaskPaintCommandData>();
                else
                    pasteData = std::make_unique<LayerPaintCommandData>();
                pasteData->SetUndoGeometry(target);
                pasteData->SetRedoGeometry(pasted);
                pasteData->SetUndoImage(before, before.GetRect());
                pasteData->SetRedoImage(after, after.GetRect());
                pasteData->SetLayerID(layer);
                if (mask)
                    paste.Attach(new LayerMaskPaintCommand(m_document, true), std::move(pasteData));
                else
                    paste.Attach(new LayerPaintCommand(m_document, true), std::move(pasteData));
            }
            mask ? m_document->UnlockAdditionalMask(layer) : m_document->UnlockAdditionalLayer(layer);
            // Cleared at once, or removeToolLayer would unlock a second time.
            toolLocked = false;

            // The selection's move.
            auto moveData = std::make_unique<TransformSelectionCommandData>();
            moveData->SetTransform(transform);
            // Undo puts the selection back where it was captured. These three commands carry no
            // text of their own, as the macro supplies the title.
            moveData->SetUndoImage(m_savedSelection, m_selectionPosition.toPoint());
            move.Attach(new TransformSelectionCommand(m_document), std::move(moveData));
        }
        removeToolLayer();
    }
    catch (...)
    {
        removeToolLayer();
        throw;
    }

    // The source and the saved selection stay until every step has run, so
    // that a failed push can still be cancelled by a restore.
    ApplyStep* steps[] = {&cut, &paste, &move};
    // The macro makes the steps a single entry for undo.
    if (stack)
        stack->beginMacro(mask ? QStringLiteral("Transform mask") : QStringLiteral("Transform layer"));
    try
    {
        // The order matters: the paste was computed over the holed layer, so the cut has to run
        // before it.
        for (ApplyStep* step : steps)
        {
            if (step->command)
                ApplyRun(stack, *step);
        }
    }
    catch (...)
    {
        // The macro is closed on failure too, or later commands would be gathered into it.
        if (stack)
            stack->endMacro();
        throw;
    }
    if (stack)
        stack->endMacro();
    // Reached once the steps have all run; after this the capture can no longer be written back.
    m_workImage = ApplyImage();
    m_savedSelection = ApplyImage();
    m_source = ApplyImage();
}
