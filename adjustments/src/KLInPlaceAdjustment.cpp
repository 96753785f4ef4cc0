/*
 * Applies an adjustment directly to the pixels of the one selected layer. ReadTarget finds the
 * view, document and layer; RunOnLayer copies the pixels and selection under read locks, has the
 * work done on the copies, writes the result back and pushes the untouched copy for undo. RunWork
 * does the work on a pool thread while a progress dialog is open. A canceled or failed run leaves
 * the layer unchanged.
 */
#include "KLInPlaceAdjustment.h"

#include "KLApplyLast.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLOperationProgressDlg.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "private/KLInPlaceRun.h"
#include "private/KLInvertSeam.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QMutex>

#include <exception>
#include <utility>

namespace
{
// Guards the hook, which is set on one thread and fetched on the worker thread.
QMutex inPlaceSeamMutex;
std::function<void()> inPlaceSeamHook;
} // namespace

void KLInvertSeam::SetBeforeRun(std::function<void()> hook)
{
    QMutexLocker locker(&inPlaceSeamMutex);
    inPlaceSeamHook = std::move(hook);
}

void KLInvertSeam::BeforeRun()
{
    std::function<void()> hook;
    {
        QMutexLocker locker(&inPlaceSeamMutex);
        // The hook is copied and then called without the mutex, so it may take its time or even
        // call SetBeforeRun itself.
        hook = inPlaceSeamHook;
    }
    if (hook)
        hook();
}

bool KLInPlaceRun::RunWork(const QString& label, Work& work, QReadWriteLock& guard, bool& cancel,
                           KLAdjustmentProcessing::JobData data, Image& result)
{
    KLOperationProgressDlg dialog(KLMdiArea::MainWindow());
    dialog.SetProgressLabel(label);
    // The signals may come from the worker thread; queuing them keeps the dialog's updates on the
    // dialog's own thread.
    QObject::connect(&work.Processing(), &KLAdjustmentProcessing::RangeChanged, &dialog,
                     &KLOperationProgressDlg::SetProgressRange, Qt::QueuedConnection);
    QObject::connect(&work.Processing(), &KLAdjustmentProcessing::ProgressChanged, &dialog,
                     &KLOperationProgressDlg::SetProgressPos, Qt::QueuedConnection);
    QFutureWatcher<Image> watcher;
    // A run whose progress never reaches a maximum above its minimum (nothing
    // to do), or that ends short, still ends the dialog.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &dialog, [&dialog] {
        // The dialog may already have closed through its progress or a cancel.
        if (dialog.isVisible())
            dialog.Accept();
    });
    // Set only after finished is connected, so that a run ending at once is not missed. The lambda
    // is mutable because it moves its own copy of the data into Process.
    watcher.setFuture(QtConcurrent::run([&work, data]() mutable {
        KLInvertSeam::BeforeRun();
        return work.Process(std::move(data));
    }));
    const bool accepted = dialog.Exec() != 0;
    if (!accepted)
    {
        // The worker may still be running, so the flag is changed under the guard.
        QWriteLocker locker(&guard);
        cancel = true;
    }
    // A worker that threw hands its exception on here: it ends the run, and
    // goes no further than this log line.
    try
    {
        // A canceled run is waited for as well: the worker uses the caller's work object by
        // reference and must not outlive it.
        watcher.waitForFinished();
        if (!accepted)
            return false;
        result = watcher.result();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION("src\\KLInPlaceAdjustment", e);
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION("src\\KLInPlaceAdjustment");
        return false;
    }
    // The watcher lets go of its copy, so that the result's tiles are not
    // shared with it when they are next written.
    watcher.setFuture(QFuture<Image>());
    return true;
}

KLInPlaceAdjustment::KLInPlaceAdjustment(const QString& name, const QString& uid)
    : KLImageAdjustment(name, uid)
{
}

KLInPlaceAdjustment::~KLInPlaceAdjustment() = default;

// Each step of the chain yields null if the one before did, so only the end is tested. Exactly one
// layer must be selected. After false, some fields may be filled and must not be relied on.
bool KLInPlaceAdjustment::ReadTarget(Target& target) const
{
    KLMdiSubWindow* subWindow = GetSubWindow();
    auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    target.view = widget ? widget->GetView() : nullptr;
    target.model = target.view ? target.view->GetModel() : nullptr;
    target.document = target.model ? target.model->GetDocument() : nullptr;
    QItemSelectionModel* selection = target.view ? target.view->GetLayerSelection() : nullptr;
    if (!target.document || !selection)
        return false;
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.size() != 1 || rows.first().row() < 0)
        return false;
    target.row = uint(rows.first().row());
    // Model calls take the row, document calls the index one above it: row 2 is layer index 3.
    target.index = target.row + 1;
    return true;
}

void KLInPlaceAdjustment::TellApplyLast()
{
    if (Adjustment::KLApplyLast* applyLast = Adjustment::KLApplyLast::Instance())
        applyLast->SetLastAdjustment(this);
}

void KLInPlaceAdjustment::RunOnLayer(const Target& target, Run run)
{
    KLDocumentInterface* document = target.document;
    const uint index = target.index;
    const QRect layerRect = document->GetLayerOffset(index);
    const bool selected = document->HasSelection();
    const QRect selectionGeometry = selected ? document->GetSelectionGeometry() : QRect();
    const QRect bounding = selected ? document->GetSelectionBoundingRect() : QRect();
    // With a layer covering (0, 0) to (99, 99) and a selection starting at x = 200, the
    // intersection is empty and the message is shown.
    if ((selected ? (bounding & layerRect) : layerRect).isEmpty())
    {
        ShowEmptyAreaMessage();
        return;
    }

    KLAdjustmentProcessing::JobData data;
    {
        // The lock is held only for the copy, not during the run, which can last as long as the
        // dialog is open.
        KLDocumentLayerLockerForRead locker(document, index);
        const Image* image = document->GetLayerImage(index);
        if (!image)
            return;
        data.source = *image;
    }
    if (selected)
    {
        KLDocumentSelectionLockerForRead locker(document);
        data.selection = document->GetSelectionMask();
        // The offset is relative to the layer, the rectangle to the selection mask. With the layer
        // at (10, 20), the selection geometry at (30, 50) and its bounds at (35, 55), the offset
        // is (20, 30) and the rectangle starts at (5, 5).
        data.selectionOffset = selectionGeometry.topLeft() - layerRect.topLeft();
        data.selectionRect = bounding.translated(-selectionGeometry.topLeft());
    }
    // The untouched copy of the layer is the undo image.
    const Image source = data.source;
    Image result;
    if (!run(GetAdjustmentName() + QLatin1Char(':'), std::move(data), result))
        return;
    {
        KLDocumentLayerLockerForWrite locker(document, index);
        // The image is fetched anew, as the earlier pointer was only good under the read lock.
        if (Image* image = document->GetLayerImage(index))
            *image = result;
    }
    // Drops this copy, so that the layer does not share its tiles with it when next written.
    result = Image();
    document->Recompose(selected ? bounding : layerRect);
    PushLayerPaintCommand(target.view, document, index, source);
    TellApplyLast();
}
