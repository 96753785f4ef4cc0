#pragma once
// The previews of a free transformation, rendered straight into the document
// by nearest sampling. The worker builds one on its stack per request and
// runs it in its own thread; the tasks hold references to the worker's images
// and own none. A failure is logged and thrown on, after the task has
// released the tool-layer lock it held.
//
// The transform maps pixel coordinates of the reference image to document
// coordinates: the work image for the whole layer or mask, the saved
// selection for the three selection previews.

#include "KLDocumentInterface.h"

#include <QtCore/QPoint>
#include <QtCore/QRunnable>
#include <QtGui/QTransform>

// The whole layer (text layers get the transform as their text
// transformation) or its mask, clipped to the canvas.
class TransformTask : public QRunnable
{
public:
    using Image = KLDocumentInterface::Image;

    TransformTask(KLDocumentInterface* document, const QTransform& transform, const Image& workImage, unsigned layer,
                  bool mask);
    void run() override;

private:
    KLDocumentInterface* m_document;
    QTransform m_transform;
    QTransform m_secondTransform;
    const Image& m_workImage;
    unsigned m_layer;
    bool m_mask;
};

// The selection alone: the captured selection mask, not clipped.
class TransformSelectionMaskTask : public QRunnable
{
public:
    using Image = KLDocumentInterface::Image;

    TransformSelectionMaskTask(KLDocumentInterface* document, const QTransform& transform,
                               const Image& selectionImage);
    void run() override;

private:
    KLDocumentInterface* m_document;
    QTransform m_transform;
    const Image& m_selectionImage;
};

// The selected part of a layer (or, with mask set, of its mask): the saved
// selection and the cut pixels, moved in the layer's tool layer (or tool
// mask); not clipped.
class TransformSelectionTask : public QRunnable
{
public:
    using Image = KLDocumentInterface::Image;

    TransformSelectionTask(KLDocumentInterface* document, const QTransform& transform, const Image& cut,
                           const Image& savedSelection, unsigned layer, const QPoint& sourcePosition,
                           const QPoint& selectionPosition);
    void run() override;

protected:
    TransformSelectionTask(KLDocumentInterface* document, const QTransform& transform, const Image& cut,
                           const Image& savedSelection, unsigned layer, const QPoint& sourcePosition,
                           const QPoint& selectionPosition, bool mask);

private:
    // Releases the tool layer's (or mask's) write lock when it is held.
    void ReleaseToolLayer(bool locked) const;

    KLDocumentInterface* m_document;
    QTransform m_transform;
    const Image& m_cut;
    const Image& m_savedSelection;
    unsigned m_layer;
    QPoint m_sourcePosition;
    QPoint m_selectionPosition;
    bool m_mask;
};

class TransformMaskSelectionTask : public TransformSelectionTask
{
public:
    TransformMaskSelectionTask(KLDocumentInterface* document, const QTransform& transform, const Image& cut,
                               const Image& savedSelection, unsigned layer, const QPoint& sourcePosition,
                               const QPoint& selectionPosition);
};

// The common rendering step: source drawn through transform into a new image
// covering the mapped bounds (cut to clip unless clip is null), filled with
// fill first; position receives its document place. An empty cut gives the
// empty image.
KLDocumentInterface::Image RenderTransformed(const KLDocumentInterface::Image& source, const QTransform& transform,
                                             quint32 fill, const QRectF& clip, QPoint* position);
