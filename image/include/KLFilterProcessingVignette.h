#pragma once
// Vignette: the image darkened (or toned) outside the ellipse inscribed in it.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>
#include <QtGui/QColor>

class IMAGE_EXPORT KLVignetteProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNVignette 1.00001", then radius, amount, curve and
    // colour (the stream order differs from the fields'); records under
    // "VNVignette 1.00000" have no colour and read as black.
    struct IMAGE_EXPORT Params
    {
        enum CurveType : qint32
        {
            Linear = 0,
            Parabolic = 1
        };

        qint32 radius = 1;    // pixels
        qint32 amount = 100;  // percent
        QColor color = QColor(Qt::black);
        CurveType curve = Parabolic;

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);
    };

    struct VignetteData : Params, KLFilterInput
    {
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLVignetteProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLVignetteProcessing::Params& params);
