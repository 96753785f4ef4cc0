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

    // The pixel becomes the colour, opaque where its luminance
    // (30 R + 59 G + 11 B) / 100 reaches the threshold, transparent elsewhere.
    class KLColorizeThreshold
    {
    public:
        KLColorizeThreshold(int threshold, const KLRGBA32i& color) : m_threshold(threshold), m_color(color) {}

        void operator()(KLRGBA32i& pixel) const
        {
            const int luminance = (30 * pixel.r + 59 * pixel.g + 11 * pixel.b) / 100;
            const quint8 alpha = luminance >= m_threshold ? 255 : 0;
            pixel = m_color;
            pixel.a = alpha;
        }

    private:
        int m_threshold;
        KLRGBA32i m_color;
    };

    // The alpha becomes 0 below the threshold and 255 from it on; the colour
    // stays.
    class KLAlphaThreshold
    {
    public:
        explicit KLAlphaThreshold(int threshold) : m_threshold(threshold) {}

        void operator()(KLRGBA32i& pixel) const { pixel.a = pixel.a < m_threshold ? 0 : 255; }

    private:
        int m_threshold;
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    // How far the glow of params reaches beyond the pixels it comes from:
    // the reach of its two blurs; none for a radius below 1.
    static int Spread(const Params& params);

    // Opacity is kept within 0 .. 100 and the radius within 0 .. 10000; a
    // radius below 1 blurs with the identity kernel.
    KLImage<KLRGBA32i, 128, 128> run(DiffuseGlowData data);
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLDiffuseGlowProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLDiffuseGlowProcessing::Params& params);
