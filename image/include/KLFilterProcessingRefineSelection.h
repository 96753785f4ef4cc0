#pragma once
// Refine selection: the selection mask feathered and its edge shifted, with
// the refined mask's place on the canvas.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>
#include <QtCore/QSize>

// The canvas size of a refine-selection run (-1 x -1 until the caller sets it).
struct KLFilterCanvasSize
{
    QSize canvasSize = QSize(-1, -1);
};

class IMAGE_EXPORT VNRefineSelectionProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNRefineSelection 1.00000", then feather and shift edge.
    struct IMAGE_EXPORT Params
    {
        double feather = 0.0; // pixels
        qint32 shiftEdge = 0; // pixels; positive grows the selection

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct RefineSelectionData : KLFilterInput, KLFilterCanvasSize, Params
    {
    };

    struct VNRefineSelectionResult
    {
        KLImage<KLRGBA32i, 128, 128> image;
        QPoint offset; // the mask's top-left on the canvas
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    // The mask feathered (three box blurs of int(feather) along rows and
    // columns, outside counting as transparent) and then its edge shifted,
    // on a rectangle grown by the margin the two need and cut to the canvas.
    // Feather is kept within 0 .. 10000 (NaN as 0), shift within
    // -10000 .. 10000. An empty selection rectangle, or a grown rectangle
    // that misses the canvas, gives an empty mask at (0, 0).
    VNRefineSelectionResult run(RefineSelectionData data);
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const VNRefineSelectionProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, VNRefineSelectionProcessing::Params& params);
