#pragma once
// Drop shadow and inner shadow: shadow images made from the source's shape
// (through the layer mask) with their places relative to the source.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>
#include <QtGui/QColor>

class IMAGE_EXPORT KLDropShadowProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNDropShadow 1.00000", then the seven fields in order.
    struct IMAGE_EXPORT Params
    {
        qint32 angle = 135; // degrees
        QColor color = QColor(0, 0, 0, 255);
        qint32 opacity = 75;  // percent
        qint32 distance = 25; // pixels
        qint32 spread = 0;    // carried, not used
        qint32 size = 20;     // pixels
        qint32 blendMode = 0; // index in the shadow widgets' list

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct DropShadowData : Params, KLFilterInput
    {
    };

    struct DropShadowResult
    {
        KLImage<KLRGBA32i, 128, 128> image;
        QPoint offset; // the image's top-left relative to the source's origin
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    // The source's shape (through the layer mask) blurred by a box of the
    // size (kept within 0 .. 10000) in the shadow colour, on whole tiles of
    // margin; size 0: the shape in the colour at (0, 0).
    DropShadowResult run(DropShadowData data);
};

class IMAGE_EXPORT KLInnerShadowProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNInnerShadow 1.00000", then the seven fields in order.
    struct IMAGE_EXPORT Params
    {
        qint32 angle = 135; // degrees
        QColor color = QColor(0, 0, 0, 255);
        qint32 opacity = 75;  // percent
        qint32 distance = 25; // pixels
        qint32 choke = 0;     // carried, not used
        qint32 size = 20;     // pixels
        qint32 blendMode = 0; // index in the shadow widgets' list

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct InnerShadowData : Params, KLFilterInput
    {
    };

    struct InnerShadowResult
    {
        KLImage<KLRGBA32i, 128, 128> image;
        KLImage<KLRGBA32i, 128, 128> innerMask;
        QPoint offset; // the inner mask's top-left relative to the source's origin
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    // The shape in the shadow colour, and the inner mask: the shape's alpha
    // blurred by a box of the size (kept within 0 .. 10000) and inverted, on
    // whole tiles of margin.
    InnerShadowResult run(InnerShadowData data);
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLDropShadowProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLDropShadowProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLInnerShadowProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLInnerShadowProcessing::Params& params);
