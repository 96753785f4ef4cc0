/*
 * Turns a thumbnail task into a result by one common sequence: note the layer's UID, get the
 * document from the model, let it draw at the physical pixel size, tag the picture with the pixel
 * ratio and wrap it in a shared image. The workers differ in the drawing call they make and in
 * whether the colour transform runs before the wrapping.
 */
#include "KLThumbnailWorkers.h"

#include "KLDocumentInterface.h"

#include <cmath>

QSize ThumbnailPixelSize(const QSize& size, double ratio)
{
    // A side of 33 at ratio 1.5 gives 49.5 and so 50 pixels.
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

MakeLayerThumbnail::MakeLayerThumbnail(const KLDocumentModel* model, const KLRGBA32ColorProfileTransform& transform)
    : m_model(model)
    , m_transform(transform)
{
}

KLDocumentModel::ThumbnailResult MakeLayerThumbnail::operator()(const KLDocumentModel::ThumbnailTask& task) const
{
    KLDocumentModel::ThumbnailResult result;
    // Set before the document check, so that even an empty result names its layer.
    result.layerUID = task.layerUID;
    const KLDocumentInterface* document = m_model->GetDocument();
    if (!document)
        return result;
    QImage picture =
        document->MakeLayerThumbnail(task.layerUID, ThumbnailPixelSize(task.size, task.pixelRatio), false);
    // A 48 pixel side at ratio 2 was drawn with 96 pixels; the ratio makes Qt paint it at 48
    // again.
    picture.setDevicePixelRatio(task.pixelRatio);
    if (document->GetLayerType(task.layerUID) == KLDocumentInterface::RasterLayer)
        m_transform(picture);
    result.image = QSharedPointer<QImage>::create(picture);
    return result;
}

MakeMaskThumbnail::MakeMaskThumbnail(const KLDocumentModel* model)
    : m_model(model)
{
}

KLDocumentModel::ThumbnailResult MakeMaskThumbnail::operator()(const KLDocumentModel::ThumbnailTask& task) const
{
    KLDocumentModel::ThumbnailResult result;
    result.layerUID = task.layerUID;
    const KLDocumentInterface* document = m_model->GetDocument();
    if (!document)
        return result;
    QImage picture = document->MakeMaskThumbnail(task.layerUID, ThumbnailPixelSize(task.size, task.pixelRatio));
    picture.setDevicePixelRatio(task.pixelRatio);
    result.image = QSharedPointer<QImage>::create(picture);
    return result;
}

MakeLayerThumbnailWithAspectRatio::MakeLayerThumbnailWithAspectRatio(const KLDocumentModel* model,
                                                                     const KLRGBA32ColorProfileTransform& transform)
    : m_model(model)
    , m_transform(transform)
{
}

KLDocumentModel::ThumbnailResult
MakeLayerThumbnailWithAspectRatio::operator()(const KLDocumentModel::ThumbnailTask& task) const
{
    KLDocumentModel::ThumbnailResult result;
    result.layerUID = task.layerUID;
    const KLDocumentInterface* document = m_model->GetDocument();
    if (!document)
        return result;
    QImage picture =
        document->MakeLayerThumbnail(task.layerUID, ThumbnailPixelSize(task.size, task.pixelRatio), true);
    picture.setDevicePixelRatio(task.pixelRatio);
    // Must be taken before the transform, which works on picture itself. For layers other than
    // raster layers both images show the same pixels.
    result.rawImage = QSharedPointer<QImage>::create(picture);
    if (document->GetLayerType(task.layerUID) == KLDocumentInterface::RasterLayer)
        m_transform(picture);
    result.image = QSharedPointer<QImage>::create(picture);
    return result;
}
