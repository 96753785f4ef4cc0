#pragma once

#include "KLBatchOutputSettings.h"
#include "KLBatchPreview.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QSharedPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

class KLStyleProxy;

// Loads a small picture of an input file and its full size on a pool thread.
struct LoadInputContent
{
    using result_type = KLBatchPreview::LoadResult;
    KLBatchPreview::LoadResult operator()(const QString& path, const QSize& bound) const;
};

class KLBatchPreviewPrivate
{
public:
    // The picture of "theme:defaultbatchpreview.png", shared by all previews.
    static QSharedPointer<QImage> DefaultPicture();

    QSharedPointer<QImage> lastRendering;
    // What the widget paints; null until a rendering arrives.
    QSharedPointer<QImage> shownPicture;
    QSharedPointer<QImage> sourcePicture;
    QFutureWatcher<QSharedPointer<QImage>> renderingWatcher;
    QFutureWatcher<KLBatchPreview::LoadResult> loadingWatcher;
    QString inputPath;
    // The paths that the running load, the source picture, the running
    // rendering and the painted rendering belong to.
    QString loadingPath;
    QString sourcePath;
    QString renderingPath;
    QString shownPath;
    bool renderingRunning = false;
    bool loadingRunning = false;
    bool loadPending = false;
    bool renderingPending = false;
    KLStyleProxy* styleProxy = nullptr;
    QSize fullSize;
    KLBatchOutputSettings::Transformation transformation;
    KLBatchOutputSettings::Crop crop;
};
