#pragma once
// Diffuse glow: a soft halo of one colour around the bright parts of the
// source, above or below it.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>
#include <QtGui/QColor>

class IMAGE_EXPORT KLDiffuseGlowProcessing : public KLFilterProcessingBase
{
public:
    // Stream form: "VNDiffuseGlow 1.00000", then opacity, radius, level, the
    // glow colour and the order.
    struct IMAGE_EXPORT Params
    {
        enum GlowOrder : qint32
        {
            Above = 0,
            Below = 1
        };

        qint32 opacity = 100; // percent
        qint32 radius = 5;    // pixels
        qint32 level = 128;   // 0 .. 255
        QColor glowColor = QColor(Qt::white);
        GlowOrder order = Above;

        bool Write(QDataStream& stream) const;
        bool Read(QDataStream& stream);

        // All five fields; the colours as QColor values (colour model and components).
        bool operator==(const Params& other) const;
        bool operator!=(const Params& other) const { return !(*this == other); }
    };

    struct DiffuseGlowData : Params, KLFilterInput
    {
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLDiffuseGlowProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLDiffuseGlowProcessing::Params& params);
