// Filling the current path's shape into the selected layer or its mask: with
// the fill options dialog's contents, blend mode and opacity ("Fill path"),
// or at once with the foreground colour. The target grows to cover the
// shape; inside a selection only the selected part is filled, weighted by it.
#include "LayersWidget.h"

#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLDrawHelpers.h"
#include "KLFillOptionsDialog.h"
#include "KLLayerWaitCursor.h"
#include "KLLayersListView.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLPathsListModel.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidgetGuard.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>

#include <cmath>

namespace
{
using FillImage = KLImage<KLRGBA32i, 128, 128>;

// Whether the rectangle's edges are numbers that QRectF::toRect can round
// into an int rectangle; a path with points at infinity, NaN or far beyond
// any image has no such bounds.
bool FillBoundsUsable(const QRectF& bounds)
{
    constexpr double limit = 1 << 29;
    for (double edge : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()})
        if (!std::isfinite(edge) || std::abs(edge) > limit)
            return false;
    return true;
}

// What to fill with and how.
struct FillChoice
{
    QBrush brush;
    unsigned mode = 0;
    double opacity = 1.0;
};

// The selection mask and its rectangle, when the document has a selection.
struct FillSelection
{
    bool present = false;
    FillImage mask;
    QRect geometry;
};

FillSelection FillCopySelection(KLDocumentInterface* document)
{
    FillSelection selection;
    const KLDocumentSelectionLockerForRead locker(document);
    selection.present = document->HasSelection();
    if (selection.present)
    {
        selection.mask = document->GetSelectionMask();
        selection.geometry = document->GetSelectionGeometry();
    }
    return selection;
}

// The fill laid onto the result over the whole grown rectangle, through the
// selection where there is one.
void FillBlend(const FillImage& fill, FillImage& result, const FillChoice& choice, const FillSelection& selection,
               const QRect& grown, bool alphaLock)
{
    if (selection.present)
        BlendMaskOn(fill, fill.GetRect(), choice.mode, result, result.GetRect(), choice.opacity, selection.mask,
                    grown.translated(-selection.geometry.topLeft()), false, alphaLock);
    else
        BlendOn(fill, fill.GetRect(), choice.mode, result, result.GetRect(), choice.opacity, alphaLock);
}

// The paint data of a grown target: the old image over the old rectangle,
// the result over the grown one.
template <class Data>
std::unique_ptr<Data> FillPaintData(unsigned index, const FillImage& old, const QRect& oldRect, const FillImage& result,
                                    const QRect& grown)
{
    auto data = std::make_unique<Data>();
    data->SetUndoImage(old, QRect());
    data->SetRedoImage(result, QRect());
    data->SetUndoGeometry(oldRect);
    data->SetRedoGeometry(grown);
    data->SetLayerID(index);
    return data;
}
} // namespace

void LayersWidget::FillPath()
{
    FillCurrentPath(true);
}

void LayersWidget::FillPathWithForeground()
{
    FillCurrentPath(false);
}

void LayersWidget::FillCurrentPath(bool askOptions)
{
    QItemSelectionModel* layers = m_pLayersList->selectionModel();
    const QModelIndexList selected = layers ? layers->selectedIndexes() : QModelIndexList();
    if (selected.size() != 1 || !selected.first().isValid())
        return;
    const int row = selected.first().row();
    const uint index = uint(row) + 1;
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    KLPathsListModel* paths = nullptr;
    int path = 0;
    if (!document || !CurrentPath(paths, path))
        return;
    const bool toMask = model->GetMaskSelected(uint(row));

    KLLayerWaitCursor cursor;
    cursor.Hide();
    FillChoice choice;
    if (askOptions)
    {
        KLFillOptionsDialog dialog(KLMdiArea::MainWindow(), Qt::WindowFlags());
        if (dialog.Exec() != 1)
            return;
        cursor.Show();
        choice.opacity = dialog.GetOpacity() / 100.0;
        choice.mode = toMask ? 64u : unsigned(dialog.GetCompositionMode());
        choice.brush = toMask ? dialog.GetContentsMaskBrush() : dialog.GetContentsBrush();
    }
    else
    {
        choice.brush = QBrush(toMask ? VNApplication::GetMaskForeground() : VNApplication::GetForeground());
        choice.mode = toMask ? 64u : 0u;
    }
    VNApplication::FlushData();

    QPainterPath shape = paths->CalcShape(paths->GetPath(path));
    const QRectF bounds = shape.boundingRect();
    if (!FillBoundsUsable(bounds))
        return;
    const QRect shapeRect = bounds.toRect();

    const auto failed = [&] {
        cursor.Hide();
        KLMessageBox::Critical(this, tr("Operation error."), tr("Cannot complete operation. Unexpected error occurred."),
                               KLMessageBox::Close, KLMessageBox::Close);
        if (askOptions)
            cursor.Show();
    };
    const auto unknown = [&] {
        cursor.Hide();
        KLMessageBox::Warning(this, tr("Operation error"),
                              tr("Cannot complete operation. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
    };
    LayersWidgetGuard::Run(
        [&] {
            const FillSelection selection = FillCopySelection(document);
            if (toMask && !document->HasMask(index))
                return;
            KLDocumentLayerLockerForRead locker(document, index);
            const FillImage* image = toMask ? document->GetMaskImage(index) : document->GetLayerImage(index);
            if (!image)
                return;
            const QRect oldRect = toMask ? document->GetMaskOffset(index) : document->GetLayerOffset(index);
            const QRect grown = oldRect | shapeRect;
            shape.translate(-grown.topLeft());
            const FillImage old = *image;

            bool maskType = false;
            if (toMask)
                document->GetMaskType(index, maskType);
            FillImage result(unsigned(grown.width()), unsigned(grown.height()));
            result.Fill(KLRGBA32i(maskType ? 0xff000000u : 0u));
            FillImage fill(unsigned(grown.width()), unsigned(grown.height()));
            fill.Fill(KLRGBA32i(0u));
            if (toMask)
            {
                // Opaque inside the shape, then the mask brush only there.
                ::FillPath(fill, QPainter::CompositionMode_Source, shape, QBrush(QColor(0xff000000u)));
                ::FillPath(fill, QPainter::CompositionMode_SourceIn, shape, choice.brush);
            }
            else
            {
                ::FillPath(fill, QPainter::CompositionMode_Source, shape, choice.brush);
            }
            DrawImage(result, QPainter::CompositionMode_Source, oldRect.topLeft() - grown.topLeft(), old, 1.0, false);
            const bool alphaLock = !toMask && (document->GetLockFlags(index) & 0x1);
            FillBlend(fill, result, choice, selection, grown, alphaLock);

            std::unique_ptr<KeloCommandData> data;
            std::unique_ptr<KeloCommand> command;
            if (toMask)
            {
                data = FillPaintData<LayerMaskPaintCommandData>(index, old, oldRect, result, grown);
                command = std::make_unique<LayerMaskPaintCommand>(document, true);
            }
            else
            {
                data = FillPaintData<LayerPaintCommandData>(index, old, oldRect, result, grown);
                command = std::make_unique<LayerPaintCommand>(document, true);
            }
            locker.Unlock();
            PushOrRun(std::move(command), std::move(data));
        },
        failed, unknown);
}
