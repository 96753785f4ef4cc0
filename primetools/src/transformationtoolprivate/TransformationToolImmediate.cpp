#include "TransformationTool_p.h"

#include "IDocumentView.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLResample.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"
#include "VNDocumentView.h"
#include "CommandHandOver.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QTimer>
#include <QtWidgets/QMainWindow>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace
{
const char* const kImmediateLogPath = "src/transformationtoolprivate/TransformationTool_p";
using ImmediateImage = KLDocumentInterface::Image;

// One flip or rotation.
struct ImmediateOperation
{
    bool mirror;
    bool horizontal; // of a mirror
    double angle;    // of a rotation, clockwise on the screen
};

const ImmediateOperation kImmediateFlipH{true, true, 0.0};
const ImmediateOperation kImmediateFlipV{true, false, 0.0};

ImmediateOperation ImmediateRotation(double angle)
{
    return {false, false, angle};
}

// The operation as a mapping of document points: the mirror about r's
// vertical or horizontal centre line, or the rotation about r's centre. A
// quarter turn of a rectangle whose sides differ in parity would put pixel
// centres on pixel edges; half a pixel up and left brings them back onto
// pixels, so that every pixel lands on exactly one.
QTransform ImmediateDocumentTransform(const ImmediateOperation& operation, const QRect& r)
{
    const QPointF centre = QRectF(r).center();
    QTransform t;
    t.translate(centre.x(), centre.y());
    if (operation.mirror)
        t.scale(operation.horizontal ? -1.0 : 1.0, operation.horizontal ? 1.0 : -1.0);
    else
        t.rotate(operation.angle);
    t.translate(-centre.x(), -centre.y());
    if (!operation.mirror && qAbs(operation.angle) == 90.0 && (r.width() - r.height()) % 2 != 0)
        t = t * QTransform::fromTranslate(-0.5, -0.5);
    return t;
}

// The same for an image covering r: from its pixel coordinates to the
// document's.
QTransform ImmediateImageTransform(const ImmediateOperation& operation, const QRect& r)
{
    return QTransform::fromTranslate(r.x(), r.y()) * ImmediateDocumentTransform(operation, r);
}

// The document index of the one selected layer, or 0 unless exactly one row
// is selected.
uint ImmediateLayerIndex(IDocumentView* view)
{
    VNDocumentView* documentView = view ? view->GetView() : nullptr;
    QItemSelectionModel* selection = documentView ? documentView->GetLayerSelection() : nullptr;
    if (!selection)
        return 0;
    const QModelIndexList indexes = selection->selection().indexes();
    return indexes.size() == 1 ? uint(indexes.first().row() + 1) : 0;
}

// A command with its data, owned until the stack takes it.
struct ImmediateCommand
{
    std::unique_ptr<KeloCommand> command;
    KeloCommandData* data = nullptr;
};

template <class Command, class Data>
ImmediateCommand ImmediateMake(std::unique_ptr<Command> command, std::unique_ptr<Data> data,
                               const QString& text = QString())
{
    ImmediateCommand made;
    if (!text.isEmpty())
        command->setText(text);
    made.data = data.get();
    command->SetCommandData(data.release());
    made.command = std::move(command);
    return made;
}

// The pixels of the layer (at layerRect) within rect, both in document
// coordinates, as a new image. The caller holds the layer's lock, so the
// layer's rectangle is asked for before.
ImmediateImage ImmediateLayerPart(const KLDocumentInterface* document, uint index, const QRect& layerRect,
                                  const QRect& rect)
{
    const ImmediateImage* image = document->GetLayerImage(index);
    return image ? image->Copy(rect.translated(-layerRect.topLeft())) : ImmediateImage();
}

// Puts pixels back into the layer at rect, as they were before the cut.
void ImmediatePutBack(KLDocumentInterface* document, uint index, const ImmediateImage& pixels, const QRect& rect)
{
    const QRect layerRect = document->GetLayerOffset(index);
    {
        KLDocumentLayerLockerForWrite locker(document, index);
        if (ImmediateImage* image = document->GetLayerImage(index))
            BlendOn(pixels, pixels.GetRect(), KLBlendMode::Source, *image, rect.translated(-layerRect.topLeft()), 1.0,
                    false);
    }
    document->LayerDataChangedExternal(index);
    document->Recompose(rect);
}

void ImmediateWarn(const QString& text)
{
    KLMessageBox::Warning(KLMdiArea::MainWindow(), TransformationToolPrivate::tr("Operation error"), text,
                          KLMessageBox::Close, KLMessageBox::Close);
}

// Runs an operation. A std::exception is logged and told once the slot has
// ended its bracket (and lifted its wait cursor); anything else ends the
// bracket at once, is told and thrown on.
void ImmediateGuarded(QObject* tool, const std::function<void()>& operation, const std::function<void()>& endBracket)
{
    try
    {
        operation();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kImmediateLogPath, e);
        QTimer::singleShot(0, tool, [] {
            ImmediateWarn(TransformationToolPrivate::tr("Cannot transform the image. Unexpected error occurred."));
        });
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kImmediateLogPath);
        endBracket();
        ImmediateWarn(
            TransformationToolPrivate::tr("Cannot transform the image. Unexpected error occurred.\nApplication will stop!"));
        throw;
    }
}

// The whole layer, or its mask when the mask is the editing target, through
// one TransformCommand. Sets the tool's centre and transforms.
void ImmediateWholeTarget(KLDocumentInterface* document, IDocumentView* view, uint index,
                          const ImmediateOperation& operation, QPointF& centre, QTransform& oldTransform,
                          QTransform& transform)
{
    KLDocumentModel* model = view->GetView()->GetModel();
    const bool mask = model && model->GetMaskSelected(index - 1);
    const QRect r = mask ? document->GetMaskOffset(index) : document->GetLayerOffset(index);
    ImmediateImage undoImage;
    if (mask)
    {
        // An empty undo image would replace the mask by nothing: no step.
        if (!document->CopyMaskImage(index, undoImage))
        {
            KL_LOG_ERROR(kImmediateLogPath, QStringLiteral("Get mask error."));
            return;
        }
    }
    else
    {
        KLDocumentLayerLockerForRead locker(document, index);
        const KLDocumentInterface* reading = document;
        if (const ImmediateImage* image = reading->GetLayerImage(index))
            undoImage = *image;
    }
    centre = QRectF(r).center();
    oldTransform = document->GetTextLayerTransformation(index).toTransform();
    transform = ImmediateImageTransform(operation, r);

    auto data = std::make_unique<TransformCommandData>();
    data->SetUndoLayerImage(index, undoImage, r.topLeft());
    data->SetTransform(transform);
    data->SetOldTransform(oldTransform);
    ImmediateCommand made = ImmediateMake(std::make_unique<TransformCommand>(document, mask), std::move(data),
                                          TransformationToolPrivate::tr("Transform"));
    HandOverCommand(view->GetHistory(), made.command, made.data);
}

// The selected pixels of the layer moved by the operation about the
// selection's centre, and the selection with them, as the one step
// "Transform layer". A failure after the cut puts the cut pixels back.
void ImmediateSelectedPixels(KLDocumentInterface* document, IDocumentView* view, uint index,
                             const ImmediateOperation& operation)
{
    const QRect layerRect = document->GetLayerOffset(index);
    const QRect selectionRect = document->GetSelectionGeometry();
    const QRect cutRect = layerRect & selectionRect;
    if (cutRect.isEmpty())
        return;
    // The pixels before the cut share their tiles with the layer; they are
    // what undo and a failure put back.
    ImmediateImage original;
    {
        KLDocumentLayerLockerForRead locker(document, index);
        original = ImmediateLayerPart(document, index, layerRect, cutRect);
    }
    const ImmediateImage cut = KLSelectionMaskHelper(document).CutSelectionRGBA32iImage(index);
    // From here on the layer holds a hole.
    KeloUndoStack* stack = view->GetHistory();
    bool macroOpen = false;
    bool holePushed = false;
    try
    {
        ImmediateImage selectionMask;
        {
            KLDocumentSelectionLockerForRead locker(document);
            selectionMask = document->GetSelectionMask();
        }
        std::vector<ImmediateCommand> commands;
        {
            KLDocumentLayerLockerForRead locker(document, index);
            auto hole = std::make_unique<LayerPaintCommandData>();
            hole->SetUndoGeometry(layerRect);
            hole->SetRedoGeometry(QRect(cutRect.topLeft(), cut.GetSize()));
            hole->SetUndoImage(original, QRect());
            hole->SetRedoImage(ImmediateLayerPart(document, index, layerRect, cutRect), QRect());
            hole->SetLayerID(index);
            commands.push_back(ImmediateMake(std::make_unique<LayerPaintCommand>(document, true), std::move(hole)));

            const QTransform moving = ImmediateDocumentTransform(operation, selectionRect);
            const QRect reach = moving.mapRect(QRectF(cutRect)).toAlignedRect();
            ImmediateImage moved(unsigned(reach.width()), unsigned(reach.height()));
            const QTransform pixels = QTransform::fromTranslate(cutRect.x(), cutRect.y()) * moving *
                                      QTransform::fromTranslate(-reach.x(), -reach.y());
            // Flips and quarter and half turns map pixels onto pixels: the
            // bicubic kernel then takes each pixel whole.
            BicubicTransformImage(cut, pixels, moved, QRect());
            const QRect landed = KLSelectionMaskHelper::GetSelectionBoundRect(moved).translated(reach.topLeft()) &
                                 QRect(QPoint(0, 0), document->GetSize());
            // Pixels that land nowhere on the canvas leave only the hole.
            if (!landed.isEmpty())
            {
                ImmediateImage result(unsigned(landed.width()), unsigned(landed.height()));
                const QRect kept = landed & layerRect;
                const ImmediateImage under = ImmediateLayerPart(document, index, layerRect, kept);
                BlendOn(under, under.GetRect(), KLBlendMode::Source, result, kept.translated(-landed.topLeft()), 1.0,
                        false);
                BlendOn(moved, landed.translated(-reach.topLeft()), KLBlendMode::SourceOver, result, result.GetRect(),
                        1.0, false);
                auto paint = std::make_unique<LayerPaintCommandData>();
                paint->SetUndoGeometry(layerRect);
                paint->SetRedoGeometry(landed);
                paint->SetUndoImage(under, QRect());
                paint->SetRedoImage(result, QRect());
                paint->SetLayerID(index);
                commands.push_back(
                    ImmediateMake(std::make_unique<LayerPaintCommand>(document, true), std::move(paint)));
            }
        }
        auto selection = std::make_unique<TransformSelectionCommandData>();
        selection->SetTransform(ImmediateImageTransform(operation, selectionRect));
        selection->SetUndoImage(selectionMask, selectionRect.topLeft());
        commands.push_back(
            ImmediateMake(std::make_unique<TransformSelectionCommand>(document), std::move(selection)));

        if (stack)
        {
            stack->beginMacro(TransformationToolPrivate::tr("Transform layer"));
            macroOpen = true;
        }
        for (ImmediateCommand& made : commands)
        {
            HandOverCommand(stack, made.command, made.data);
            // The hole goes first; once the stack holds it, its undo restores the pixels.
            holePushed = stack != nullptr;
        }
        if (stack)
        {
            macroOpen = false;
            stack->endMacro();
        }
    }
    catch (...)
    {
        // The step is closed and taken back at once; once the stack holds
        // the hole, its undo puts the pixels back, else they are put back
        // here.
        bool restored = false;
        if (macroOpen)
        {
            try
            {
                stack->endMacro();
                stack->undo();
                restored = holePushed;
            }
            catch (...)
            {
                KL_LOG_UNKNOWN_EXCEPTION(kImmediateLogPath);
            }
        }
        if (!restored)
            ImmediatePutBack(document, index, original, cutRect);
        throw;
    }
}

// The selection mask alone mirrored, as the one step "Transform selection".
void ImmediateSelectionFlip(KLDocumentInterface* document, IDocumentView* view, const ImmediateOperation& operation,
                            QTransform& transform)
{
    if (!document->HasSelection())
        return;
    const QRect selectionRect = document->GetSelectionGeometry();
    ImmediateImage mask;
    {
        KLDocumentSelectionLockerForRead locker(document);
        mask = document->GetSelectionMask();
    }
    transform = ImmediateImageTransform(operation, selectionRect);
    auto data = std::make_unique<TransformSelectionCommandData>();
    data->SetUndoImage(mask, selectionRect.topLeft());
    data->SetTransform(transform);
    ImmediateCommand made = ImmediateMake(std::make_unique<TransformSelectionCommand>(document), std::move(data),
                                          TransformationToolPrivate::tr("Transform selection"));
    HandOverCommand(view->GetHistory(), made.command, made.data);
}
// The five layer operations: the single selected layer's selected pixels
// when the document has a selection, else the layer or its mask.
void ImmediateOnLayer(QObject* tool, KLDocumentInterface* document, IDocumentView* view,
                      const ImmediateOperation& operation, QPointF& centre, QTransform& oldTransform,
                      QTransform& transform, const std::function<void()>& endBracket)
{
    const uint index = ImmediateLayerIndex(view);
    if (!document || index == 0)
        return;
    ImmediateGuarded(
        tool,
        [&] {
            if (document->HasSelection())
                ImmediateSelectedPixels(document, view, index, operation);
            else
                ImmediateWholeTarget(document, view, index, operation, centre, oldTransform, transform);
        },
        endBracket);
}
} // namespace

void TransformationToolPrivate::ImmediateFlipHorizontal()
{
    ImmediateOnLayer(this, m_document, m_view, kImmediateFlipH, m_referencePoint, m_oldTransform, m_transform,
                     [this] { EndDocumentLock(); });
}

void TransformationToolPrivate::ImmediateFlipVertical()
{
    ImmediateOnLayer(this, m_document, m_view, kImmediateFlipV, m_referencePoint, m_oldTransform, m_transform,
                     [this] { EndDocumentLock(); });
}

void TransformationToolPrivate::ImmediateRotate180()
{
    ImmediateOnLayer(this, m_document, m_view, ImmediateRotation(180.0), m_referencePoint, m_oldTransform,
                     m_transform, [this] { EndDocumentLock(); });
}

void TransformationToolPrivate::ImmediateRotate90CW()
{
    ImmediateOnLayer(this, m_document, m_view, ImmediateRotation(90.0), m_referencePoint, m_oldTransform,
                     m_transform, [this] { EndDocumentLock(); });
}

void TransformationToolPrivate::ImmediateRotate90CCW()
{
    ImmediateOnLayer(this, m_document, m_view, ImmediateRotation(-90.0), m_referencePoint, m_oldTransform,
                     m_transform, [this] { EndDocumentLock(); });
}

void TransformationToolPrivate::ImmediateFlipHorizontalSelection()
{
    if (!m_document)
        return;
    ImmediateGuarded(
        this, [this] { ImmediateSelectionFlip(m_document, m_view, kImmediateFlipH, m_transform); },
        [this] { EndDocumentLock(); });
}

void TransformationToolPrivate::ImmediateFlipVerticalSelection()
{
    if (!m_document)
        return;
    ImmediateGuarded(
        this, [this] { ImmediateSelectionFlip(m_document, m_view, kImmediateFlipV, m_transform); },
        [this] { EndDocumentLock(); });
}
