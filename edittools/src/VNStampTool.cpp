/*
 * Clones pixels from a source point set with Alt-click, and shows a preview of the stamp under the
 * cursor. The source is a document, a layer index and a point; document and layer signals keep the
 * first two valid. For each painted document a reference point records where the source point
 * lands. Previews are computed by one background job at a time: requests that come while it runs
 * are stored and picked up by OnPatternFinished. A stroke passes through CanUseSource and
 * PrepareStroke, which hand source and reference to the paint function as anchors.
 */
#include "VNStampTool.h"

#include "IBrush.h"
#include "IBrushFactory.h"
#include "KLBrushSettings.h"
#include "KLDocumentInterface.h"
#include "KLMessageBox.h"
#include "KeloAppKeyHook.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNPixelRatioRound.h"
#include "VNStampToolbar.h"
#include "VNStringHelper.h"
#include "private/VNBrushToolSettings.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>

VNStampTool::VNStampTool()
    : VNPaintFunctionTool(QStringLiteral("{00000000-0000-0000-0000-000000000008}"), QStringLiteral("Stamp Tool"),
                          QStringLiteral("theme:tool-bar-stamp.png"), tr("Stamp tool"),
                          QStringLiteral("stamptool_brushes.pre"))
    , pickCursor(QPixmap(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:stamp_sel_cursor.png"))), 7, 7)
    , pixelRatio(VNPixelRatioRound::GetPixelRatio())
{
    patternWatcher = new QFutureWatcher<PatternResult>(this);
    // The watcher delivers both signals in its own thread, so the slots may touch the preview item
    // and the tool's state without locks.
    connect(patternWatcher, &QFutureWatcher<PatternResult>::resultReadyAt, this, &VNStampTool::OnPatternReady);
    connect(patternWatcher, &QFutureWatcher<PatternResult>::finished, this, &VNStampTool::OnPatternFinished);
}

VNStampTool::~VNStampTool()
{
    // The job runs a member function of this object, so it has to end before the members go.
    // Clearing the pending flags keeps a finish handler from starting another job.
    if (jobRunning)
    {
        sourcePending = false;
        previewPending = false;
        patternWatcher->waitForFinished();
    }
    delete patternWatcher;
    patternWatcher = nullptr;
    RemovePreviewItem();
}

int VNStampTool::GetToolBoxIndex()
{
    return 8;
}

VNBrushToolbarWidget* VNStampTool::CreateToolbar()
{
    return new VNStampToolbar(nullptr);
}

QKeySequence VNStampTool::GetShortcut()
{
    return QKeySequence(Qt::Key_S);
}

bool VNStampTool::IsAllLayers() const
{
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    // Without a toolbar the answer is true, the same default LoadSettings uses; IsAligned does
    // likewise.
    return !bar || bar->IsAllLayers();
}

bool VNStampTool::IsAligned() const
{
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    return !bar || bar->IsAligned();
}

void VNStampTool::MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    const bool alt = hook && (hook->KeyState(Qt::Key_Alt) || hook->KeyState(Qt::Key_AltGr));
    // The comparison is exact: Alt with the left button picks a source only while no other button
    // is down. Any other press goes to the framework as a normal stroke.
    if (!alt || buttons != Qt::LeftButton)
    {
        VNPaintFunctionTool::MousePress(scenePos, button, buttons);
        return;
    }
    KLDocumentInterface* document = CurrentDocument();
    const int layer = GetSelectedLayerIndex();
    if (jobRunning)
    {
        // The running job reads the old source: the new one waits for its end.
        if (pendingDocument && pendingDocument != document)
            disconnect(pendingDocument, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveUnprocessed);
        // A later Alt-click overwrites an earlier one that still waits, so the last one wins. A
        // null document still sets sourcePending, and UpdatePattern then drops the request and
        // keeps the old source.
        pendingDocument = document;
        pendingPoint = scenePos;
        pendingLayer = layer;
        nextPreviewPoint = scenePos;
        sourcePending = true;
        previewPending = true;
        // Repeated clicks on the same document while a job runs would otherwise connect the slot
        // several times.
        if (document)
            connect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveUnprocessed,
                    Qt::UniqueConnection);
        return;
    }
    // The source has to be in place first, because UpdatePattern copies it into the job's data.
    SetSource(document, scenePos, layer);
    UpdatePattern(scenePos);
}

void VNStampTool::MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons)
{
    // With a button down the move belongs to the stroke; only a free move refreshes the preview.
    if (buttons != Qt::NoButton)
        VNPaintFunctionTool::MouseMove(scenePos, lastScenePos, buttons);
    else if (sourceDocument)
        UpdatePattern(scenePos);
}

void VNStampTool::HoverEnter(const QPointF& scenePos)
{
    cursorInView = true;
    if (!previewItem)
        CreatePreviewItem();
    UpdatePattern(scenePos);
}

void VNStampTool::HoverLeave(const QPointF&)
{
    cursorInView = false;
    RemovePreviewItem();
}

void VNStampTool::OnKeyPressed(int key)
{
    if (key != Qt::Key_Alt && key != Qt::Key_AltGr)
        return;
    // Set before the cursor is rebuilt, since MakeCursor reads it to choose the pick cursor.
    // OnPatternReady reads it too, so a job that ends while Alt is down does not bring the preview
    // back.
    altHeld = true;
    UpdateBrushCursor();
    if (previewItem)
        previewItem->hide();
}

void VNStampTool::OnKeyReleased(int key)
{
    if (key != Qt::Key_Alt && key != Qt::Key_AltGr)
        return;
    altHeld = false;
    UpdateBrushCursor();
    if (previewItem)
        previewItem->show();
}

QPointF VNStampTool::CursorScenePoint() const
{
    VNDocumentView* view = GetView();
    return view ? view->mapToScene(view->viewport()->mapFromGlobal(QCursor::pos())) : QPointF();
}

void VNStampTool::ConnectToolbar(bool on)
{
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    if (!bar)
        return;
    if (on)
    {
        // Unique connections let this run again on the next attach without doubling the slots.
        connect(bar, &VNStampToolbar::Aligned, this, &VNStampTool::OnAligned, Qt::UniqueConnection);
        connect(bar, &VNStampToolbar::AllLayers, this, &VNStampTool::OnAllLayers, Qt::UniqueConnection);
        return;
    }
    disconnect(bar, &VNStampToolbar::Aligned, this, &VNStampTool::OnAligned);
    disconnect(bar, &VNStampToolbar::AllLayers, this, &VNStampTool::OnAllLayers);
}

void VNStampTool::OnViewAttached(VNDocumentView* view)
{
    altHeld = false;
    if (view)
    {
        // The mouse may already be over the new viewport, so the hover state is worked out from
        // the cursor position instead of waiting for HoverEnter.
        const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
        cursorInView = view->viewport()->rect().contains(at);
        if (cursorInView)
        {
            if (!previewItem)
                CreatePreviewItem();
            UpdatePattern(view->mapToScene(at));
        }
    }
    ConnectToolbar(true);
    VNPaintFunctionTool::OnViewAttached(view);
}

void VNStampTool::OnViewDetached(VNDocumentView* view)
{
    altHeld = false;
    ConnectToolbar(false);
    RemovePreviewItem();
    VNPaintFunctionTool::OnViewDetached(view);
}

QCursor VNStampTool::MakeCursor(const QPainterPath& shape, double scale, const QSize& maxSize)
{
    return altHeld ? pickCursor : VNPaintFunctionTool::MakeCursor(shape, scale, maxSize);
}

void VNStampTool::OnBrushChanged(IBrush*)
{
    if (previewItem)
        UpdatePattern(CursorScenePoint());
}

void VNStampTool::OnStrokeFinished()
{
    // PrepareStroke removed the preview item. It is made again only if the cursor is still over
    // the view.
    if (!cursorInView)
        return;
    if (!previewItem)
        CreatePreviewItem();
    UpdatePattern(CursorScenePoint());
}

void VNStampTool::OnAligned(bool)
{
    if (previewItem)
        UpdatePattern(CursorScenePoint());
}

void VNStampTool::OnAllLayers(bool)
{
    if (previewItem)
        UpdatePattern(CursorScenePoint());
}

void VNStampTool::CreatePreviewItem()
{
    VNDocumentView* view = GetView();
    if (!view || !view->scene())
        return;
    // Callers check previewItem first: a second call would lose the pointer to an item that still
    // sits in the scene. The new item stays hidden until there is something to show.
    previewItem = new QGraphicsPixmapItem;
    view->scene()->addItem(previewItem);
    previewItem->hide();
}

void VNStampTool::RemovePreviewItem()
{
    if (!previewItem)
        return;
    previewItem->hide();
    // Removing an item from its scene passes ownership back to the caller, so the delete below is
    // needed.
    if (QGraphicsScene* scene = previewItem->scene())
        scene->removeItem(previewItem);
    delete previewItem;
    previewItem = nullptr;
}

void VNStampTool::UpdatePattern(const QPointF& point)
{
    // Only the newest point is kept. Moves to (10, 10), (11, 10) and (12, 10) during one job lead
    // to a single further job at (12, 10).
    if (jobRunning)
    {
        nextPreviewPoint = point;
        previewPending = true;
        return;
    }
    if (sourcePending)
    {
        // A pending definition whose document closed meanwhile is dropped.
        if (pendingDocument)
        {
            // The request is about to become the real source, which has its own AboutToClose slot,
            // so the one for waiting requests is taken off.
            disconnect(pendingDocument, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveUnprocessed);
            SetSource(pendingDocument, pendingPoint, pendingLayer);
        }
        pendingDocument = nullptr;
        sourcePending = false;
    }
    IBrush* brush = GetToolbar() ? GetToolbar()->GetBrushes()->GetCurrentBrush() : nullptr;
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (sourceDocument && brush && factory)
    {
        KLDocumentInterface* document = CurrentDocument();
        QPointF reference = point;
        const auto it = references.find(document);
        // In aligned mode the preview keeps the offset fixed by the first stroke on this document.
        // Otherwise, or before that stroke, the cursor itself is the reference, so the preview
        // shows the area around the source point.
        if (IsAligned() && it != references.end())
            reference = it->second;
        PatternData data;
        // The job gets its own brush, so the user can change the current one meanwhile.
        // ComputePattern releases the clone.
        data.brush = factory->CloneBrush(brush);
        data.document = sourceDocument;
        // The index is taken now; the job reads whatever is there by then.
        data.layer = IsAllLayers() ? 0 : sourceLayer;
        data.sourcePoint = sourcePoint;
        data.referencePoint = reference;
        data.cursorPoint = point;
        data.mask = IsMaskSelected();
        patternWatcher->setFuture(QtConcurrent::run(this, &VNStampTool::ComputePattern, data));
        // The watcher reports through posted events, so OnPatternFinished cannot run before this
        // flag is set, however short the job is.
        jobRunning = true;
    }
    previewPending = false;
}

// Runs on a pool thread and works from the copied data and pixelRatio, not from the source
// members, which the GUI thread may change meanwhile.
VNStampTool::PatternResult VNStampTool::ComputePattern(const PatternData& data) const
{
    if (!data.brush)
        return PatternResult();
    PatternResult result;
    if (data.document)
        result = VNStampPattern::Build(data.brush->GetImage(), data.document, data.layer, data.sourcePoint,
                                       data.referencePoint, data.cursorPoint, data.mask, pixelRatio);
    // The clone is released only after Build has used its image.
    if (IBrushFactory* factory = VNApplication::GetBrushFactory())
        factory->ReleaseBrush(data.brush);
    return result;
}

void VNStampTool::OnPatternReady(int index)
{
    // The item may have gone while the job ran, because the cursor left the view or a stroke
    // began; the result is then dropped.
    if (!previewItem)
        return;
    const PatternResult result = patternWatcher->resultAt(index);
    previewItem->setPixmap(result.pixmap ? *result.pixmap : QPixmap());
    if (previewItem->scene())
    {
        previewItem->setVisible(!altHeld);
        previewItem->setPos(result.position);
    }
}

void VNStampTool::OnPatternFinished()
{
    // Cleared before UpdatePattern, which would otherwise just store the request again and start
    // nothing.
    jobRunning = false;
    if (sourcePending || previewPending)
        UpdatePattern(nextPreviewPoint);
}

void VNStampTool::OnRemoveUnprocessed(KLDocumentInterface* document)
{
    if (document != pendingDocument)
        return;
    disconnect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveUnprocessed);
    // sourcePending stays set on purpose of the next UpdatePattern, which finds no document,
    // clears the flag and keeps the current source.
    pendingDocument = nullptr;
}

void VNStampTool::SetSource(KLDocumentInterface* document, const QPointF& point, int layer)
{
    // The old connections go first even when the document stays the same. Otherwise a second
    // Alt-click there would connect the layer slots twice, and one created layer would move the
    // index by two. The references go as well, as their offsets belong to the old source point.
    if (sourceDocument)
    {
        disconnect(sourceDocument, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveStampSource);
        disconnect(sourceDocument, &KLDocumentInterface::LayerDeleted, this, &VNStampTool::OnSourceLayerDeleted);
        disconnect(sourceDocument, &KLDocumentInterface::LayerCreated, this, &VNStampTool::OnSourceLayerCreated);
        ClearReferences();
    }
    sourceDocument = document;
    sourceLayer = layer;
    sourcePoint = point;
    if (!document)
        return;
    connect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveStampSource);
    connect(document, &KLDocumentInterface::LayerDeleted, this, &VNStampTool::OnSourceLayerDeleted);
    connect(document, &KLDocumentInterface::LayerCreated, this, &VNStampTool::OnSourceLayerCreated);
}

void VNStampTool::ClearReferences()
{
    for (const auto& entry : references)
        disconnect(entry.first, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveAligned);
    references.clear();
}

void VNStampTool::RememberReference(KLDocumentInterface* document, const QPointF& point)
{
    // The first stroke on a document fixes its reference; later strokes replace it only when not
    // aligned. With the source at (100, 100) and strokes begun at (20, 30) and then (50, 30), the
    // second one starts copying from (130, 100) when aligned and from (100, 100) when not.
    const auto it = references.find(document);
    if (it == references.end())
    {
        references.emplace(document, point);
        connect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveAligned);
    }
    else if (!IsAligned())
        it->second = point;
}

QPointF VNStampTool::GetReference(KLDocumentInterface* document) const
{
    const auto it = references.find(document);
    return it == references.end() ? QPointF() : it->second;
}

void VNStampTool::OnRemoveAligned(KLDocumentInterface* document)
{
    disconnect(document, &KLDocumentInterface::AboutToClose, this, &VNStampTool::OnRemoveAligned);
    // The map is keyed by document pointer, so a closing document must leave it before
    // ClearReferences walks over the keys.
    references.erase(document);
}

void VNStampTool::OnRemoveStampSource(KLDocumentInterface* document)
{
    if (document != sourceDocument)
        return;
    // The running job reads the document's layers.
    if (jobRunning)
        patternWatcher->waitForFinished();
    SetSource(nullptr, QPointF(), -1);
}

void VNStampTool::OnSourceLayerCreated(uint index)
{
    // A layer inserted at or below the source pushes it up. With the source at 2, a new layer at 2
    // makes it 3, and one at 3 leaves it alone.
    if (sourceLayer != -1 && sourceLayer >= int(index))
        ++sourceLayer;
}

void VNStampTool::OnSourceLayerDeleted(uint index)
{
    // With the source at 3, deleting layer 1 makes it 2, deleting 4 changes nothing and deleting 3
    // gives -1. CanUseSource then refuses single-layer stamping until a new source is set.
    if (int(index) == sourceLayer)
        sourceLayer = -1;
    else if (sourceLayer != -1 && int(index) < sourceLayer)
        --sourceLayer;
}

void VNStampTool::ShowSourceError(const QString& text)
{
    KLMessageBox::Critical(GetView(), QStringLiteral("Varnex"), text, KLMessageBox::Close, KLMessageBox::Close);
}

bool VNStampTool::CanUseSource()
{
    if (!sourceDocument)
    {
        ShowSourceError(tr("Source area is not defined! Use 'Alt-Click' to define it."));
        return false;
    }
    // The remaining checks concern one source layer, so a deleted layer does not matter in this
    // mode.
    if (IsAllLayers())
        return true;
    if (sourceLayer == -1)
    {
        ShowSourceError(tr("Could not use the stamp because the source layer is moved or deleted. Use \"Alt-click\" "
                           "to define source area"));
        return false;
    }
    const uint layer = uint(sourceLayer);
    // Tested before the layer type: when masks are being stamped, an adjustment layer with a mask
    // is a valid source.
    if (IsMaskSelected() && sourceDocument->HasMask(layer))
        return true;
    if (sourceDocument->GetLayerType(layer) == KLDocumentInterface::AdjustmentLayer)
    {
        ShowSourceError(tr("Could not use the stamp because the source layer is an adjustment layer."));
        return false;
    }
    return true;
}

bool VNStampTool::PrepareStroke(const QPointF& imagePos)
{
    // Comes first, so a refused stroke records no reference and leaves the preview in place.
    if (!CanUseSource())
        return false;
    KLDocumentInterface* document = CurrentDocument();
    // References are stored in the units of sourcePoint and scaled back for the anchors below. At
    // a pixel ratio of 2, image position (200, 100) is stored as (100, 50) and becomes (200, 100)
    // again.
    RememberReference(document, imagePos / pixelRatio);
    // No preview while the stroke paints; it comes back when the stroke ends.
    RemovePreviewItem();
    if (!paintFunction)
        return true;
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    const bool all = IsAllLayers();
    paintFunction->SetSourceLayerIndex(all ? 0 : sourceLayer);
    paintFunction->SetAnchorSource(sourcePoint * pixelRatio);
    paintFunction->SetAnchorTarget(GetReference(document) * pixelRatio);
    paintFunction->SetDocument(document);
    paintFunction->SetBlendMode(bar ? bar->GetBlendMode() : 0);
    paintFunction->SetLayerIndex(GetSelectedLayerIndex());
    paintFunction->SetToMask(IsMaskSelected());
    paintFunction->SetOpacity(bar ? bar->GetOpacity() : 100);
    paintFunction->SetSourceDocument(sourceDocument);
    if (!all)
    {
        // CanUseSource has already refused -1 in this mode, so the index is valid for the unsigned
        // cast.
        sourceDocument->EmitAboutRequesAdditionalLayer(uint(sourceLayer));
        sourceDocument->EmitAboutRequesAdditionalMask(uint(sourceLayer));
    }
    paintFunction->SetSourceLayerIndex(all ? 0 : sourceLayer);
    return true;
}

void VNStampTool::SaveSettings()
{
    VNBrushToolSettings::SaveActiveAndBrush(*this);
    auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar());
    // Without the stamp toolbar these values are not written, so the stored ones stay as they
    // were.
    if (bar)
    {
        VNBrushToolSettings::SaveSizeAndSpacing(*this, bar->GetSize(), bar->GetSpacing());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "opacity"), bar->GetOpacity());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "mode"), bar->GetBlendMode());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "alllayers"), bar->IsAllLayers());
        VNApplication::SetUserValue(VNBrushToolSettings::Key(*this, "aligned"), bar->IsAligned());
    }
    VNBrushToolSettings::SavePanelPreview(*this);
}

void VNStampTool::LoadSettings()
{
    VNBrushToolSettings::LoadBrushSizeAndSpacing(*this, 0);
    if (auto* bar = qobject_cast<VNStampToolbar*>(GetToolbar()))
    {
        // The fallbacks for a first run are full opacity, blend mode 0, all layers and aligned,
        // matching what the tool assumes when it has no toolbar.
        bar->SetOpacity(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "opacity"), 100).toInt());
        bar->SetBlendMode(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "mode"), 0).toInt());
        bar->SetAllLayers(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "alllayers"), true).toBool());
        bar->SetAligned(VNApplication::GetUserValue(VNBrushToolSettings::Key(*this, "aligned"), true).toBool());
    }
    VNBrushToolSettings::LoadPanelPreviewAndActive(*this);
}
