#pragma once
// Vignette: the image darkened (or toned) outside the ellipse inscribed in it.

#include "image_export.h"
#include "KLFilterProcessingBase.h"
#include "KLFilterProcessingInput.h"

#include <QtCore/QDataStream>
#include <QtGui/QColor>

#include <algorithm>
#include <cmath>
#include <vector>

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

    // What the two curves share: the ellipse inscribed in the image (its
    // centre is also its pair of semi-axes), the slope and the colour. A
    // radius below 1 (or NaN) counts as 1. A pixel at distance d beyond the
    // ellipse keeps the weight k = max(0, 1 + slope x d^p) and takes the
    // colour's 1 - k; each channel is kept within 0 .. 255.5 before it is
    // truncated, so weights above 1 (amounts below 0) cannot wrap.
    struct Curve
    {
        Curve(double centerX, double centerY, double slopeNumerator, double radius, double radiusPower,
              const KLRGBA32i& color)
            : m_centerX(centerX)
            , m_centerY(centerY)
            , m_slope(slopeNumerator / std::pow(radius >= 1.0 ? radius : 1.0, radiusPower))
            , m_color(color)
        {
        }

        double m_centerX;
        double m_centerY;
        double m_slope;
        KLRGBA32i m_color;

    protected:
        void Mix(double weight, KLRGBA32i& pixel) const
        {
            const double k = weight > 0.0 ? weight : 0.0;
            const double keep = 1.0 - k;
            pixel.r = Channel(m_color.r * keep + pixel.r * k);
            pixel.g = Channel(m_color.g * keep + pixel.g * k);
            pixel.b = Channel(m_color.b * keep + pixel.b * k);
        }

    private:
        static quint8 Channel(double value) { return quint8(std::clamp(value + 0.5, 0.0, 255.5)); }
    };

    // Weight 1 + slope x d, slope = (strength - 1) / radius.
    struct Linear : Curve
    {
        Linear(double centerX, double centerY, double strength, double radius, const KLRGBA32i& color)
            : Curve(centerX, centerY, strength - 1.0, radius, 1.0, color)
        {
        }

        void operator()(int x, int y, KLRGBA32i& pixel) const
        {
            const double d = Distance(m_centerX, m_centerY, x, y);
            if (d > 0.0)
                Mix(m_slope * d + 1.0, pixel);
        }
    };

    // Weight 1 + slope x d^2, slope = (strength - 1) / radius^2.
    struct Parabolic : Curve
    {
        Parabolic(double centerX, double centerY, double strength, double radius, const KLRGBA32i& color)
            : Curve(centerX, centerY, strength - 1.0, radius, 2.0, color)
        {
        }

        void operator()(int x, int y, KLRGBA32i& pixel) const
        {
            const double d = Distance(m_centerX, m_centerY, x, y);
            if (d > 0.0)
                Mix(m_slope * d * d + 1.0, pixel);
        }
    };

    using KLFilterProcessingBase::KLFilterProcessingBase;

    KLImage<KLRGBA32i, 128, 128> run(VignetteData data);

    // How far (x, y) lies beyond the ellipse of semi-axes centerX and
    // centerY centred on (centerX, centerY), measured along the ray from the
    // centre; negative inside. On an axis through the centre the distance is
    // straight along the other axis.
    static double Distance(double centerX, double centerY, double x, double y)
    {
        const double dx = std::abs(x - centerX);
        const double dy = std::abs(y - centerY);
        if (dx == 0.0)
            return dy - centerY;
        if (dy == 0.0)
            return dx - centerX;
        const double a2 = centerX * centerX;
        const double b2 = centerY * centerY;
        const double xe2 = a2 * b2 / (dy * dy * a2 / (dx * dx) + b2);
        const double oe2 = xe2 + b2 * std::abs(1.0 - xe2 / a2);
        return std::sqrt(dx * dx + dy * dy) - std::sqrt(std::abs(oe2));
    }

    // {distance, nearest x, nearest y} from (y0, y1) to the ellipse of
    // semi-axes e0 and e1 centred on the origin, by bisection.
    static std::vector<double> DistancePointEllipse(double e0, double e1, double y0, double y1);
    // The same for y0, y1 >= 0 and e0 >= e1 > 0; a point on an axis gets its
    // exact distance.
    static std::vector<double> DistancePointEllipseSpecial(double e0, double e1, double y0, double y1);
};

IMAGE_EXPORT QDataStream& operator<<(QDataStream& stream, const KLVignetteProcessing::Params& params);
IMAGE_EXPORT QDataStream& operator>>(QDataStream& stream, KLVignetteProcessing::Params& params);
