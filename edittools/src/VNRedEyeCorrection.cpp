/*
 * Lets the user drag a rectangle over a layer and applies the red-eye operation inside it as one
 * undoable command. MousePress locks the document and shows the rectangle, MouseMove moves its
 * corner, and MouseRelease removes it and hands the area to CorrectRect and Correct. The drag's
 * state is shared by these methods: once dragging is set, each way out must reach EndDrag, or the
 * document stays locked and the tool refuses further drags. RemoveRectangle clears only the
 * visible part.
 */
#include "VNRedEyeCorrection.h"

#include "CommandHandOver.h"
#include "ControlNode.h"
#include "GeometryItem.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KeloUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "RectangleItem.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNPixelRatioRound.h"
#include "VNRedEyeOperation.h"
#include "VNRedEyeToolbar.h"
#include "VNSelectionPainter.h"
#include "VNStringHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QGraphicsScene>

#include <cmath>
#include <exception>
#include <memory>

namespace
{
const char* const RedEyeLogPath = "src\\VNRedEyeCorrection";
} // namespace

// The pixel ratio is read once, as a whole number, and MouseRelease scales the rectangle with that
// stored value.
VNRedEyeCorrection::VNRedEyeCorrection()
    : VNUserInteractionTool(QStringLiteral("{00000000-0000-0000-0000-000000000010}"), QStringLiteral("RedEye"), 1)
    , pixelRatio(int(VNPixelRatioRound::GetPixelRatio()))
{
}

VNRedEyeCorrection::~VNRedEyeCorrection()
{
    delete toolbar;
    delete rectangleItem;
}

void VNRedEyeCorrection::Initialize()
{
    VNUserInteractionTool::Initialize();
    toolbar = new VNRedEyeToolbar(nullptr, Qt::WindowFlags());
    VNToolBarManager::Add(toolbar, toolbar->windowTitle());
    cursor = QCursor(QPixmap(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:red-eyes_cursor.png"))), 0, 0);
}

void VNRedEyeCorrection::SaveSettings()
{
    // A missing action is stored as inactive; a missing toolbar leaves the stored intensity as it
    // was.
    const VNActivateAction* action = GetAction();
    VNApplication::SetUserValue(GetName() + QStringLiteral("/Active"), action && action->IsChecked() ? 1 : 0);
    if (toolbar)
        VNApplication::SetUserValue(GetName() + QStringLiteral("/Intensity"), toolbar->GetIntensity());
}

void VNRedEyeCorrection::LoadSettings()
{
    // With nothing stored, the intensity becomes 1.0 and the tool is left unchecked.
    if (toolbar)
        toolbar->SetIntensity(VNApplication::GetUserValue(GetName() + QStringLiteral("/Intensity"), 1.0).toDouble());
    if (VNActivateAction* action = GetAction())
        action->SetChecked(VNApplication::GetUserValue(GetName() + QStringLiteral("/Active"), 0).toInt() != 0);
}

bool VNRedEyeCorrection::CanActivate()
{
    return !dragging;
}

KLDocumentInterface* VNRedEyeCorrection::CurrentDocument() const
{
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

// Decides whether the selected layer can be corrected now. It is asked before a drag, again on
// release and for the cursor, so the three agree on the rule: one selected raster layer, its mask
// not selected, and neither lock bit 0x2 nor 0x8 set.
bool VNRedEyeCorrection::CanCorrect() const
{
    const int i = GetSelectedLayerIndex();
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (i == -1 || !document)
        return false;
    // The model counts layers from 0 and the document from 1, so document layer 3 is row 2 for the
    // model. Mixing the two would test the neighbouring layer.
    const uint row = uint(i - 1);
    if (model->GetMaskSelected(row))
        return false;
    const uint flags = model->GetLockFlags(row);
    if (flags & 0x2 || flags & 0x8)
        return false;
    return document->GetLayerType(uint(i)) == KLDocumentInterface::RasterLayer;
}

QPointF VNRedEyeCorrection::ClampToDocument(const QPointF& point) const
{
    KLDocumentInterface* document = CurrentDocument();
    const QSize size = document ? document->GetSize() : QSize(0, 0);
    // The far edges are included: in a document 1920 wide, x = 2000 becomes 1920. Without a
    // document each point becomes (0, 0).
    return QPointF(qBound(0.0, point.x(), double(size.width())), qBound(0.0, point.y(), double(size.height())));
}

// Keeps one coordinate of the pointer and derives the other from the ratio of width to height. The
// previous corner tells which side leads. With the anchor at (0, 0), ratio 2 and the pointer at
// (40, 12), a previous corner at (10, 10) lets the height lead and gives (24, 12); one at (50, 10)
// lets the width lead and gives (40, 20). The signs of dx and dy keep the result on the pointer's
// side of the anchor.
QPointF VNRedEyeCorrection::ConstrainToAspect(const QPointF& anchor, const QPointF& corner, const QPointF& point,
                                              double ratio)
{
    const double dx = point.x() - anchor.x();
    const double dy = point.y() - anchor.y();
    const double wide = std::abs(corner.x() - anchor.x());
    const double high = std::abs(corner.y() - anchor.y());
    const bool fartherInX = std::abs(corner.x() - point.x()) >= std::abs(corner.y() - point.y());
    const bool heightDrives = fartherInX ? (high > std::abs(dy) || wide <= std::abs(dx))
                                         : (wide <= std::abs(dx) && high > std::abs(dy));
    if (heightDrives)
        return QPointF(anchor.x() + (dx >= 0 ? 1 : -1) * std::abs(dy) * ratio, point.y());
    return QPointF(point.x(), anchor.y() + (dy < 0 ? -1 : 1) * std::abs(dx) / ratio);
}

void VNRedEyeCorrection::MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons)
{
    VNDocumentView* view = GetView();
    KLDocumentInterface* document = CurrentDocument();
    // A press during a drag is ignored, so a second rectangle cannot replace the first or take the
    // document's lock again.
    if (button != Qt::LeftButton || dragging || !view || !document || !view->scene() || !CanCorrect())
        return;
    auto* item = dynamic_cast<RectangleItem*>(GeometryItem::ItemFactory.Create(2));
    if (!item)
        return;
    const QPointF p = ClampToDocument(scenePos);
    // The clamped point is not negative, so adding 0.5 and truncating rounds to the nearest pixel:
    // 12.5 becomes 13. The rectangle starts with no size and grows by its corner node.
    item->setRect(QRectF(int(p.x() + 0.5), int(p.y() + 0.5), 0, 0));
    view->scene()->addItem(item);
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setAnimated(40, 6, new VNSelectionPainter(item));
    item->startAnimate();
    rectangleItem = item;
    // The view and document of the press are remembered, so the clean-up reaches them and not
    // whatever is current by then.
    dragView = view;
    lockedDocument = document;
    // The result is kept because EndDrag may only give back a lock that was really obtained.
    lockTaken = document->Lock();
    view->EnableAutoscroll(true);
    dragging = true;
}

void VNRedEyeCorrection::MouseMove(const QPointF& scenePos, const QPointF&, Qt::MouseButtons buttons)
{
    // The comparison is exact: while another button is held along with the left one, the corner
    // stays where it is.
    if (buttons != Qt::LeftButton || !dragging || !rectangleItem)
        return;
    // Node 2 follows the pointer and node 0 is the fixed corner opposite. Without node 0 the move
    // still works, but Shift has no effect.
    ControlNode* corner = rectangleItem->getCNodeByIndex(2);
    ControlNode* anchor = rectangleItem->getCNodeByIndex(0);
    if (!corner)
        return;
    QPointF p = ClampToDocument(scenePos);
    KLDocumentInterface* document = CurrentDocument();
    const QSize size = document ? document->GetSize() : QSize();
    if (anchor && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && size.height() > 0)
        p = ConstrainToAspect(anchor->scenePos(), corner->scenePos(), p,
                              double(size.width()) / double(size.height()));
    // The pointer arrives in scene coordinates, while the node is placed in those of the rectangle
    // item.
    corner->setPos(rectangleItem->mapFromScene(p));
}

void VNRedEyeCorrection::MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // After a cancelled drag the button is still down; its release ends here because dragging is
    // already false.
    if (button != Qt::LeftButton || !dragging)
        return;
    MouseMove(scenePos, scenePos, buttons);
    QRect rect;
    // The rectangle is read before RemoveRectangle, which gives up the item. If the item is gone,
    // the rectangle stays empty and Correct finds nothing to treat.
    if (rectangleItem)
        rect = rectangleItem->mapToScene(rectangleItem->rect()).boundingRect().toRect();
    RemoveRectangle();
    const int k = pixelRatio;
    rect = QRect(QPoint(rect.left() * k, rect.top() * k), QPoint(rect.right() * k, rect.bottom() * k));
    // The layer may have become locked or changed kind during the drag.
    if (CanCorrect())
        CorrectRect(rect);
    else
        EndDrag();
}

void VNRedEyeCorrection::RemoveRectangle()
{
    if (rectangleItem)
    {
        if (QGraphicsScene* scene = rectangleItem->scene())
            scene->removeItem(rectangleItem);
        // The item leaves the scene at once but is destroyed later from the event loop, so event
        // handling still in progress does not lose it. Clearing the pointer makes a second call
        // harmless.
        rectangleItem->deleteLater();
        rectangleItem = nullptr;
    }
    if (dragView)
        dragView->EnableAutoscroll(false);
    dragView = nullptr;
}

void VNRedEyeCorrection::EndDrag()
{
    // The flag falls before the document is unlocked, so a slot reached from Unlock already finds
    // CanActivate true. Clearing lockedDocument afterwards keeps a repeated call from unlocking
    // twice.
    dragging = false;
    if (lockedDocument && lockTaken)
        lockedDocument->Unlock();
    lockedDocument = nullptr;
    lockTaken = false;
}

void VNRedEyeCorrection::CancelOperation()
{
    // Without a drag this does nothing, so the detaching of a view and FinishOperation can call it
    // at any time.
    if (!dragging)
        return;
    RemoveRectangle();
    EndDrag();
}

void VNRedEyeCorrection::FinishOperation()
{
    // Finishing from outside discards the rectangle; only the release of the mouse button applies
    // the correction.
    CancelOperation();
}

// Holds the document's lock until the correction is over and releases it on each path: after the
// work, when no single layer is selected, and when an exception passes through.
void VNRedEyeCorrection::CorrectRect(const QRect& rect)
{
    KLDocumentInterface* document = CurrentDocument();
    if (document && GetSelectedLayerIndex() != -1)
    {
        try
        {
            Correct(document, rect);
        }
        catch (...)
        {
            EndDrag();
            throw;
        }
    }
    EndDrag();
}

// Works in two coordinate systems: rect, layerRect and treated are in the document's, r and
// inLayer in the layer's. The operation computes a complete new layer image first; the layer
// itself changes only after the undo data has been collected.
void VNRedEyeCorrection::Correct(KLDocumentInterface* document, const QRect& rect)
{
    const uint i = uint(GetSelectedLayerIndex());
    const QRect layerRect = document->GetLayerOffset(i);
    // With the layer at (100, 50), a rectangle starting at (120, 70) starts at (20, 20) in the
    // layer. Parts outside the layer are cut off first.
    const QRect r = (rect & layerRect).translated(-layerRect.topLeft());
    const bool selection = document->HasSelection();
    // This is the area that can change, back in document coordinates; it limits the undo tiles and
    // the redrawing, while the operation receives r and the selection mask separately.
    QRect treated = r.translated(layerRect.topLeft());
    if (selection)
        treated &= document->GetSelectionGeometry();
    // Nothing of the layer, or of the selection, lies in the rectangle.
    if (treated.isEmpty())
        return;
    std::unique_ptr<VNRedEyeOperation> operation;
    {
        // The read locks cover only the collection of the inputs; Execute runs after both are
        // released.
        KLDocumentLayerLockerForRead locker(document, i);
        KLDocumentSelectionLockerForRead selectionLocker(document);
        const VNRedEyeOperation::Image* image = document->GetLayerImage(i);
        if (!image)
            return;
        // The mask's position is made relative to the layer: a mask at (110, 60) over a layer at
        // (100, 50) gives (10, 10).
        const QPoint offset = document->GetSelectionMaskOffset() - layerRect.topLeft();
        operation.reset(new VNRedEyeOperation(toolbar ? toolbar->GetIntensity() : 1.0, *image,
                                              selection ? document->GetSelectionMask() : VNRedEyeOperation::Image(),
                                              r, offset, GetView()));
    }
    operation->SetProgressLabel(tr("Red eyes reduction:"));
    // Any other result ends the work here, with the layer untouched and no command recorded.
    if (operation->Execute() != 1)
        return;
    std::unique_ptr<LayerPaintCommandData> data;
    std::unique_ptr<KeloCommand> command;
    // Exceptions from the operation itself arise before this block and go straight to CorrectRect;
    // those from here on are logged.
    try
    {
        data.reset(new LayerPaintCommandData);
        data->SetLayerID(i);
        data->SetUndoGeometry(layerRect);
        const QRect inLayer = treated.translated(-layerRect.topLeft());
        {
            // The undo tiles must be taken before the layer is overwritten below. This lock ends
            // with its block, since the layer locks are not recursive and the write lock follows.
            KLDocumentLayerLockerForRead locker(document, i);
            const VNRedEyeOperation::Image* image = document->GetLayerImage(i);
            if (!image)
                return;
            QRect undoRect;
            QRect redoRect;
            // The tiles come with the rectangle they really cover, which is stored beside them so
            // that undo and redo put them back in the right place.
            const VNRedEyeOperation::Image undo = image->GetTiles(inLayer, &undoRect);
            const VNRedEyeOperation::Image redo = operation->GetImage().GetTiles(inLayer, &redoRect);
            data->SetUndoImage(undo, undoRect);
            data->SetRedoImage(redo, redoRect);
            data->SetRedoGeometry(treated);
        }
        {
            KLDocumentLayerLockerForWrite locker(document, i);
            if (VNRedEyeOperation::Image* image = document->GetLayerImage(i))
                *image = operation->GetImage();
        }
        // The picture is recomposed after the write lock is gone, and only where pixels can have
        // changed.
        document->Recompose(treated);
        command.reset(new LayerPaintCommand(document, false));
        // The command takes over the data; until this point the unique pointer frees it on an
        // early return or exception.
        command->SetCommandData(data.release());
        command->setText(tr("Red eyes reduction"));
        VNDocumentView* view = GetView();
        // The layer holds the result already: without a history nothing is recorded.
        if (KeloUndoStack* history = view ? view->GetHistory() : nullptr)
            HandOverCommand(history, command, nullptr);
    }
    catch (const std::exception& e)
    {
        // The line numbers are those the support team searches the logs for.
        ::KLLog::Exception(__DATE__, __TIME__, 595, RedEyeLogPath, e.what());
    }
    catch (...)
    {
        ::KLLog::UnknownException(__DATE__, __TIME__, 600, RedEyeLogPath);
        // CorrectRect catches this, ends the drag and passes it on, whereas a standard exception
        // stops at the log.
        throw;
    }
}

void VNRedEyeCorrection::UpdateCursor(const QPointF&)
{
    // The point plays no part: the cursor depends on CanCorrect alone, which is why the slots
    // below can pass an empty one.
    if (VNDocumentView* view = GetView())
        view->SetOverrideCursor(CanCorrect() ? cursor : QCursor(Qt::ForbiddenCursor));
}

int VNRedEyeCorrection::GetToolBoxIndex()
{
    return -1;
}

void VNRedEyeCorrection::OnKeyPressed(int key)
{
    if (key == Qt::Key_Escape && dragging)
        CancelOperation();
}

void VNRedEyeCorrection::OnKeyReleased(int)
{
}

void VNRedEyeCorrection::OnActivationChanged(bool activated)
{
    // Deactivation changes neither the tool widget nor the toolbar here.
    if (!activated)
        return;
    VNToolWidgetManager::Activate(nullptr);
    VNToolBarManager::Activate(toolbar);
}

OToolBoxButton* VNRedEyeCorrection::CreateToolButton()
{
    // The tool supplies no tool-box button of its own.
    return nullptr;
}

// Connects or disconnects what can change the answer of CanCorrect. The two halves must list the
// same signals: one left connected would be doubled at the next attach and run its slot twice.
// Document, model and selection are checked separately, so a view lacking one still follows the
// others.
void VNRedEyeCorrection::ConnectView(VNDocumentView* view, bool on)
{
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (on)
    {
        if (document)
            connect(document, &KLDocumentInterface::LocksChanged, this, &VNRedEyeCorrection::OnLocksChanged);
        if (model)
        {
            connect(model, &KLDocumentModel::MaskSelectedChanged, this, &VNRedEyeCorrection::OnMaskSelected);
            connect(model, &KLDocumentModel::LayerSelectedChanged, this, &VNRedEyeCorrection::OnLayerSelected);
        }
        if (selection)
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &VNRedEyeCorrection::OnLayerSelectionChanged);
        return;
    }
    if (document)
        disconnect(document, &KLDocumentInterface::LocksChanged, this, &VNRedEyeCorrection::OnLocksChanged);
    if (model)
    {
        disconnect(model, &KLDocumentModel::MaskSelectedChanged, this, &VNRedEyeCorrection::OnMaskSelected);
        disconnect(model, &KLDocumentModel::LayerSelectedChanged, this, &VNRedEyeCorrection::OnLayerSelected);
    }
    if (selection)
        disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                   &VNRedEyeCorrection::OnLayerSelectionChanged);
}

void VNRedEyeCorrection::OnViewAttached(VNDocumentView* view)
{
    ConnectView(view, true);
}

void VNRedEyeCorrection::OnViewDetached(VNDocumentView* view)
{
    // As Escape: the drag leaves nothing behind and the document unlocked.
    CancelOperation();
    ConnectView(view, false);
}

// This slot and the three after it refresh the cursor at once, so it turns to the forbidden sign
// or back without waiting for a mouse move.
void VNRedEyeCorrection::OnLocksChanged(uint, uint)
{
    UpdateCursor(QPointF());
}

void VNRedEyeCorrection::OnMaskSelected(bool)
{
    UpdateCursor(QPointF());
}

void VNRedEyeCorrection::OnLayerSelected(bool)
{
    UpdateCursor(QPointF());
}

void VNRedEyeCorrection::OnLayerSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    UpdateCursor(QPointF());
}

QPixmap VNRedEyeCorrection::GetIcon() const
{
    return QPixmap(VNStringHelper::DPIAdjustImageName(QStringLiteral("theme:red-eyes-icon.png")));
}

QString VNRedEyeCorrection::GetCaption() const
{
    return tr("Healing: Red eyes reduction");
}
