// The preview widget: one load and one rendering at a time on the global
// pool, later requests coalesced into one pending task of each kind, and the
// newest rendering painted centred.

#include "KLBatchPreview.h"

#include "private/KLBatchPreviewPrivate.h"

#include "KLLog.h"
#include "KLStyleProxy.h"
#include "VNImageFileManager.h"
#include "VNImageFileReader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>

#include <cmath>
#include <exception>

namespace
{
const char* const PreviewSource = "src\\KLBatchPreview.cpp";
// Loaded thumbnails are scaled to fit this size, and small ones are enlarged to it.
const QSize PreviewLoadBound(400, 300);
} // namespace

QSharedPointer<QImage> KLBatchPreviewPrivate::DefaultPicture()
{
    // One image is shared by all previews, so it must not be painted into; a rendering works on
    // its own copy.
    static const QSharedPointer<QImage> picture(new QImage(QStringLiteral("theme:defaultbatchpreview.png")));
    return picture;
}

// Runs on a pool thread. A null result.image means that there was no manager or reader, or that
// reading the thumbnail threw, and OnLoadReadyAt then puts in the default picture. A reader that
// returns a null thumbnail gives a non-null pointer to a null QImage, which is not replaced.
KLBatchPreview::LoadResult LoadInputContent::operator()(const QString& path, const QSize& bound) const
{
    KLBatchPreview::LoadResult result;
    VNImageFileManager* files = VNImageFileManager::GetInstance();
    if (!files)
        return result;
    VNImageFileReader* reader = files->AcquireReader(QFileInfo(path).suffix());
    if (!reader)
        return result;
    try
    {
        const QImage preview = reader->ReadThumbnail(path);
        result.image.reset(new QImage(
            preview.isNull() ? QImage() : preview.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        // If this throws, the image set above is kept and the size stays as LoadResult initialised
        // it.
        result.size = reader->GetImageSize(path);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(PreviewSource, e);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(PreviewSource);
    }
    // Both handlers fall through to here, so an acquired reader is given back after a failure too.
    files->ReleaseAcquiredReader(reader);
    return result;
}

KLBatchPreview::KLBatchPreview(QWidget* parent)
    : QWidget(parent)
    , d(new KLBatchPreviewPrivate)
{
    d->sourcePicture = KLBatchPreviewPrivate::DefaultPicture();
    d->fullSize = d->sourcePicture->size();
    // Connected before the first setFuture, so that no result of a task can be missed.
    connect(&d->loadingWatcher, &QFutureWatcherBase::resultReadyAt, this, &KLBatchPreview::OnLoadReadyAt);
    connect(&d->loadingWatcher, &QFutureWatcherBase::finished, this, &KLBatchPreview::OnLoadFinished);
    connect(&d->renderingWatcher, &QFutureWatcherBase::resultReadyAt, this, &KLBatchPreview::OnUpdateReadyAt);
    connect(&d->renderingWatcher, &QFutureWatcherBase::finished, this, &KLBatchPreview::OnUpdateFinished);
}

// Running tasks own copies of what they read; their results are dropped.
KLBatchPreview::~KLBatchPreview()
{
    delete d;
}

void KLBatchPreview::SetInputFile(const QString& path)
{
    // The same path again is ignored, so a file that changed on disk is not reloaded this way.
    if (path != d->inputPath)
        LoadInput(path);
}

void KLBatchPreview::SetCropSettings(const KLBatchOutputSettings::Crop& crop)
{
    if (!(crop != d->crop))
        return;
    // Both old and new state count: switching the crop off must redraw as well, whereas a new
    // width while the crop stays off is only stored.
    const bool render = d->crop.enabled || crop.enabled;
    d->crop = crop;
    if (render)
        UpdatePreview();
}

void KLBatchPreview::SetTransformationSettings(const KLBatchOutputSettings::Transformation& transformation)
{
    if (!(transformation != d->transformation))
        return;
    const bool render = d->transformation.state || transformation.state;
    d->transformation = transformation;
    if (render)
        UpdatePreview();
}

void KLBatchPreview::SetStyleProxy(KLStyleProxy* proxy)
{
    if (proxy == d->styleProxy)
        return;
    // Without this the former proxy would go on triggering renderings, and its destruction would
    // clear the pointer to the new one.
    if (d->styleProxy)
    {
        disconnect(d->styleProxy, &QObject::destroyed, this, &KLBatchPreview::OnProxyDestroyed);
        disconnect(d->styleProxy, &KLStyleProxy::ModelChanged, this, &KLBatchPreview::OnModelChanged);
        disconnect(d->styleProxy, &KLStyleProxy::ImageReady, this, &KLBatchPreview::OnStyledImageReady);
    }
    d->styleProxy = proxy;
    if (proxy)
    {
        connect(proxy, &QObject::destroyed, this, &KLBatchPreview::OnProxyDestroyed);
        connect(proxy, &KLStyleProxy::ModelChanged, this, &KLBatchPreview::OnModelChanged);
        connect(proxy, &KLStyleProxy::ImageReady, this, &KLBatchPreview::OnStyledImageReady);
    }
    UpdatePreview();
}

QSize KLBatchPreview::sizeHint() const
{
    return QSize(400, 300);
}

void KLBatchPreview::paintEvent(QPaintEvent*)
{
    if (!d->shownPicture)
        return;
    const QImage& picture = *d->shownPicture;
    QPainter painter(this);
    // The offset turns negative when the picture is larger than the widget, as after shrinking it
    // and before the next rendering: 300 - 400 gives -50, which cuts both sides equally.
    painter.drawImage(QPoint(int(std::trunc(width() * 0.5 - picture.width() * 0.5)),
                             int(std::trunc(height() * 0.5 - picture.height() * 0.5))),
                      picture);
}

void KLBatchPreview::resizeEvent(QResizeEvent* event)
{
    UpdatePreview();
    QWidget::resizeEvent(event);
}

void KLBatchPreview::LoadInput(const QString& path)
{
    d->inputPath = path;
    // A running load is not cancelled. The newest path waits in inputPath, while loadingPath still
    // names the file being read, so that its result gets the right path.
    if (d->loadingRunning)
    {
        d->loadPending = true;
        return;
    }
    d->loadingRunning = true;
    d->loadingPath = path;
    d->loadingWatcher.setFuture(QtConcurrent::run(LoadInputContent(), path, PreviewLoadBound));
}

void KLBatchPreview::OnLoadReadyAt(int index)
{
    const LoadResult result = d->loadingWatcher.resultAt(index);
    d->sourcePicture = result.image;
    d->sourcePath = d->loadingPath;
    d->fullSize = result.size;
    // Only the picture is replaced; sourcePath remains the path that failed, and ShownInputChanged
    // can still report it.
    if (!d->sourcePicture)
    {
        d->sourcePicture = KLBatchPreviewPrivate::DefaultPicture();
        d->fullSize = d->sourcePicture->size();
    }
    emit PreviewHasLoaded(*d->sourcePicture);
    UpdatePreview();
}

// Of several paths given during one load only the last is loaded next.
void KLBatchPreview::OnLoadFinished()
{
    d->loadingRunning = false;
    if (!d->loadPending)
        return;
    d->loadPending = false;
    d->loadingRunning = true;
    d->loadingPath = d->inputPath;
    d->loadingWatcher.setFuture(QtConcurrent::run(LoadInputContent(), d->inputPath, PreviewLoadBound));
}

void KLBatchPreview::UpdatePreview()
{
    // The pending flag carries no settings, since the next call reads the current ones. Ten
    // changes during one rendering therefore lead to one more rendering.
    if (d->renderingRunning)
    {
        d->renderingPending = true;
        return;
    }
    d->renderingPending = false;
    d->renderingRunning = true;
    // Kept apart because a load may change sourcePath before this rendering is ready.
    d->renderingPath = d->sourcePath;
    QStringList effectIds;
    QList<QByteArray> effectParameters;
    // The proxy is read here, before the task starts, so the pool thread works on copies and does
    // not touch it.
    GetEffects(effectIds, effectParameters);
    const ApplyTransformation apply(effectIds, effectParameters);
    // Shares ownership, so the picture stays alive if a new load replaces d->sourcePicture.
    const QSharedPointer<QImage> source = d->sourcePicture;
    const QSize viewSize = size();
    const QSize fullSize = d->fullSize;
    const KLBatchOutputSettings::Transformation transformation = d->transformation;
    const KLBatchOutputSettings::Crop crop = d->crop;
    d->renderingWatcher.setFuture(QtConcurrent::run([apply, source, viewSize, fullSize, transformation, crop]() {
        return apply(source, viewSize, fullSize, transformation, crop);
    }));
}

void KLBatchPreview::GetEffects(QStringList& effectIds, QList<QByteArray>& effectParameters) const
{
    KLStyleProxy* proxy = d->styleProxy;
    if (!proxy)
        return;
    for (int row = 0; row < proxy->rowCount(); ++row)
    {
        const QModelIndex index = proxy->index(row, 0);
        if (!proxy->IsEnabled(index))
            continue;
        // The two lists run in parallel: ApplyEffects pairs them by position, so a skipped row
        // must be missing from both.
        effectIds << proxy->GetEffectUID(index);
        effectParameters << proxy->GetSessionData(index);
    }
}

void KLBatchPreview::OnUpdateReadyAt(int index)
{
    d->lastRendering = d->renderingWatcher.resultAt(index);
    d->shownPicture = d->lastRendering;
    update();
    // A new rendering of the same input, for example after a crop change, repaints without the
    // signal.
    if (d->renderingPath == d->shownPath)
        return;
    d->shownPath = d->renderingPath;
    emit ShownInputChanged(d->shownPath);
}

void KLBatchPreview::OnUpdateFinished()
{
    // Cleared first; otherwise UpdatePreview would only mark itself pending again and nothing
    // would start.
    d->renderingRunning = false;
    if (d->renderingPending)
        UpdatePreview();
}

void KLBatchPreview::OnProxyDestroyed()
{
    // The proxy is already being destroyed, so the pointer has to go before UpdatePreview, which
    // would call it through GetEffects.
    d->styleProxy = nullptr;
    UpdatePreview();
}

void KLBatchPreview::OnModelChanged()
{
    UpdatePreview();
}

void KLBatchPreview::OnStyledImageReady(QSharedPointer<QImage> image)
{
    // Replaces only what is shown; lastRendering is kept, and the next rendering that completes
    // takes over again.
    d->shownPicture = image;
    update();
}
