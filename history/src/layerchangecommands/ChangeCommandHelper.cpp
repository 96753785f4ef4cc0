/*
 * Builds the undo commands for layer, text, crop and merge operations. The usual path checks the
 * arguments, reads the present state of the document into a data object, attaches it to a command
 * with HelperBuild and passes the command on through HelperHandOver, which pushes it or, without a
 * stack, runs it once. Operations made of two commands are held together by a HelperMacro. All
 * state must be read before the first command runs, since the commands change the very layers
 * being recorded. HelperPassing and HelperAnswering decide what a failure becomes: the first
 * throws it on, the second turns a std::exception into false.
 */
#include "ChangeCommandHelper.h"

#include "CropCommand.h"
#include "CropCommandData.h"
#include "KLColorTransformBase.h"
#include "KLComposeHelper.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLImageHelper.h"
#include "KLLayerOpsSupport.h"
#include "KLLog.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "LayerRemoveCommand.h"
#include "LayerRemoveCommandData.h"
#include "MergeCommand.h"
#include "MergeCommandData.h"
#include "NewLayerCommand.h"
#include "NewLayerData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "TextLayerChangeCommand.h"
#include "TextLayerChangeCommandData.h"
#include "VNAdjustment.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace
{
const char* const kHelperPath = "src\\layerchangecommands\\changecommandhelper";

using HelperImage = KLDocumentInterface::Image;
using HelperCommand = std::unique_ptr<KeloCommand>;

// Inside a catch block: logs the exception in flight.
void HelperLogCurrent()
{
    try
    {
        // Throws the current exception again only to sort it by type in the handlers below.
        // Outside a catch block there is nothing to rethrow and the program would terminate.
        throw;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kHelperPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kHelperPath);
    }
}

// Runs body: a std::exception is logged and answered with false, anything
// else is logged and thrown on. What body built and did not hand over is
// deleted by its owners while the exception passes.
template <class Body>
bool HelperAnswering(Body body)
{
    try
    {
        return body();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kHelperPath, e);
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kHelperPath);
        throw;
    }
}

// Runs body: whatever it throws is logged and thrown on.
template <class Body>
bool HelperPassing(Body body)
{
    try
    {
        return body();
    }
    catch (...)
    {
        HelperLogCurrent();
        throw;
    }
}

// A macro opened on the stack, if there is one, and closed on every way out:
// an open macro would hold every later undo.
class HelperMacro
{
public:
    // When beginMacro throws, the constructor has not finished and the destructor does not run, so
    // endMacro is not called for a macro that was never opened.
    HelperMacro(KeloUndoStack* stack, const QString& text)
        : m_stack(stack)
    {
        if (m_stack)
            m_stack->beginMacro(text);
    }
    ~HelperMacro()
    {
        if (!m_stack)
            return;
        // Destructors are noexcept by default, and this one may also run while another exception
        // unwinds the stack. Letting endMacro's exception out would end the program, so it is only
        // logged.
        try
        {
            m_stack->endMacro();
        }
        catch (...)
        {
            KL_LOG_UNKNOWN_EXCEPTION(kHelperPath);
        }
    }
    // A copy would close the same macro a second time.
    HelperMacro(const HelperMacro&) = delete;
    HelperMacro& operator=(const HelperMacro&) = delete;

private:
    KeloUndoStack* m_stack;
};

// The wait cursor, restored on every way out.
class HelperWaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; copying is
    // deleted below to keep that balance.
    HelperWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~HelperWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    HelperWaitCursor(const HelperWaitCursor&) = delete;
    HelperWaitCursor& operator=(const HelperWaitCursor&) = delete;
};

// command with data attached and text set; the command owns the data.
template <class Command>
HelperCommand HelperBuild(std::unique_ptr<Command> command, std::unique_ptr<KeloCommandData> data,
                          const QString& text = QString())
{
    // Commands that run inside a macro can leave text out, as the merge does, because the macro
    // carries the text of the whole step.
    if (!text.isEmpty())
        command->setText(text);
    // The data now belongs to the command. A caller that still needs it for HelperHandOver must
    // take the raw pointer before this call, and may use it only while the command lives.
    command->SetCommandData(data.release());
    return HelperCommand(command.release());
}

// Pushes command, or without a stack runs its redo once; the command stays
// with its owner when the push or the redo throws, and is deleted after a
// run without stack.
void HelperHandOver(KeloUndoStack* stack, HelperCommand& command, KeloCommandData* data)
{
    if (stack)
    {
        // Ownership is given up only after push has returned, so the command has one owner at
        // every moment. Afterwards command is null, and a later reset by the caller does nothing.
        stack->push(command.get());
        command.release();
        return;
    }
    // data must be the object already attached to command. It is used only on this path; with a
    // stack the argument is ignored.
    command->redoExec(data);
}

// Whether index names a layer of document other than the composite.
bool HelperIsLayer(const KLDocumentInterface* document, unsigned int index)
{
    // Index 0 is the composite. With three layers counted, 1 and 2 pass while 0 and 3 are refused.
    return document && index > 0 && index < document->GetLayersCount();
}

// A copy of the layer's image (shared tiles), or an empty image.
HelperImage HelperLayerImage(const KLDocumentInterface* document, unsigned int index)
{
    const HelperImage* image = document->GetLayerImage(index);
    return image ? *image : HelperImage();
}

HelperImage HelperMaskImage(const KLDocumentInterface* document, unsigned int index)
{
    const HelperImage* image = document->GetMaskImage(index);
    return image ? *image : HelperImage();
}

// The layer at index read into the new-layer data of its kind (null for an
// adjustment layer whose adjustment cannot be read, or an unknown kind, which
// sets unknownKind). The caller holds the layer's read lock.
std::unique_ptr<NewLayerData> HelperReadLayer(KLDocumentInterface* document, unsigned int index,
                                              const KLColorTransformBase* transform, int& unknownKind)
{
    // Stays -1 for an adjustment layer that cannot be read, which lets the caller tell that case
    // from an unknown kind although both return null.
    unknownKind = -1;
    std::unique_ptr<NewLayerData> data;
    const int kind = document->GetLayerType(index);
    switch (kind)
    {
    case KLDocumentInterface::RasterLayer:
    {
        auto raster = std::make_unique<NewRasterLayerData>();
        HelperImage image = HelperLayerImage(document, index);
        if (transform && !image.IsEmpty())
        {
            // The image shares its tiles with the source layer and the transform works in place,
            // so without the clone it would recolour the layer being copied. An empty image is not
            // transformed at all.
            image = image.Clone();
            (*transform)(image);
        }
        raster->SetRaster(image);
        raster->SetRasterPos(document->GetLayerOffset(index).topLeft());
        data = std::move(raster);
        break;
    }
    case KLDocumentInterface::TextLayer:
    {
        auto text = std::make_unique<NewTextLayerData>();
        // The colour transform touches raster pixels only: the brush is copied as it is. The
        // position comes from the text layer's own offset, not from the layer rectangle used for
        // raster layers.
        text->SetText(document->GetLayerText(index));
        text->SetBrush(document->GetLayerBrush(index));
        text->SetFont(document->GetLayerFont(index));
        text->SetBend(document->GetTextLayerBend(index));
        text->SetHDistortion(document->GetTextLayerHDistortion(index));
        text->SetVDistortion(document->GetTextLayerVDistortion(index));
        text->SetOrientation(document->GetTextLayerOrientation(index));
        text->SetStyle(document->GetTextLayerStyle(index));
        text->SetRenderMode(document->GetTextLayerRenderMode(index));
        text->SetTransformation(document->GetTextLayerTransformation(index));
        text->SetPosition(document->GetTextLayerOffset(index));
        data = std::move(text);
        break;
    }
    case KLDocumentInterface::AdjustmentLayer:
    {
        VNAdjustment* adjustment = nullptr;
        QString uid;
        if (!document->GetAdjustment(index, adjustment) || !adjustment || !document->GetAdjustmentUID(index, uid))
            return nullptr;
        auto adjustmentData = std::make_unique<NewAdjustmentLayerData>();
        // The new layer gets the adjustment's identifier and a copy of the parameters stored under
        // the source layer's session key, not the key itself.
        adjustmentData->SetAdjustmentID(adjustment->GetAdjustmentUID());
        adjustmentData->SetParams(adjustment->GetSessionData(uid));
        data = std::move(adjustmentData);
        break;
    }
    default:
        unknownKind = kind;
        return nullptr;
    }
    return data;
}

// The common part of a copied layer: its locks and mask, with the name,
// opacity and blend mode the caller gives.
void HelperReadCommon(KLDocumentInterface* document, unsigned int index, NewLayerData& data, const QString& name,
                      double opacity, unsigned int blendMode)
{
    // The source index is only provisional here: HelperDuplicate replaces it with the destination
    // index once the reading is done.
    data.SetLayerID(index);
    data.SetName(name);
    data.SetOpacity(opacity);
    data.SetBlendMode(blendMode);
    data.SetLocks(document->GetLockFlags(index));
    data.SetMaskCreated(document->HasMask(index));
    // Without a mask the mask fields keep the defaults of the data object; only the created flag
    // is written, as false.
    if (!document->HasMask(index))
        return;
    data.SetMaskLinked(document->GetMaskLinked(index));
    data.SetMaskEnabled(document->GetMaskEnabled(index));
    data.SetMask(HelperMaskImage(document, index));
    data.SetMaskPos(document->GetMaskOffset(index).topLeft());
    bool maskType = false;
    // The type is passed on only when the document can tell it, so the initial false is never
    // stored as if it had been read.
    if (document->GetMaskType(index, maskType))
        data.SetMaskType(maskType);
}

// The duplicate of both factories: the layer at sourceIndex of source read
// into a new layer at destinationIndex of destination.
bool HelperDuplicate(KLDocumentInterface* source, unsigned int sourceIndex, KLDocumentModel* destination,
                     unsigned int destinationIndex, const QString& name, double opacity, unsigned int blendMode,
                     QItemSelectionModel* selection, KeloUndoStack* stack, const KLColorTransformBase* transform,
                     bool throwUnknownKind)
{
    // Works in two guarded steps. The first reads the source under its read lock, which ends with
    // that step; the second builds the command and hands it over without the lock. A
    // std::exception in either gives false.
    int unknownKind = -1;
    std::unique_ptr<NewLayerData> data;
    const bool read = HelperAnswering([&] {
        KLDocumentLayerLockerForRead locker(source, sourceIndex);
        data = HelperReadLayer(source, sourceIndex, transform, unknownKind);
        if (data)
            HelperReadCommon(source, sourceIndex, *data, name, opacity, blendMode);
        // True here means only that nothing was thrown. Missing data and an unknown kind are
        // sorted out below.
        return true;
    });
    if (!read)
        return false;
    // Thrown outside HelperAnswering on purpose of control flow: inside it, this
    // std::runtime_error would be caught and turned into false instead of reaching the caller.
    if (unknownKind >= 0 && throwUnknownKind)
    {
        const QString message = QStringLiteral("Error layer type passed. Type = %1").arg(unknownKind);
        KL_LOG_ERROR(kHelperPath, message);
        throw std::runtime_error(message.toStdString());
    }
    if (!data)
        return false;
    data->SetLayerID(destinationIndex);
    return HelperAnswering([&] {
        // Taken before data.release() empties the pointer; the run without a stack needs it.
        KeloCommandData* raw = data.get();
        HelperCommand command = HelperBuild(std::make_unique<NewLayerCommand>(destination, selection, true),
                                            std::unique_ptr<KeloCommandData>(data.release()),
                                            QCoreApplication::translate("ChangeCommandHelper", "Duplicate layer"));
        HelperHandOver(stack, command, raw);
        return true;
    });
}

// The removal of the layers listed, in ascending order, with its data.
HelperCommand HelperRemoval(KLDocumentInterface* document, QItemSelectionModel* selection,
                            const QList<unsigned int>& ascending, KeloCommandData*& data, const QString& text = QString())
{
    // The layers are recorded while they are still in the document, so this must be called before
    // any command of the same operation runs.
    auto removal = std::make_unique<LayerRemoveCommandData>(selection);
    for (unsigned int index : ascending)
        removal->AddLayerInfo(index, document);
    // Handed out for HelperHandOver only. The returned command owns the object, and the pointer
    // ends with it.
    data = removal.get();
    return HelperBuild(std::make_unique<LayerRemoveCommand>(document, true), std::move(removal), text);
}
} // namespace

bool ChangeCommandHelper::MakeChangeTextLayerCommand(KeloUndoStack* stack, KLDocumentInterface* document,
                                                     unsigned int index, const QString& text)
{
    // Without a stack there is nothing to record, which counts as success. A missing document is
    // logged and also answered with true, so this method never returns false: it returns true or
    // throws.
    if (!stack)
        return true;
    if (!document)
    {
        KLLayerOps::LogError(kHelperPath, QStringLiteral("Wrong document."));
        return true;
    }
    return HelperPassing([&] {
        // Only the undo side is filled, from the layer as it is now. The call must therefore come
        // before the text layer is changed, or the new values would be recorded as the old ones.
        auto data = std::make_unique<TextLayerChangeCommandData>();
        data->SetLayerID(index);
        data->SetUndoBend(document->GetTextLayerBend(index));
        data->SetUndoBrush(document->GetLayerBrush(index));
        data->SetUndoFont(document->GetLayerFont(index));
        data->SetUndoHDistortion(document->GetTextLayerHDistortion(index));
        data->SetUndoOrientation(document->GetTextLayerOrientation(index));
        data->SetUndoPosition(document->GetTextLayerOffset(index));
        data->SetUndoRenderMode(document->GetTextLayerRenderMode(index));
        data->SetUndoStyle(document->GetTextLayerStyle(index));
        data->SetUndoText(document->GetLayerText(index));
        data->SetUndoTransformation(document->GetTextLayerTransformation(index));
        data->SetUndoVDistortion(document->GetTextLayerVDistortion(index));
        HelperCommand command = HelperBuild(std::make_unique<TextLayerChangeCommand>(document), std::move(data), text);
        stack->pushDelayed(command.get());
        // Released after pushDelayed has returned, as in HelperHandOver, so a throwing push still
        // leaves the command with an owner that deletes it.
        command.release();
        return true;
    });
}

bool ChangeCommandHelper::MakeCropCommand(KLDocumentInterface* document, const QString& text,
                                          const QTransform& transform, const QSize& size, bool keepOutside,
                                          bool smooth, KeloUndoStack* stack)
{
    // Both sides must lie between 1 and the largest document dimension. A crop to the present size
    // with an identity transform would change nothing and is refused as well, before the wait
    // cursor appears.
    const int largest = int(KLDocumentInterface::MAX_DOC_DIMENSION);
    if (!document || size.width() < 1 || size.height() < 1 || size.width() > largest || size.height() > largest ||
        (size == document->GetSize() && transform.type() == QTransform::TxNone))
        return false;
    HelperWaitCursor cursor;
    return HelperPassing([&] {
        auto data = std::make_unique<CropCommandData>();
        data->SetUndoCanvasSize(document->GetSize());
        data->SetRedoData(transform, size, keepOutside, smooth);
        // Starts at 1, as the composite at 0 has no undo data of its own here.
        for (unsigned int index = 1; index < document->GetLayersCount(); ++index)
        {
            bool hasMask = false;
            int kind = -1;
            HelperImage mask;
            HelperImage image;
            {
                // Each layer is locked only while its images and kind are read, and released
                // before the next one is taken. The image copies share tiles, so this stays short
                // even for large layers.
                KLDocumentLayerLockerForRead locker(document, index);
                hasMask = document->HasMask(index);
                mask = HelperMaskImage(document, index);
                kind = document->GetLayerType(index);
                image = HelperLayerImage(document, index);
            }
            const QRect layerRect = document->GetLayerOffset(index);
            const QRect maskRect = hasMask ? document->GetMaskOffset(index) : QRect();
            // Drops whatever the mask getter returned when the layer has no mask, so that the undo
            // data never pairs a mask image with hasMask false.
            if (!hasMask)
                mask = HelperImage();
            // The kind picks the overload: a raster layer keeps its pixels, a text layer its
            // transforms and an adjustment layer only its mask. Other kinds record nothing.
            if (kind == KLDocumentInterface::RasterLayer)
                data->SetUndoLayerData(index, layerRect, image, hasMask, maskRect, mask);
            else if (kind == KLDocumentInterface::TextLayer)
            {
                // Two transforms are stored for a text layer: its own as the undo value and, when
                // it has no mask, the one MakeFullTransform combines with the crop.
                const QTransform own = document->GetTextLayerTransformation(index).toTransform();
                data->SetUndoLayerData(index, layerRect, own,
                                       hasMask ? QTransform() : MakeFullTransform(document, index, transform),
                                       hasMask, maskRect, mask);
            }
            else if (kind == KLDocumentInterface::AdjustmentLayer)
                data->SetUndoLayerData(index, hasMask, maskRect, mask);
        }
        // The paths are copied out row by row because the data needs their state before the crop.
        // Without a path model no list is set.
        if (KLPathsListModel* paths = document->GetPathListModel())
        {
            QList<KLPath> list;
            for (int row = 0; row < paths->rowCount(); ++row)
                list.append(paths->GetPath(row));
            data->SetUndoPathList(list);
        }
        KeloCommandData* cropData = data.get();
        HelperCommand crop = HelperBuild(std::make_unique<CropCommand>(document), std::move(data), text);
        // With no selection the crop is a single command and needs no macro.
        if (!document->HasSelection())
        {
            HelperHandOver(stack, crop, cropData);
            return true;
        }
        auto selectionData = std::make_unique<SelectionCommandData>();
        selectionData->SetSelectionOp(SelectionCommandData::Replace);
        // Replacing the selection by an empty path clears it; the present mask and its offset are
        // kept for the undo.
        selectionData->SetSelectionGeometry(QPainterPath());
        selectionData->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
        KeloCommandData* deselectData = selectionData.get();
        HelperCommand deselect =
            HelperBuild(std::make_unique<SelectionCommand>(document), std::move(selectionData), text);
        // Declared after both commands, so on the way out the macro is closed before a command
        // still held here is deleted. The selection is cleared first, while the canvas still has
        // the size its mask was recorded for.
        HelperMacro macro(stack, text);
        HelperHandOver(stack, deselect, deselectData);
        // Matters only without a stack, where the finished command is deleted before the crop
        // runs. After a push the pointer is already null.
        deselect.reset();
        HelperHandOver(stack, crop, cropData);
        return true;
    });
}

QTransform ChangeCommandHelper::MakeFullTransform(KLDocumentInterface* document, unsigned int index,
                                                  const QTransform& transform)
{
    const QTransform own = document->GetTextLayerTransformation(index).toTransform();
    // An identity layer transform needs no shift, so the given transform serves unchanged and the
    // helper is not set up.
    if (own.isIdentity())
        return transform;
    KLImageHelper helper;
    helper.InitHelper(document, index);
    // Moves the transformed text box to the origin before the outer transform applies; Qt
    // multiplies from left to right in order of use. If own doubles the size and the base
    // rectangle is 100 by 50 at (10, 5), mapped starts at (20, 10), and the shift is (-20, -10).
    const QRect mapped = own.mapRect(helper.GetBaseRect());
    return own * QTransform::fromTranslate(-mapped.left(), -mapped.top()) * transform;
}

bool ChangeCommandHelper::MakeDuplicateLayerCommand(unsigned int index, const QString& name, double opacity,
                                                    unsigned int blendMode, QItemSelectionModel* selection,
                                                    KLDocumentModel* model, KeloUndoStack* stack)
{
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!HelperIsLayer(document, index))
        return false;
    // The copy takes the index of its source, and colours stay as they are. An unknown layer kind
    // throws here, unlike in the overload for two documents.
    return HelperDuplicate(document, index, model, index, name, opacity, blendMode, selection, stack, nullptr, true);
}

bool ChangeCommandHelper::MakeDuplicateLayerCommand(unsigned int sourceIndex, unsigned int destinationIndex,
                                                    const QString& name, double opacity, unsigned int blendMode,
                                                    QItemSelectionModel* selection, KLDocumentModel* source,
                                                    KLDocumentModel* destination, KeloUndoStack* stack,
                                                    const KLColorTransformBase* transform)
{
    KLDocumentInterface* sourceDocument = source ? source->GetDocument() : nullptr;
    KLDocumentInterface* destinationDocument = destination ? destination->GetDocument() : nullptr;
    // The destination index may equal the layer count, which places the copy behind the last
    // layer: with three layers counted, 1 to 3 are accepted. The source index must name an
    // existing layer.
    if (!HelperIsLayer(sourceDocument, sourceIndex) || !destinationDocument || destinationIndex == 0 ||
        destinationIndex > destinationDocument->GetLayersCount())
        return false;
    // An unknown layer kind is answered with false here instead of an exception.
    return HelperDuplicate(sourceDocument, sourceIndex, destination, destinationIndex, name, opacity, blendMode,
                           selection, stack, transform, false);
}

bool ChangeCommandHelper::MakeMergeCommand(const QList<unsigned int>& indexes, QItemSelectionModel* selection,
                                           KLDocumentModel* model, KeloUndoStack* stack)
{
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document || indexes.size() < 2)
        return false;
    QList<unsigned int> ascending = indexes;
    // Sorting serves three uses: repeats become neighbours, the range check needs only the two
    // ends, and the first entry gives the place of the merged layer.
    std::sort(ascending.begin(), ascending.end());
    // A repeat would remove a layer that is not listed.
    if (std::adjacent_find(ascending.begin(), ascending.end()) != ascending.end() || ascending.first() == 0 ||
        ascending.last() >= document->GetLayersCount())
        return false;
    return HelperAnswering([&] {
        // The list is composed from the bottom up: the highest index first.
        QList<unsigned int> bottomFirst;
        // For the indexes 4, 2, 3 the sorted list is 2, 3, 4 and this one becomes 4, 3, 2.
        for (auto it = ascending.crbegin(); it != ascending.crend(); ++it)
            bottomFirst.append(*it);
        HelperImage image;
        // Composed before any removal runs, as the source layers are gone afterwards. The
        // rectangle returned gives the position of the merged image.
        const QRect rect = KLComposeHelper::ComposeLayers(image, bottomFirst, document);
        // The merged layer goes to the lowest index, 2 for the layers 2, 3 and 4. No listed layer
        // lies below that number, so the removal does not shift the place.
        auto mergeData = std::make_unique<MergeCommandData>(ascending.first(), image, rect.topLeft(), 0, 1.0);
        KeloCommandData* mergeRaw = mergeData.get();
        HelperCommand merge = HelperBuild(std::make_unique<MergeCommand>(model, selection), std::move(mergeData));
        KeloCommandData* removalRaw = nullptr;
        // Built before either command is handed over, so a failure while recording leaves the
        // document and the stack untouched.
        HelperCommand removal = HelperRemoval(document, selection, ascending, removalRaw);
        HelperMacro macro(stack, QCoreApplication::translate("ChangeCommandHelper", "Merge layers"));
        // The removal goes first: the merge's index counts on the listed layers being gone, and a
        // merged layer inserted earlier would shift the indexes the removal has recorded.
        HelperHandOver(stack, removal, removalRaw);
        removal.reset();
        HelperHandOver(stack, merge, mergeRaw);
        return true;
    });
}

bool ChangeCommandHelper::MakeNewTextCommand(KeloUndoStack* stack, KLDocumentModel* model,
                                             QItemSelectionModel* selection, unsigned int index, const QString& text,
                                             const QString& name, const QFont& font, const QBrush& brush,
                                             const QPoint& position, int style, int renderMode, double hDistortion,
                                             double vDistortion, double bend, bool orientation,
                                             const QMatrix4x4& transformation, unsigned int blendMode, double opacity,
                                             unsigned int lockFlags)
{
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (!document)
        return false;
    // The result is not needed, as the body returns true or throws. The command is registered
    // first, and the layer itself is then made directly in the document below.
    HelperPassing([&] {
        if (!stack)
        {
            // Without a stack no command will count the change, so the state is raised here and
            // lowered again if making the layer fails.
            KLLayerOps::ShiftState(document, 1);
            return true;
        }
        auto data = std::make_unique<NewTextLayerData>();
        data->SetMaskCreated(false);
        data->SetLocks(lockFlags);
        data->SetLayerID(index);
        data->SetBlendMode(blendMode);
        data->SetOpacity(opacity);
        data->SetName(name);
        data->SetFont(font);
        data->SetPosition(position);
        data->SetRenderMode(renderMode);
        data->SetBrush(brush);
        data->SetStyle(style);
        data->SetHDistortion(hDistortion);
        data->SetVDistortion(vDistortion);
        data->SetBend(bend);
        data->SetOrientation(orientation);
        data->SetTransformation(transformation);
        HelperCommand command =
            HelperBuild(std::make_unique<NewLayerCommand>(model, selection, true), std::move(data), text);
        // Pushed before the layer exists; the data holds the arguments of this call, not values
        // read back from the document.
        stack->pushDelayed(command.get());
        command.release();
        return true;
    });
    try
    {
        // Must come first: the setters that follow address the layer by the index it is created
        // at.
        document->CreateTextLayer(name, index);
        document->SetBlendingMode(index, blendMode);
        document->SetOpacity(index, opacity);
        document->SetTextLayerOffset(index, position);
        document->SetLayerOffset(index, position);
        document->SetLayerFont(index, font);
        document->SetLayerBrush(index, brush);
        document->SetTextLayerTransformation(index, transformation);
        document->SetTextLayerHDistortion(index, hDistortion);
        document->SetTextLayerVDistortion(index, vDistortion);
        document->SetTextLayerRenderMode(index, renderMode);
        document->SetTextLayerOrientation(index, orientation);
        document->SetTextLayerStyle(index, style);
        document->SetTextLayerBend(index, bend);
        // Rendered last, so that one pass sees the font, brush, transformation and distortions set
        // above.
        KLLayerOps::RenderTextLayer(document, index);
    }
    catch (...)
    {
        // Takes back only the step this method made itself. With a stack it raised nothing, so
        // there is nothing to lower.
        if (!stack)
            KLLayerOps::ShiftState(document, -1);
        HelperLogCurrent();
        throw;
    }
    return true;
}

bool ChangeCommandHelper::MakeRasterLayerFromTextLayer(KeloUndoStack* stack, KLDocumentModel* model,
                                                       QItemSelectionModel* selection, unsigned int index,
                                                       const QString& text)
{
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    // An index that names no layer is answered with true and changes nothing; failures further on
    // are thrown.
    if (!HelperIsLayer(document, index))
        return true;
    return HelperPassing([&] {
        KeloCommandData* removalRaw = nullptr;
        HelperCommand removal = HelperRemoval(document, selection, {index}, removalRaw);
        auto data = std::make_unique<NewRasterLayerData>();
        // The raster layer takes the index of the text layer, which the removal has freed by the
        // time it is inserted.
        data->SetLayerID(index);
        {
            KLDocumentLayerLockerForRead locker(document, index);
            // The rendered pixels of the text layer become the raster; the copy keeps them
            // available after the text layer is removed. Without an image the raster and its
            // position stay unset.
            if (const HelperImage* image = document->GetLayerImage(index))
            {
                data->SetRaster(*image);
                data->SetRasterPos(document->GetLayerOffset(index).topLeft());
            }
            if (const HelperImage* mask = document->GetMaskImage(index))
            {
                data->SetMask(*mask);
                data->SetMaskPos(document->GetMaskOffset(index).topLeft());
            }
        }
        data->SetName(document->GetLayerName(index));
        data->SetMaskCreated(document->HasMask(index));
        data->SetMaskEnabled(document->GetMaskEnabled(index));
        data->SetMaskLinked(document->GetMaskLinked(index));
        bool maskType = false;
        if (document->GetMaskType(index, maskType))
            data->SetMaskType(maskType);
        // As asked last: the parameter thread may not have applied it yet.
        data->SetOpacity(document->GetRequestedOpacity(index));
        data->SetBlendMode(document->GetBlendingMode(index));
        data->SetLocks(document->GetLockFlags(index));
        KeloCommandData* rasterRaw = data.get();
        HelperCommand raster = HelperBuild(std::make_unique<NewLayerCommand>(model, selection, true), std::move(data));
        HelperMacro macro(stack, text);
        // Both commands name the same index, so the order matters: inserted first, the raster
        // layer would stand where the removal then strikes.
        HelperHandOver(stack, removal, removalRaw);
        HelperHandOver(stack, raster, rasterRaw);
        return true;
    });
}

bool ChangeCommandHelper::RemoveLayer(KeloUndoStack* stack, KLDocumentInterface* document,
                                      QItemSelectionModel* selection, unsigned int index, const QString& text)
{
    // A missing document is logged only when a stack was given, and is answered with true in both
    // cases.
    if (!document)
    {
        if (stack)
            KLLayerOps::LogError(kHelperPath, QStringLiteral("Wrong document."));
        return true;
    }
    if (!stack)
    {
        // Without a stack the layer is deleted directly and nothing is kept to bring it back; the
        // state is raised by hand because no command does it.
        document->DeleteLayer(index);
        KLLayerOps::ShiftState(document, 1);
        return true;
    }
    return HelperPassing([&] {
        KeloCommandData* removalRaw = nullptr;
        HelperCommand removal = HelperRemoval(document, selection, {index}, removalRaw, text);
        HelperHandOver(stack, removal, removalRaw);
        return true;
    });
}
