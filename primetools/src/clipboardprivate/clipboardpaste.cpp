// The paste slots of the clipboard tool: into the current layer's pixels or
// its mask, into a new layer, and into a new document.

#include "clipboardtool.h"

#include "IDocumentView.h"
#include "KLClipboardPasteToMask.h"
#include "KLCompositing.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentManager.h"
#include "KLDocumentModel.h"
#include "KLLayerNameHelper.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLUndefinedOperationProgress.h"
#include "KeloUndoStack.h"
#include "LayerCreateCommand.h"
#include "LayerCreateCommandData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VNDocumentView.h"
#include "selectionmenu/KLRecordCommand.h"

#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QMainWindow>

#include <exception>
#include <memory>

namespace
{
const char* const kClipboardPasteLogPath = "src/clipboardprivate/clipboardtool";
const unsigned kClipboardPasteSourceOver = 0;
// The paint steps' mode: the source's pixels replace the destination's.
const unsigned kClipboardPasteReplace = 3;
// Bits within the low four of GetLockFlags. The first two make LayerAcceptsChange refuse the
// layer; with the transparency bit the paste goes on, weighted by the pixels the layer already
// has.
const unsigned kClipboardPasteLockAll = 8;
const unsigned kClipboardPasteLockPixels = 2;
const unsigned kClipboardPasteLockTransparency = 1;

// Ends a macro of the undo stack however the paste in it ends.
class ClipboardPasteMacro
{
public:
    // A null stack is accepted and gives an object that does nothing at either end. The stack may
    // also go while the macro is open; the QPointer is null then.
    ClipboardPasteMacro(KeloUndoStack* stack, const QString& text)
        : m_stack(stack)
    {
        if (m_stack)
            m_stack->beginMacro(text);
    }
    ~ClipboardPasteMacro()
    {
        if (m_stack)
            m_stack->endMacro();
    }
    ClipboardPasteMacro(const ClipboardPasteMacro&) = delete;
    ClipboardPasteMacro& operator=(const ClipboardPasteMacro&) = delete;

private:
    QPointer<KeloUndoStack> m_stack;
};
// A paste inside the mask: the mask's pixels after the step, made on the pool
// from mask (its pixels now) as the step's first redo would make them, take
// the mask's place and that part is recomposed, so that the redo need not
// copy them on the GUI thread. False, with nothing done, when the paste
// reaches beyond the mask, the work did not end or the mask or its document
// went meanwhile.
bool ClipboardPastePlaceInMask(KLDocumentInterface* document, unsigned layer, const KLDocumentInterface::Image& mask,
                               const KLDocumentInterface::Image& result, const QRect& rect)
{
    using Image = KLDocumentInterface::Image;
    // The document may go while the progress call below runs. This guard can tell, the raw pointer
    // cannot.
    const QPointer<KLDocumentInterface> documentGuard(document);
    const QRect maskRect = document->GetMaskOffset(layer);
    // Nothing here enlarges the mask, so the paste must lie wholly inside it. A 100x100 mask at
    // (0, 0) and a 50x20 paste at (80, 0) meet in 20x20, which is not the paste's rectangle, so
    // the painting is left to the command.
    if ((maskRect & rect) != rect)
        return false;
    Image painted;
    const bool worked = KLRunBehindUndefinedProgress(
        [&] {
            painted = mask;
            // The rectangle moves from canvas to mask coordinates: with the mask at (10, 10), a
            // paste at (30, 40) starts at pixel (20, 30) of the mask.
            BlendOn(result, result.GetRect(), kClipboardPasteReplace, painted, rect.translated(-maskRect.topLeft()),
                    1.0, false);
        },
        KLMdiArea::MainWindow());
    if (!worked || !documentGuard || document->GetMaskOffset(layer) != maskRect)
        return false;
    {
        KLDocumentLayerLockerForWrite locker(document, layer);
        Image* present = document->GetMaskImage(layer);
        if (!present)
            return false;
        *present = painted;
    }
    document->Recompose(rect);
    return true;
}
} // namespace

// Tells whether the layer's pixels may change and, if not, says why in a box before it returns
// false, so callers need only return. Without a document the flags count as 0 and the answer is
// true; callers check the document themselves.
bool ClipboardTool::LayerAcceptsChange(unsigned layer)
{
    const unsigned flags = m_document ? m_document->GetLockFlags(layer) & 0xFu : 0u;
    QString warning;
    // The full lock is named first: flags of 10 hold both 8 and 2 and give only the warning about
    // the locked layer.
    if (flags & kClipboardPasteLockAll)
        warning = tr("Warning. Layer is locked!");
    else if (flags & kClipboardPasteLockPixels)
        warning = tr("Warning. Image pixels are locked!");
    if (warning.isEmpty())
        return true;
    KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"), warning, KLMessageBox::Close, KLMessageBox::Close);
    return false;
}

// Checks the target and the current list entry, then hands over to PasteIntoMask or works on the
// layer's pixels: take copies, blend on the pool, put the result in place if the layer has not
// moved meanwhile, and record one command.
void ClipboardTool::Paste()
{
    if (!m_document || !m_documentView)
        return;
    const int index = GetCurrentLayerIndex();
    // Rules out both -1, which means no single selected layer, and 0, which Copy uses for the
    // merged picture.
    if (index < 1)
        return;
    const unsigned layer = unsigned(index);
    KLDocumentModel* model = m_documentView->GetModel();
    // Layers count from 1 and the model's rows from 0, so layer 3 asks for row 2. Only a paste
    // into pixels needs a raster layer; a selected mask is accepted on other layer types too.
    const bool toMask = model && model->GetMaskSelected(layer - 1);
    if (!toMask && m_document->GetLayerType(layer) != KLDocumentInterface::RasterLayer)
        return;
    if (!LayerAcceptsChange(layer))
        return;
    if (m_currentItem < 0 || m_currentItem >= m_items.size())
        return;
    // Held by value, so that the lambdas keep the picture even if the list changes while the work
    // runs.
    const Image picture = m_items.at(m_currentItem).image;
    if (toMask)
    {
        RunGuarded([this, layer, picture] { PasteIntoMask(layer, picture); });
        return;
    }
    KLDocumentInterface* document = m_document;
    QPointer<VNDocumentView> view = m_documentView.data();
    const int item = m_currentItem;
    RunGuarded([this, document, view, layer, picture, item] {
        SetWaitCursor();
        const QPointer<KLDocumentInterface> documentGuard(document);
        const unsigned flags = document->GetLockFlags(layer) & 0xFu;
        const bool keepTransparency = flags & kClipboardPasteLockTransparency;
        const bool withSelection = document->HasSelection();
        const QSize canvas = document->GetSize();
        // With a selection the paste takes its rectangle; otherwise the picture is centred at its
        // own size: 400x300 on a 1000x800 canvas starts at (300, 250).
        const QRect target =
            withSelection ? document->GetSelectionGeometry()
                          : QRect(QPoint((canvas.width() - picture.GetWidth()) / 2,
                                         (canvas.height() - picture.GetHeight()) / 2),
                                  picture.GetSize());
        // The layer's pixels and the selection as they are now, their tiles
        // shared, for the work on the pool.
        Image pixels;
        bool hasPixels = false;
        QRect layerRect;
        {
            KLDocumentLayerLockerForRead locker(document, layer);
            const Image* present = document->GetLayerImage(layer);
            layerRect = document->GetLayerOffset(layer);
            hasPixels = present != nullptr;
            if (present)
                pixels = *present;
        }
        const Image selection = withSelection && !keepTransparency ? Image(document->GetSelectionMask()) : Image();
        const QRect common = target & layerRect;
        const QRect inLayer = common.translated(-layerRect.topLeft());
        // The undo image covers only the overlap, the redo image the whole target. A 100x100 layer
        // at (0, 0) and a 50x50 target at (80, 90) give 20x10 and 50x50.
        Image undo(unsigned(common.width()), unsigned(common.height()));
        Image redo(unsigned(target.width()), unsigned(target.height()));
        // A paste inside the layer: the layer's pixels after the step, made
        // as its first redo would make them, so that the GUI thread does not
        // copy them again.
        const bool inside = hasPixels && common == target;
        Image painted;
        const bool worked = KLRunBehindUndefinedProgress(
            [&] {
                if (hasPixels && !common.isEmpty())
                {
                    // The old pixels go into both images: into undo to bring them back, into redo
                    // as the ground for the picture. The second call shifts the overlap by the
                    // target's corner, as the target may begin outside the layer.
                    BlendOn(pixels, inLayer, kClipboardPasteSourceOver, undo, undo.GetRect(), 1.0, false);
                    BlendOn(pixels, inLayer, kClipboardPasteSourceOver, redo, common.translated(-target.topLeft()),
                            1.0, false);
                }
                if (withSelection)
                {
                    // The weight has to be a clone, because redo is the destination of the very
                    // blend that reads it. Under a transparency lock the pixels from before the
                    // paste limit the picture.
                    const Image weight = keepTransparency ? redo.Clone() : selection;
                    const QRect rect(0, 0, weight.GetWidth(), weight.GetHeight());
                    BlendMaskOn(picture, picture.GetRect(), kClipboardPasteSourceOver, redo, rect, 1.0, weight, rect,
                                false, false);
                }
                else if (keepTransparency)
                {
                    const Image weight = redo.Clone();
                    BlendMaskOn(picture, picture.GetRect(), kClipboardPasteSourceOver, redo, redo.GetRect(), 1.0,
                                weight, redo.GetRect(), false, false);
                }
                else
                {
                    BlendOn(picture, picture.GetRect(), kClipboardPasteSourceOver, redo, redo.GetRect(), 1.0, false);
                }
                if (inside)
                {
                    painted = pixels;
                    BlendOn(redo, redo.GetRect(), kClipboardPasteReplace, painted, inLayer, 1.0, false);
                }
            },
            KLMdiArea::MainWindow());
        // The document may have closed while the work ran.
        if (!worked || !documentGuard || m_document != document)
            return;
        bool placed = false;
        // The layer may have moved or changed its size during the work. Then placed stays false
        // and the command's first redo does the painting.
        if (inside && document->GetLayerOffset(layer) == layerRect)
        {
            KLDocumentLayerLockerForWrite locker(document, layer);
            if (Image* present = document->GetLayerImage(layer))
            {
                *present = painted;
                placed = true;
            }
        }
        if (placed)
            document->Recompose(target);
        auto data = std::make_unique<LayerPaintCommandData>();
        data->SetLayerID(layer);
        data->SetUndoGeometry(layerRect);
        data->SetRedoGeometry(target);
        data->SetUndoImage(undo, QRect());
        data->SetRedoImage(redo, QRect());
        // The flag asks the first redo to paint; after a placement that would only repeat the
        // copy.
        auto command = std::make_unique<LayerPaintCommand>(document, !placed);
        command->setText(tr("Paste"));
        // Read before release empties data, since KLRecordCommand needs the address too.
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        KLRecordCommand(view ? view->GetHistory() : nullptr, std::move(command), raw);
        // The row may have been deleted during the wait. Column 3 is the status cell that
        // StoreItem appends.
        if (m_model && item < m_model->rowCount())
        {
            if (QStandardItem* status = m_model->item(item, 3))
                status->setText(QStringLiteral("ARGB32\n") + tr("Pasted"));
        }
    });
}

// Converts on copies, then records the result as one mask step. Although it runs inside Paste's
// RunGuarded, it has its own catch: standard exceptions from the recording part end here with a
// log entry, others go on to the caller.
void ClipboardTool::PasteIntoMask(unsigned layer, const Image& picture)
{
    KLDocumentInterface* document = m_document;
    QPointer<KLDocumentInterface> documentGuard(document);
    QPointer<VNDocumentView> view = m_documentView.data();
    bool maskType = true;
    document->GetMaskType(layer, maskType);
    const QRect maskRect = document->GetMaskOffset(layer);
    const QPoint maskPosition = maskRect.topLeft();
    const bool withSelection = document->HasSelection();
    const QPoint selectionPosition = withSelection ? document->GetSelectionGeometry().topLeft() : QPoint();
    std::unique_ptr<KLClipboardMaskConversion> conversion;
    {
        // The locks are held only while the conversion takes its images. They are released before
        // Execute, which lasts as long as the conversion.
        KLDocumentLayerLockerForRead locker(document, layer);
        const Image* present = document->GetMaskImage(layer);
        const Image mask = present ? *present : Image();
        if (!withSelection)
        {
            conversion = std::make_unique<KLClipboardPasteToMask>(picture, mask, &maskPosition, maskType,
                                                                  KLMdiArea::MainWindow());
        }
        else
        {
            KLDocumentSelectionLockerForRead selectionLocker(document);
            conversion = std::make_unique<KLClipboardPasteToMaskBySelection>(
                picture, mask, document->GetSelectionMask(), &maskPosition, &selectionPosition, maskType,
                KLMdiArea::MainWindow());
        }
    }
    // A failed conversion counts as cancelled, and so does one whose
    // document went while it ran.
    if (conversion->Execute() != 1 || !conversion->IsCompleted() || !documentGuard)
    {
        // The conversion is destroyed on return, so its worker must have left it first; a cancel
        // takes effect only before the next row.
        conversion->WaitForFinished();
        return;
    }
    std::unique_ptr<LayerMaskPaintCommandData> data;
    std::unique_ptr<LayerMaskPaintCommand> command;
    try
    {
        data = std::make_unique<LayerMaskPaintCommandData>();
        Image mask;
        bool hasMask = false;
        {
            KLDocumentLayerLockerForRead locker(document, layer);
            const Image* present = document->GetMaskImage(layer);
            hasMask = present != nullptr;
            if (present)
                mask = *present;
            data->SetUndoImage(mask, QRect());
        }
        const Image& result = conversion->GetResult();
        // Without a selection the result begins at canvas point (0, 0), with one at its corner: a
        // 200x100 result for a selection at (40, 25) covers (40, 25, 200, 100).
        QRect redoRect(0, 0, result.GetWidth(), result.GetHeight());
        if (withSelection)
            redoRect.translate(selectionPosition);
        data->SetLayerID(layer);
        data->SetUndoGeometry(maskRect);
        data->SetRedoGeometry(redoRect);
        data->SetRedoImage(result, QRect());
        const bool placed = hasMask && ClipboardPastePlaceInMask(document, layer, mask, result, redoRect);
        command = std::make_unique<LayerMaskPaintCommand>(document, !placed);
        command->setText(tr("Paste"));
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        KLRecordCommand(view ? view->GetHistory() : nullptr, std::move(command), raw);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kClipboardPasteLogPath, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kClipboardPasteLogPath);
        throw;
    }
}

// Creates a layer and pastes into it within one macro, so that a single undo takes back both.
void ClipboardTool::PasteAsNewLayer()
{
    if (!m_document || !m_documentView)
        return;
    const int index = GetCurrentLayerIndex();
    if (index < 1)
        return;
    KLDocumentInterface* document = m_document;
    QPointer<VNDocumentView> view = m_documentView.data();
    QItemSelectionModel* layers = m_layerSelection;
    // Declared outside the lambda, so that the macro stays open through Paste and ends when this
    // method is left, also by an exception.
    std::unique_ptr<ClipboardPasteMacro> macro;
    RunGuarded([&] {
        SetWaitCursor();
        auto data = std::make_unique<LayerCreateCommandData>(layers, LayerCreateCommandData::RasterLayer, -1);
        data->SetLayerId(unsigned(index));
        data->SetBlendMode(0);
        data->SetOpacity(1.0);
        data->SetLayerName(KLLayerNameHelper::MakeDefaultName(document, KLLayerNameHelper::MakeNew, unsigned(index)));
        auto command = std::make_unique<LayerCreateCommand>(document, true);
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        KeloUndoStack* stack = view->GetHistory();
        // Not translated: the macro's text is a key, not shown as written.
        macro = std::make_unique<ClipboardPasteMacro>(stack, QStringLiteral("PasteAsNewLayer"));
        KLRecordCommand(stack, std::move(command), raw);
        // Paste finds its layer through the selection. For index 3, row 2 becomes the only
        // selected row, which GetCurrentLayerIndex turns back into 3.
        if (layers && layers->model())
            layers->setCurrentIndex(layers->model()->index(index - 1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Paste may show a warning box first, and sets the wait cursor again itself if it goes on.
        RestoreCursor();
        Paste();
    });
}

// Builds a document around the current entry's picture; none needs to be open. Name, size and
// layer are set before the manager gets it.
void ClipboardTool::PasteAsNew()
{
    KLDocumentManager* manager = KLDocumentManager::Instance();
    if (m_currentItem < 0 || m_currentItem >= m_items.size() || !manager)
        return;
    const Image picture = m_items.at(m_currentItem).image;
    RunGuarded([this, manager, picture] {
        SetWaitCursor();
        KLDocumentFactory* factory = KLDocumentFactory::Instance();
        KLDocumentInterface* document = factory ? factory->Create(KLDocumentInterface::FormatRGBA32i) : nullptr;
        if (!document)
            return;
        // Given back unless the manager takes it.
        std::unique_ptr<KLDocumentInterface, bool (*)(KLDocumentInterface*)> owned(
            document, [](KLDocumentInterface* unused) { return KLDocumentFactory::Instance()->Release(unused); });
        document->SetDocumentName(QFileInfo(manager->MakeNewDocumentName()).fileName());
        document->SetSize(picture.GetSize());
        document->AddLayer(tr("Background layer"), picture);
        // On a refusal this return gives the document back to the factory through owned.
        if (!manager->AddDocument(document, QString(), QByteArray()))
            return;
        owned.release();
        document->SetDocumentState(document->GetDocumentState() + 1);
    });
}
