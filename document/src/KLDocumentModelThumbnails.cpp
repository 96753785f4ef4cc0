// The thumbnail side of the layers model: requests gathered on the GUI
// thread, one job per kind on the global pool, results stored on the GUI thread.

#include "KLDocumentModel.h"

#include "KLChannelModel.h"
#include "KLDocumentInterface.h"
#include "KLRGBA32ColorProfileTransform.h"
#include "KLThumbnailFit.h"
#include "KLThumbnailWorkers.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtGui/QGuiApplication>

namespace
{
// Limits the layer, mask and styled thumbnails; the document thumbnail has a width and height of
// its own.
const int LayerThumbnailLongSide = 128;

double ThumbnailPixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// A job may hand back a null pointer, as MakeStyledThumbnail does without a document; it becomes a
// null QImage, so the stored value is still an image.
QImage ThumbnailImageOrNull(const QSharedPointer<QImage>& image)
{
    return image ? *image : QImage();
}
} // namespace

// Each finished signal leads to the slot that starts the next job of its kind, so requests
// gathered during a run are picked up when it ends.
void KLDocumentModel::ConnectThumbnailWatchers()
{
    connect(m_documentWatcher, &QFutureWatcherBase::resultReadyAt, this,
            &KLDocumentModel::OnMakeDocumentThumbnailRadyAt);
    connect(m_documentWatcher, &QFutureWatcherBase::finished, this, &KLDocumentModel::OnMakeDocumentThumbnailFinished);
    connect(m_layerWatcher, &QFutureWatcherBase::resultReadyAt, this, &KLDocumentModel::OnMakeLayerThumbnailRadyAt);
    connect(m_layerWatcher, &QFutureWatcherBase::finished, this, &KLDocumentModel::OnMakeLayerThumbnailFinished);
    connect(m_maskWatcher, &QFutureWatcherBase::resultReadyAt, this, &KLDocumentModel::OnMakeMaskThumbnailRadyAt);
    connect(m_maskWatcher, &QFutureWatcherBase::finished, this, &KLDocumentModel::OnMakeMaskThumbnailFinished);
    connect(m_styledWatcher, &QFutureWatcherBase::resultReadyAt, this, &KLDocumentModel::OnStyledThumbnailReadyAt);
    connect(m_styledWatcher, &QFutureWatcherBase::finished, this, &KLDocumentModel::OnStyledThumbnailFinished);
    if (VNCMSManager* manager = VNCMSManager::GetInstance())
    {
        connect(manager, &VNCMSManager::WorkingRGBIndexChanged, this, &KLDocumentModel::OnWorkingRGBIndexChanged);
        // The index already in effect sends no change signal, so the slot is called once by hand
        // to create the transform.
        OnWorkingRGBIndexChanged(manager->GetWorkingRGBIndex());
    }
}

// Needs m_document to be set.
void KLDocumentModel::ConnectChannelModel()
{
    KLChannelModel* channels = m_document->GetChannelModel();
    if (!channels)
        return;
    connect(this, &KLDocumentModel::DocumentThumbnailChanged, channels, &KLChannelModel::OnDocumentThumbnailChanged);
    connect(this, &KLDocumentModel::StyledThumbnailChanged, channels, &KLChannelModel::OnStyledThumbnailChanged);
    // Thumbnails made before the connection have sent their signal already, so the channel model
    // is told once directly, by the slot that matches the style state.
    if (m_document->GetStyleState())
        channels->OnStyledThumbnailChanged();
    else
        channels->OnDocumentThumbnailChanged();
}

void KLDocumentModel::DisconnectChannelModel()
{
    KLChannelModel* channels = m_document->GetChannelModel();
    if (!channels)
        return;
    disconnect(this, &KLDocumentModel::DocumentThumbnailChanged, channels,
               &KLChannelModel::OnDocumentThumbnailChanged);
    disconnect(this, &KLDocumentModel::StyledThumbnailChanged, channels, &KLChannelModel::OnStyledThumbnailChanged);
}

QImage KLDocumentModel::GetDocumentThumbnail() const
{
    return m_documentThumbnail;
}

QImage KLDocumentModel::GetRawDocumentThumbnail() const
{
    return m_rawDocumentThumbnail;
}

QImage KLDocumentModel::GetStyledThumbnail() const
{
    return m_styledThumbnail;
}

void KLDocumentModel::UpdateDocumentPreview()
{
    PushDocumentThumbnailTask();
}

void KLDocumentModel::UpdateLayerThumbnail(unsigned int row)
{
    // Rows count from 0 but document index 0 is the composite, so row 0 is layer 1 and row 2 is
    // layer 3.
    if (m_document)
        PushLayerThumbnailTask(uint(row + 1));
}

void KLDocumentModel::UpdateMaskThumbnail(unsigned int row)
{
    if (m_document)
        PushMaskThumbnailTask(uint(row + 1));
}

bool KLDocumentModel::CanStartJobs() const
{
    return m_document && !m_documentClosing;
}

// The task carries the layer's id, not its index: layers may be moved or deleted while the job
// runs, and StoreItemThumbnail looks the index up again.
KLDocumentModel::ThumbnailTask KLDocumentModel::MakeTask(uint index, const QSize& size) const
{
    ThumbnailTask task;
    task.layerUID = m_document->GetLayerUID(index);
    task.size = size;
    task.pixelRatio = ThumbnailPixelRatio();
    return task;
}

// Returned by value, so each job works on its own copy while OnWorkingRGBIndexChanged overwrites
// the member.
KLRGBA32ColorProfileTransform KLDocumentModel::CurrentTransform() const
{
    return m_thumbnailTransform ? *m_thumbnailTransform : KLRGBA32ColorProfileTransform();
}

// When idle, the request starts a job at once; otherwise it waits in the list and the next job
// takes the whole list. Repeated requests for one layer are not merged.
void KLDocumentModel::PushLayerThumbnailTask(uint index)
{
    m_layerTasks.append(MakeTask(index, QSize(m_layerThumbWidth, m_layerThumbHeight)));
    if (m_layerIdle)
        OnMakeLayerThumbnailFinished();
}

void KLDocumentModel::PushMaskThumbnailTask(uint index)
{
    m_maskTasks.append(MakeTask(index, QSize(m_layerThumbWidth, m_layerThumbHeight)));
    if (m_maskIdle)
        OnMakeMaskThumbnailFinished();
}

// The whole picture is redone each time, so a flag replaces the list: five requests during a run
// lead to one further run. It must be set before the slot is called, which reads it.
void KLDocumentModel::PushDocumentThumbnailTask()
{
    m_documentRequested = true;
    if (m_documentIdle)
        OnMakeDocumentThumbnailFinished();
    m_styledRequested = true;
    if (m_styledIdle)
        OnStyledThumbnailFinished();
}

void KLDocumentModel::OnMakeLayerThumbnailFinished()
{
    // Reached both from the watcher's finished signal and from a push while idle. When jobs may
    // not start, the gathered tasks stay in the list for a later call.
    if (m_layerTasks.isEmpty() || !CanStartJobs())
    {
        m_layerIdle = true;
        return;
    }
    m_layerIdle = false;
    m_layerWatcher->setFuture(QtConcurrent::mapped(m_layerTasks, MakeLayerThumbnail(this, CurrentTransform())));
    // The running job holds its own copy of the list, so clearing it here just makes room for new
    // requests.
    m_layerTasks.clear();
}

void KLDocumentModel::OnMakeMaskThumbnailFinished()
{
    if (m_maskTasks.isEmpty() || !CanStartJobs())
    {
        m_maskIdle = true;
        return;
    }
    m_maskIdle = false;
    // Unlike the layer job, this one is given no colour transform.
    m_maskWatcher->setFuture(QtConcurrent::mapped(m_maskTasks, MakeMaskThumbnail(this)));
    m_maskTasks.clear();
}

void KLDocumentModel::OnMakeDocumentThumbnailFinished()
{
    m_documentIdle = !m_documentRequested || !CanStartJobs();
    if (m_documentIdle)
        return;
    // Index 0 is the composite, so this task asks for the picture of the whole document.
    const ThumbnailTask task = MakeTask(0, QSize(m_documentThumbWidth, m_documentThumbHeight));
    m_documentWatcher->setFuture(
        QtConcurrent::run(MakeLayerThumbnailWithAspectRatio(this, CurrentTransform()), task));
    m_documentRequested = false;
}

void KLDocumentModel::OnStyledThumbnailFinished()
{
    m_styledIdle = !m_styledRequested || !CanStartJobs();
    if (m_styledIdle)
        return;
    // The pixel ratio, size and transform are read here on the GUI thread and passed as copies, so
    // the worker does not read these members while they change.
    m_styledWatcher->setFuture(QtConcurrent::run(this, &KLDocumentModel::MakeStyledThumbnail, ThumbnailPixelRatio(),
                                                 QSize(m_layerThumbWidth, m_layerThumbHeight), CurrentTransform()));
    m_styledRequested = false;
}

// Runs on a pool thread and reads m_document there, which is why StopThumbnails and
// QuiesceThumbnails wait for this job too.
QSharedPointer<QImage> KLDocumentModel::MakeStyledThumbnail(double ratio, const QSize& size,
                                                            const KLRGBA32ColorProfileTransform& transform)
{
    const KLDocumentInterface* document = m_document;
    if (!document)
        return QSharedPointer<QImage>();
    QImage picture = document->MakeDocumentThumbnail(ThumbnailPixelSize(size, ratio), true);
    // The picture is requested in device pixels; tagging it with the ratio makes Qt draw it at its
    // logical size.
    picture.setDevicePixelRatio(ratio);
    transform(picture);
    return QSharedPointer<QImage>::create(picture);
}

void KLDocumentModel::StoreItemThumbnail(QFutureWatcher<ThumbnailResult>* watcher, int position, int role)
{
    if (!m_document)
        return;
    const ThumbnailResult result = watcher->resultAt(position);
    const int index = m_document->GetLayerIndex(result.layerUID);
    // Drops results for a layer that is no longer in the document, and for index 0, the composite,
    // which has no item.
    if (index < 1)
        return;
    if (QStandardItem* layerItem = ItemOfIndex(uint(index)))
        layerItem->setData(ThumbnailImageOrNull(result.image), role);
}

void KLDocumentModel::OnMakeLayerThumbnailRadyAt(int position)
{
    StoreItemThumbnail(m_layerWatcher, position, LayerThumbnailRole);
}

void KLDocumentModel::OnMakeMaskThumbnailRadyAt(int position)
{
    StoreItemThumbnail(m_maskWatcher, position, MaskThumbnailRole);
}

void KLDocumentModel::OnMakeDocumentThumbnailRadyAt(int position)
{
    if (!m_document)
        return;
    const ThumbnailResult result = m_documentWatcher->resultAt(position);
    // Both images are stored before the signal, so a receiver reading either getter sees the pair
    // from one job.
    m_documentThumbnail = ThumbnailImageOrNull(result.image);
    m_rawDocumentThumbnail = ThumbnailImageOrNull(result.rawImage);
    emit DocumentThumbnailChanged();
}

void KLDocumentModel::OnStyledThumbnailReadyAt(int position)
{
    if (!m_document)
        return;
    m_styledThumbnail = ThumbnailImageOrNull(m_styledWatcher->resultAt(position));
    emit StyledThumbnailChanged();
}

void KLDocumentModel::OnCompositionChanged(const QRect&)
{
    // Changes inside a modification start no job. The changed rectangle is not used, as the
    // thumbnail is always made whole.
    if (m_document && !m_document->IsInModification())
        PushDocumentThumbnailTask();
}

void KLDocumentModel::OnStyledCompositionChanged(const QRect&)
{
    if (m_document && !m_document->IsInModification())
        PushDocumentThumbnailTask();
}

void KLDocumentModel::OnDocumentSizeChanged(const QSize& size)
{
    // The new size must be stored before the update, because each task copies it when it is
    // pushed.
    const QSize thumbnail = FitThumbnailSize(size, LayerThumbnailLongSide);
    m_layerThumbWidth = thumbnail.width();
    m_layerThumbHeight = thumbnail.height();
    OnUpdateAllThumbnails();
}

// Takes a document index as it is, unlike UpdateLayerThumbnail, which takes a row.
void KLDocumentModel::OnLayerDataChanged(uint index)
{
    if (m_document)
        PushLayerThumbnailTask(index);
}

void KLDocumentModel::OnMaskDataChanged(uint index)
{
    if (m_document)
        PushMaskThumbnailTask(index);
}

void KLDocumentModel::OnUpdateAllThumbnails(const QRect&)
{
    if (!m_document)
        return;
    // Waiting tasks may carry an old size, and every row is asked for again below.
    m_maskTasks.clear();
    m_layerTasks.clear();
    const int rows = rowCount();
    for (int index = 1; index <= rows; ++index)
    {
        // With five rows and no job running, layer 1 starts alone and layers 2 to 5 go together in
        // the next job.
        PushLayerThumbnailTask(uint(index));
        PushMaskThumbnailTask(uint(index));
    }
    PushDocumentThumbnailTask();
}

void KLDocumentModel::OnWorkingRGBIndexChanged(int index)
{
    VNCMSManager* manager = VNCMSManager::GetInstance();
    if (!manager)
        return;
    // Created even without a document, and then a default transform until a call with a document
    // fills it.
    if (!m_thumbnailTransform)
        m_thumbnailTransform = new KLRGBA32ColorProfileTransform;
    if (!m_document)
        return;
    *m_thumbnailTransform = KLRGBA32ColorProfileTransform(m_document->GetICCProfile(), manager->GetRGBProfile(index));
    OnUpdateAllThumbnails();
}

void KLDocumentModel::OnDocumentAboutToClose()
{
    // Running jobs still read the document, so they are waited for first; the flag then keeps
    // CanStartJobs false until QuiesceThumbnails clears it.
    StopThumbnails();
    m_documentClosing = true;
}

// Ends all jobs and leaves every kind idle with the closing flag cleared, so the next push starts
// a job at once. The document and styled requests stay marked as due.
void KLDocumentModel::QuiesceThumbnails()
{
    m_layerTasks.clear();
    WaitForJob(m_documentWatcher);
    m_documentIdle = true;
    m_documentRequested = true;
    WaitForJob(m_layerWatcher);
    m_layerIdle = true;
    m_maskTasks.clear();
    WaitForJob(m_maskWatcher);
    m_maskIdle = true;
    WaitForJob(m_styledWatcher);
    m_styledIdle = true;
    m_styledRequested = true;
    m_documentClosing = false;
}

// Also ends all jobs, but leaves the idle flags false with nothing running: later pushes just
// gather, since no finished signal is left to start them. QuiesceThumbnails makes the kinds idle
// again.
void KLDocumentModel::StopThumbnails()
{
    WaitForJob(m_documentWatcher);
    m_documentIdle = false;
    m_layerTasks.clear();
    WaitForJob(m_layerWatcher);
    m_layerIdle = false;
    m_maskTasks.clear();
    WaitForJob(m_maskWatcher);
    m_maskIdle = false;
    WaitForJob(m_styledWatcher);
    m_styledIdle = false;
}

void KLDocumentModel::WaitForJob(QFutureWatcherBase* watcher)
{
    // Nothing is cancelled: the call blocks until every task of the current job has run.
    watcher->waitForFinished();
    // The finished job has posted its results and its end already. Delivered
    // once the watcher watches the next job, they would be taken for that
    // job's: results read at the old positions, and an end that starts a
    // further job while the watched one still runs.
    QCoreApplication::removePostedEvents(watcher, QEvent::FutureCallOut);
}
