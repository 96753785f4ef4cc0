// The preview widget's settings and painting. Loading the input and starting
// the renderings on the pool come with the batch view that drives them.

#include "KLBatchPreview.h"

#include "private/KLBatchPreviewPrivate.h"

#include <QtGui/QPainter>

#include <cmath>

KLBatchPreview::KLBatchPreview(QWidget* parent)
    : QWidget(parent)
    , d(new KLBatchPreviewPrivate)
{
}

KLBatchPreview::~KLBatchPreview()
{
    delete d;
}

void KLBatchPreview::SetInputFile(const QString& path)
{
    if (path != d->inputPath)
        LoadInput(path);
}

void KLBatchPreview::SetCropSettings(const KLBatchOutputSettings::Crop& crop)
{
    d->crop = crop;
}

void KLBatchPreview::SetTransformationSettings(const KLBatchOutputSettings::Transformation& transformation)
{
    d->transformation = transformation;
}

void KLBatchPreview::SetStyleProxy(KLStyleProxy* proxy)
{
    d->styleProxy = proxy;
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
}

void KLBatchPreview::UpdatePreview()
{
}

void KLBatchPreview::GetEffects(QStringList&, QList<QByteArray>&) const
{
}

void KLBatchPreview::OnLoadReadyAt(int)
{
}

void KLBatchPreview::OnLoadFinished()
{
}

void KLBatchPreview::OnUpdateReadyAt(int)
{
}

void KLBatchPreview::OnUpdateFinished()
{
}

void KLBatchPreview::OnProxyDestroyed()
{
    d->styleProxy = nullptr;
}

void KLBatchPreview::OnModelChanged()
{
}

void KLBatchPreview::OnStyledImageReady(QSharedPointer<QImage> image)
{
    d->shownPicture = image;
    update();
}
