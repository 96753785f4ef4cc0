#pragma once
// The thumbnail workers of the layers model, run on the global thread pool.
// Each reads the model's document when it runs and gives an empty result when
// none is attached; each holds its own copy of the colour transform, so that
// a later change of the working profile never reaches a running job.

#include "KLDocumentModel.h"
#include "KLRGBA32ColorProfileTransform.h"

// A size in device-independent pixels at a pixel ratio, each side rounded to
// the nearest pixel (halves away from zero).
QSize ThumbnailPixelSize(const QSize& size, double ratio);

// The layer thumbnail of one task; raster layers are colour transformed.
class MakeLayerThumbnail
{
public:
    using result_type = KLDocumentModel::ThumbnailResult;

    MakeLayerThumbnail(const KLDocumentModel* model, const KLRGBA32ColorProfileTransform& transform);
    result_type operator()(const KLDocumentModel::ThumbnailTask& task) const;

private:
    const KLDocumentModel* m_model;
    KLRGBA32ColorProfileTransform m_transform;
};

// The mask thumbnail of one task, never transformed.
class MakeMaskThumbnail
{
public:
    using result_type = KLDocumentModel::ThumbnailResult;

    explicit MakeMaskThumbnail(const KLDocumentModel* model);
    result_type operator()(const KLDocumentModel::ThumbnailTask& task) const;

private:
    const KLDocumentModel* m_model;
};

// The document thumbnail: the composite with its aspect kept, before and
// after the colour transform.
class MakeLayerThumbnailWithAspectRatio
{
public:
    using result_type = KLDocumentModel::ThumbnailResult;

    MakeLayerThumbnailWithAspectRatio(const KLDocumentModel* model, const KLRGBA32ColorProfileTransform& transform);
    result_type operator()(const KLDocumentModel::ThumbnailTask& task) const;

private:
    const KLDocumentModel* m_model;
    KLRGBA32ColorProfileTransform m_transform;
};
